// The abbreviations whose full stop the tokenizer keeps in the word, in entity text. An
// entry may start with a marker: "=" the word must match exactly, with its case; "!" not when
// the full stop ends the text; "#" only when a blank and a digit follow the full stop. The
// final abbreviations may also end a sentence.
// "j" completes "t. j." (so "t. j. jabolka" stays one sentence).
// The data compiler reads the same lists, so these words are abbreviations of the lexicon
// and the word list too (data/slovenian/abbreviations.tsv adds further ones).
#pragma once

#include <iterator>

namespace lxt {

inline constexpr const char* tokenizer_abbreviations[] = {
    "dipl",      "doc",       "dr",          "gd&ccaron;", "in&zcaron;",   "ing",       "!mag",
    "npr",       "prof",      "sv",          "tov",        "tj",           "ca",        "d",
    "t",         "j",         "i",         "l",           "op",         "oz",           "str",       "tel",
    "t&ccaron;", "&scaron;t", "&scaron;tev", "&ccaron;l",  "amer",         "naniz",     "nadalj",
    "!dok",      "angl",      "odst",        "ponov",      "poljudnoznan", "=kal",      "pon",
    "st",        "zg",        "=sp",         "prim",       "d.o.o",        "&ccaron;l", "obs",
    "obd",       "opr",       "o&scaron;k",  "obt",        "j&zcaron;sl",  "univ",      "pribl",
    "d.n.o",     "msgr",      "!ul",         "l.r",        "#ust",         "=mio",      "podpolk",
    "spec",      "mdr",       "=al",         "ddr",        "prev",         "sl",        "p",
    "=Mt",       "gl",        "=Mr",         "=Sp",        "akad",         "=Inc",      "nan",
    "=Kr",       "pr",        "n",           "bl",         "cca",          "fasc",      "odl",
    "lit.zg",    "rim.kat",   "parc",        "Jal",        nullptr};
static_assert(std::size(tokenizer_abbreviations) == 83);

inline constexpr const char* tokenizer_final_abbreviations[] = {"idr", "ipd", "itd", "itn",
                                                                nullptr};

}  // namespace lxt
