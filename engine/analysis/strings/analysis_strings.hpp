#pragma once
// Readers of the analysis strings that sentence analysis writes per sentence: nested groups
// "(" + marker byte + three-letter label + letters + ":" + children separated by "," + ")",
// with token numbers in "[...]", MSD codes as "<" and hexadecimal digits, and lexeme codes
// after ";" in "{...;...}". They measure and locate groups, search inside them, collect token
// numbers, test lexicon references and condense a noun phrase into a positional code.
//
// Positional code: ten letters, "-" until set, in an 11-byte buffer with its NUL:
//   0 kind ("t" common, or copied), 1 number for agreement, 2 gender, 5 word class of the
//   head, 6 a yes/no property of the head ("x" when coordinated heads disagree), 7 case,
//   8 number as written, 9 "d" after an STV group with "g".

#include <cstddef>
#include <string_view>

class PrZbirka0;

// Size of a positional code buffer.
inline constexpr std::size_t kPositionalCodeSize = 11;

// What the converters ask of the sentence analysis: the positional code of a node string,
// where "(#n" stands for the node of chart item n. The analysis object (PrAnaliza1) provides
// it; the converters themselves only see this interface.
class PrNodeFeatures {
 public:
  virtual int GetNodeFeatures(const char* group, char* code, PrZbirka0* collection,
                              int written_number, int type, int lexeme_switch) = 0;

 protected:
  ~PrNodeFeatures() = default;
};

// The first place where pattern begins in the NUL-terminated text, as strstr gives it (null
// when there is none). The analysis strings are full of "(-" and ":(", which a search keyed on
// a pattern's first bytes meets at every node: this one looks for the pattern's last letter,
// 16 bytes at a time, and compares only there. The pattern holds no NUL.
const char* FindText(const char* text, std::string_view pattern);
inline char* FindText(char* text, std::string_view pattern) {
  return const_cast<char*>(FindText(static_cast<const char*>(text), pattern));
}
inline bool HasText(const char* text, std::string_view pattern) {
  return FindText(text, pattern) != nullptr;
}

// Bytes of the group at group[0] up to and including its closing ")" (or up to the NUL). With
// flag set, each "[...]" whose content has n > 1 bytes counts as one byte.
int TagGroupLength(const char* group, int flag);

// pos - k + 1, k being the "(" that opens the group around pos; pos + 1 when none does; 0 for
// pos <= 0 or a NUL at pos.
int TagGroupStart(const char* text, int pos);

// The nearest "(" at or before from (down to start) whose label at offset 2 begins with
// label; with a null label the nearest "(". Null when there is none.
const char* FindTagBackwards(const char* from, const char* start, const char* label);

// Offset from group of the first place inside it where pattern begins, scanning from group[1]
// to the group's ")"; nested groups labelled skip1, skip2 or skip3 (each may be null) are
// jumped over. 0 when nothing matches.
int FindTagInGroup(const char* group, const char* pattern, const char* skip1, const char* skip2,
                   const char* skip3);
// The same, going on past the group's ")" until the enclosing group closes, and testing the
// pattern after each jump over a skipped group.
int FindTagInGroup2(const char* group, const char* pattern, const char* skip1, const char* skip2,
                    const char* skip3);

// The token numbers of every "[...]" in the group, ascending without duplicates, at most max
// (values may be null: then they are only counted). skip: label and letters of nested groups
// to pass over. mode 1 stops at the first nested SFR group, mode 2 at the first nested PLO.
// Returns the count, or -1 when the references held "/" marks but no number.
int ParseTagNumbers(const char* group, int* values, int max, int mode, const char* skip);

// 1 when an "<hex>" reference in text names a non-zero MSD whose string begins "R" and has
// "n" as its seventh letter.
int HasLexiconReference(const char* text, PrZbirka0* collection);

// Positional codes. Each starts from ten "-". Status: 0 or a positive length on success, -1
// for a group the converter does not read, -2 (TagToPositional) for a coordination it could
// not resolve. written_number: fill the numbers as written; type: 1 or 2 for agreement with
// the first or last conjunct of a subject, 3 to stop at a conjunction; lexeme_switch: -1
// skips the lexeme codes, 0 also decides by the first code alone, a positive value also reads
// the first lexeme's gender from its meaning name.
int TagToPositional(const char* group, char* code, PrZbirka0* collection, PrNodeFeatures* analysis,
                    int written_number, int type, int lexeme_switch);
// A DSF group; returns the bytes of the group on success.
int PhraseTagToPositional(const char* group, char* code, PrZbirka0* collection,
                          PrNodeFeatures* analysis, int written_number, int type,
                          int lexeme_switch);
// A "VPRp" group with "r" or "t" sets only the case and returns 1; anything else as
// TagToPositional.
int VprTagToPositional(const char* group, char* code, PrZbirka0* collection,
                       PrNodeFeatures* analysis, int written_number, int type, int lexeme_switch);
