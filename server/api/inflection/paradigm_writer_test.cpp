/*
 * Compares the XML and JSON text written for a small hand-made lexicon with literal expected
 * output. A test fills the stub's two maps, keyed by entry code and by meaning code, then goes
 * through the fixture's helpers to write_document or calls read_paradigm directly, and the stub's
 * overrides answer from those maps. Stored names and forms are entity text, so "&lt;" in an entry
 * stands for a single "<" that the writer must escape again for its format. Failures are played by
 * return values: -1, a lemma code of 0 or a null name.
 */
#include "server/api/inflection/paradigm_writer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/lexicon/collection/collection_stub_test_support.hpp"
#include "engine/lexicon/collection/msd.hpp"

namespace VexStr::Flexer {
namespace {

// The map key is the entry code, while forms are asked for by the lemma field, so the two numbers
// may differ, as with entry 7 and lemma 11. A lemma of 0 means the entry has none, and an empty
// forms list makes the forms call fail.
struct stub_lemma {
  std::string name;  // entity text
  std::int32_t lemma = 0;
  std::vector<std::pair<std::string, std::string>> forms;  // text, MSD
  std::vector<std::pair<int, std::string>> descriptions;
  // Wins over a filled descriptions list: the call returns -1 and the list is not written.
  bool descriptions_fail = false;
};

struct stub_meaning {
  std::string name;
  std::vector<std::pair<int, std::string>> descriptions;
  bool descriptions_fail = false;
};

// Packs the texts one after another with their NULs and notes where each starts. For "prvi",
// "drugi" and "par" the offsets are 0, 5 and 11 and the result is 3. No capacity is passed in, so
// the caller's arrays must hold the whole list.
int write_descriptions(const std::vector<std::pair<int, std::string>>& list, std::int32_t* types,
                       std::int32_t* offsets, char* buffer) {
  int at = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    types[i] = list[i].first;
    offsets[i] = at;
    std::memcpy(buffer + at, list[i].second.c_str(), list[i].second.size() + 1);
    at += static_cast<int>(list[i].second.size()) + 1;
  }
  return static_cast<int>(list.size());
}

// A lexicon of a few hand-made entries.
class stub_lexicon : public collection_test::stub_collection {
 public:
  // The base gets the address of a member; table_ is already constructed when the constructor body
  // runs.
  stub_lexicon() { AttachMsdTable(&table_); }

  std::map<std::int32_t, stub_lemma> entries;
  std::map<std::uint32_t, stub_meaning> meanings;

  // Entry 7 alone has a nonzero subclass, which the tests expect back as sumljivost="2" and
  // "confidence":2.
  int EntrySubclass(std::int32_t code) override { return code == 7 ? 2 : 0; }
  int EntryText(std::int32_t code, char* buffer, int size, const char*, int) override {
    auto it = entries.find(code);
    if (it == entries.end()) return -1;
    std::strncpy(buffer, it->second.name.c_str(), static_cast<std::size_t>(size));
    return 0;
  }
  // An unknown entry and an entry stored without a lemma code both give 0.
  std::int32_t LemmaCode(std::int32_t code) override {
    auto it = entries.find(code);
    return it == entries.end() ? 0 : it->second.lemma;
  }
  // Finds the entry by its lemma code, not by the map key; if two entries shared a lemma, the one
  // with the smaller entry code would answer. Texts and MSD codes run in parallel: the i-th string
  // in the buffer belongs to msds[i].
  int LemmaForms(std::int32_t lemma, const char*, char* buffer, int, lxt::msd_code* msds,
                 int) override {
    for (auto& [code, e] : entries) {
      if (e.lemma != lemma) continue;
      if (e.forms.empty()) return -1;
      int at = 0;
      int i = 0;
      for (const auto& [text, msd] : e.forms) {
        std::memcpy(buffer + at, text.c_str(), text.size() + 1);
        at += static_cast<int>(text.size()) + 1;
        msds[i++] = MsdCode(msd.c_str());
      }
      // A second NUL after the last text ends the list: "bb" and "ba" become b b 0 b a 0 0.
      buffer[at] = 0;
      return 0;
    }
    return -1;
  }
  const char* MeaningName(std::uint32_t code) override {
    auto it = meanings.find(code);
    return it == meanings.end() ? nullptr : it->second.name.c_str();
  }
  // at() raises std::out_of_range for a code not in the map, unlike MeaningName, which reports it
  // with null.
  int MeaningDescriptions(std::uint32_t code, std::int32_t* types, std::int32_t* offsets, int,
                          char* buffer, int) override {
    const stub_meaning& m = meanings.at(code);
    return m.descriptions_fail ? -1 : write_descriptions(m.descriptions, types, offsets, buffer);
  }
  int LemmaDescriptions(std::int32_t code, std::int32_t* types, std::int32_t* offsets, int,
                        char* buffer, int) override {
    const stub_lemma& e = entries.at(code);
    return e.descriptions_fail ? -1 : write_descriptions(e.descriptions, types, offsets, buffer);
  }

 private:
  lxt::msd_table table_;
};

// Expected descriptions are 19 letters long, unset places being "-": "Sozei" gets 14 dashes. A
// longer text would be cut to 19.
std::string pad(std::string msd) {
  msd.resize(19, '-');
  return msd;
}

class ParadigmWriter : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so entries set in one test are not seen in
  // another.
  stub_lexicon lexicon;

  std::string xml(const std::vector<lemma_meanings>& lemmas,
                  vantil::charset_id charset = vantil::charset_id::utf8) {
    return write_document(lexicon, paradigm_format::xml, lemmas, charset);
  }
  std::string json(const std::vector<lemma_meanings>& lemmas) {
    return write_document(lexicon, paradigm_format::json, lemmas, vantil::charset_id::utf8);
  }
};

// The expected order follows the description before the text: number e comes before d, case i
// before r, and only then "ba" before "bb". The repeated "bb" appears once, and "=c" is listed
// without its equals sign.
TEST_F(ParadigmWriter, NounFormsGroupedWithEscapes) {
  // Forms given out of order, one twice, one spelled two ways, one with markup characters.
  lexicon.entries[7] = {"R&amp;D&lt;x+Sozer",
                        11,
                        {{"bb", "Sozer"},
                         {"a&lt;&amp;&nbsp;b", "Sozei"},
                         {"bb", "Sozer"},
                         {"ba", "Sozer"},
                         {"=c", "Sozdi"}},
                        {{2, "opis \"leme\""}}};
  // Type 4 does not get a description of its own: "par" is joined with a space to the text of type
  // 3, giving "prvi par", although type 1 stands between them. The apostrophe in the meaning's
  // name stays, while in a lemma's name it would end the lemma text.
  lexicon.meanings[40] = {"pomen'1", {{3, "prvi"}, {1, "drugi"}, {4, "par"}}};
  const std::string n = pad("Sozei");
  EXPECT_EQ(xml({{7, {40}}}),
            "<rezultati>\n"
            "<zadetek>\n"
            "<samostalnik lema=\"R&amp;D&lt;x\" kodaleme=\"7\" imeleme=\"R&amp;D&lt;x+Sozer\" "
            "sumljivost=\"2\">\n"
            "\t<vrsta id=\"o\">\n"
            "\t\t<spol id=\"z\">\n"
            "\t\t\t<stevilo id=\"e\">\n"
            "\t\t\t\t<sklon id=\"i\">\n"
            "\t\t\t\t\t<oblika msd=\"" +
                n +
                "\" dolocnost=\"-\" zivost=\"-\">a&lt;&amp;&#xA0;b</oblika>\n"
                "\t\t\t\t</sklon>\n"
                "\t\t\t\t<sklon id=\"r\">\n"
                "\t\t\t\t\t<oblika msd=\"" +
                pad("Sozer") +
                "\" dolocnost=\"-\" zivost=\"-\">ba</oblika>\n"
                "\t\t\t\t\t<oblika msd=\"" +
                pad("Sozer") +
                "\" dolocnost=\"-\" zivost=\"-\">bb</oblika>\n"
                "\t\t\t\t</sklon>\n"
                "\t\t\t</stevilo>\n"
                "\t\t\t<stevilo id=\"d\">\n"
                "\t\t\t\t<sklon id=\"i\">\n"
                "\t\t\t\t\t<oblika msd=\"" +
                pad("Sozdi") +
                "\" dolocnost=\"-\" zivost=\"-\">c</oblika>\n"
                "\t\t\t\t</sklon>\n"
                "\t\t\t</stevilo>\n"
                "\t\t</spol>\n"
                "\t</vrsta>\n"
                "</samostalnik>\n"
                "<pomen koda=\"40\" ime=\"pomen&#x27;1\">\n"
                "\t<opis koda=\"3\">prvi par</opis>\n"
                "\t<opis koda=\"1\">drugi</opis>\n"
                "</pomen>\n"
                "<opisleme>\n"
                "\t<opis koda=\"2\">opis &quot;leme&quot;</opis>\n"
                "</opisleme>\n"
                "</zadetek>\n"
                "</rezultati>\n");
  // The JSON form list is flat, so each form repeats the features that XML keeps in its enclosing
  // elements. The no-break space is written as its two UTF-8 bytes, not as a reference. The
  // literal is split before "b" because b is a hex digit and would otherwise be read as part of
  // the \xa0 escape.
  EXPECT_EQ(
      json({{7, {40}}}),
      "[{\"forms\":{\"type\":\"noun\",\"lemma\":\"R&D<x\",\"code\":7,\"name\":\"R&D<x+Sozer\","
      "\"confidence\":2,"
      "\"forms\":["
      "{\"form\":\"a<&\xc2\xa0"
      "b\",\"msd\":\"" +
          n +
          "\",\"type\":\"o\",\"gender\":\"z\",\"number\":\"e\","
          "\"casus\":\"i\",\"determinism\":\"-\",\"animateness\":\"-\"},"
          "{\"form\":\"ba\",\"msd\":\"" +
          pad("Sozer") +
          "\",\"type\":\"o\",\"gender\":\"z\",\"number\":\"e\","
          "\"casus\":\"r\",\"determinism\":\"-\",\"animateness\":\"-\"},"
          "{\"form\":\"bb\",\"msd\":\"" +
          pad("Sozer") +
          "\",\"type\":\"o\",\"gender\":\"z\",\"number\":\"e\","
          "\"casus\":\"r\",\"determinism\":\"-\",\"animateness\":\"-\"},"
          "{\"form\":\"c\",\"msd\":\"" +
          pad("Sozdi") +
          "\",\"type\":\"o\",\"gender\":\"z\",\"number\":\"d\","
          "\"casus\":\"i\",\"determinism\":\"-\",\"animateness\":\"-\"}]},"
          "\"meanings\":[{\"code\":40,\"name\":\"pomen'1\",\"descriptions\":"
          "[{\"code\":3,\"description\":\"prvi par\"},{\"code\":1,\"description\":\"drugi\"}]}],"
          "\"lemmas\":[{\"code\":2,\"description\":\"opis \\\"leme\\\"\"}]}]");
}

// The class letter sits in the last of the 19 places, hence substr(0, 18) plus one letter.
TEST_F(ParadigmWriter, FormsMarkedAsWrongAreLeftOutUnlessTheWholeLemmaIs) {
  // "mize" stored as a dual marked wrong (class letter g), "mizah" as a form of a comma letter
  // (k: the place before it, not the form); a lemma marked in every form keeps its forms.
  lexicon.entries[7] = {"miza+So",
                        11,
                        {{"miza", "Sozei"},
                         {"mize", pad("Sozdi").substr(0, 18) + "g"},
                         {"mizi", "Sozdi"},
                         {"mizah", pad("Sozmm").substr(0, 18) + "k"}},
                        {}};
  // The only form carries the mark p, so leaving out marked forms would empty the paradigm; it is
  // kept instead.
  lexicon.entries[8] = {"tekom+Dp", 12, {{"tekom", pad("Dpr").substr(0, 18) + "p"}}, {}};
  const std::string miza = json({{7, {}}});
  EXPECT_EQ(miza.find("\"mize\""), std::string::npos) << miza;
  EXPECT_NE(miza.find("\"mizi\""), std::string::npos) << miza;
  EXPECT_NE(miza.find("\"mizah\""), std::string::npos) << miza;
  const std::string tekom = json({{8, {}}});
  // The search includes the "form" key because "tekom" is also the lemma text and would be found
  // there even if the form were missing.
  EXPECT_NE(tekom.find("\"form\":\"tekom\""), std::string::npos) << tekom;
}

// Each pair holds a stored description and the one read back. Counting letters from 0, "Ggnd"
// gains an n at letter 8, "Zop-------x" loses its letter 10, and "Kg-e------m" has letter 3
// changed from e to m while letter 10 stays.
TEST_F(ParadigmWriter, LettersAdjustedByPartOfSpeech) {
  struct adjust_case {
    const char* stored;
    const char* listed;
  };
  const std::vector<adjust_case> cases = {
      {"Saze----x", "Snze"},  // letter 8 unset, type a read as n
      {"Sr", "Sk"},           {"Ggnd", "Ggnd----n"},
      {"Zop-------x", "Zop"}, {"Kg-e------m", "Kg-m------m"},
  };
  std::int32_t code = 100;
  for (const adjust_case& c : cases) {
    SCOPED_TRACE(c.stored);
    lexicon.entries[code] = {"x", code, {{"x", c.stored}}, {}};
    const paradigm p = read_paradigm(lexicon, code);
    // An assertion that stops the test, since the next line dereferences begin(), which an empty
    // set does not allow.
    ASSERT_EQ(p.forms.size(), 1u);
    EXPECT_EQ(p.forms.begin()->msd_text(), pad(c.listed));
    EXPECT_EQ(p.part_of_speech, c.listed[0]);
    ++code;
  }
}

// The lemma text ends at the first "+", "/" or apostrophe, whichever comes first: "a+b/c" gives
// "a" and "lep/ost+P*" gives "lep".
TEST_F(ParadigmWriter, LemmaTextFromStoredName) {
  const std::vector<std::pair<const char*, const char16_t*>> cases = {
      {"miza", u"miza"},         {"miza+Sozei", u"miza"}, {"lep/ost+P*", u"lep"},
      {"Janez'x+Slm", u"Janez"}, {"a+b/c", u"a"},
  };
  for (const auto& [name, lemma] : cases) {
    SCOPED_TRACE(name);
    lexicon.entries[1] = {name, 1, {{"x", "Sozei"}}, {}};
    EXPECT_EQ(read_paradigm(lexicon, 1).lemma, lemma);
  }
  // A stored name "*" takes the first listed form.
  lexicon.entries[1] = {"*", 1, {{"mize", "Sozer"}, {"miza", "Sozei"}}, {}};
  // First means first in form order, not as stored: "miza" has case i and so precedes "mize" with
  // case r, though "mize" was given first. The name is replaced by the same form.
  EXPECT_EQ(read_paradigm(lexicon, 1).lemma, u"miza");
  EXPECT_EQ(read_paradigm(lexicon, 1).name, u"miza");
}

// Entries 9, 2 and 3 fail at different steps and leave no trace, not even an empty zadetek
// element. They are listed before entry 1 to show that a failure does not stop the lemmas after
// it. Failed descriptions cost less: their pomen and opisleme elements remain, but empty.
TEST_F(ParadigmWriter, WhatCannotBeReadIsLeftOut) {
  lexicon.entries[1] = {"prvi", 1, {{"prvi", "Rsn"}}, {{1, "l"}}, true};
  lexicon.entries[2] = {"drugi", 0, {}, {}};    // no lemma code
  lexicon.entries[3] = {"tretji", 33, {}, {}};  // no forms
  lexicon.meanings[5] = {"m", {}, true};
  const std::vector<lemma_meanings> lemmas = {{9, {}}, {2, {}}, {3, {}}, {1, {5}}};
  EXPECT_EQ(xml(lemmas),
            "<rezultati>\n<zadetek>\n"
            "<prislov lema=\"prvi\" kodaleme=\"1\" imeleme=\"prvi\" sumljivost=\"0\">\n"
            "\t<vrsta id=\"s\">\n\t\t<stopnja id=\"n\">\n\t\t\t<spol id=\"-\">\n\t\t\t\t<stevilo "
            "id=\"-\">\n"
            "\t\t\t\t\t\t<oblika msd=\"" +
                pad("Rsn") +
                "\">prvi</oblika>\n"
                "\t\t\t\t</stevilo>\n\t\t\t</spol>\n\t\t</stopnja>\n\t</vrsta>\n</prislov>\n"
                "<pomen koda=\"5\" ime=\"m\">\n</pomen>\n"
                "<opisleme>\n</opisleme>\n</zadetek>\n</rezultati>\n");
  // A meaning without a name: no meanings of that lemma.
  EXPECT_EQ(json({{1, {6}}}),
            "[{\"forms\":{\"type\":\"adverb\",\"lemma\":\"prvi\",\"code\":1,\"name\":\"prvi\","
            "\"confidence\":0,"
            "\"forms\":[{\"form\":\"prvi\",\"msd\":\"" +
                pad("Rsn") +
                "\",\"type\":\"s\",\"grade\":\"n\",\"gender\":\"-\","
                "\"number\":\"-\"}]},\"lemmas\":[]}]");
  // With no lemmas the answer is still a complete document.
  EXPECT_EQ(xml({}), "<rezultati>\n</rezultati>\n");
  EXPECT_EQ(json({}), "[]");
}

// Tab, LF and CR become references in XML because a parser would turn them into spaces inside an
// attribute value. JSON escapes the slash too, but leaves the apostrophe, angle brackets and
// no-break space as they are.
TEST_F(ParadigmWriter, Escapes) {
  const std::u16string text =
      u"a\"&'<>\u00a0\t\n\r\x01\\/\x1f"
      u"\u0161";
  std::u16string x;
  append_xml_escaped(x, text);
  EXPECT_EQ(x, u"a&quot;&amp;&#x27;&lt;&gt;&#xA0;&#x9;&#xA;&#xD;\ufffd\\/\ufffd\u0161");
  std::u16string j;
  append_json_string(j, text);
  EXPECT_EQ(j, u"\"a\\\"&'<>\u00a0\\t\\n\\r\\u0001\\\\\\/\\u001f\u0161\"");
}

// In cp1250 the first letter is the single byte 0x9a; the second has no place in that charset and
// becomes "?".
TEST_F(ParadigmWriter, CharsetOfTheAnswer) {
  lexicon.entries[1] = {"&scaron;&aelig;", 1, {{"&scaron;&aelig;", "M"}}, {}};
  const std::string answer = xml({{1, {}}}, vantil::charset_id::cp1250);
  EXPECT_NE(answer.find("<oblika msd=\"" + pad("M") + "\">\x9a?</oblika>"), std::string::npos)
      << answer;
}

}  // namespace
}  // namespace VexStr::Flexer
