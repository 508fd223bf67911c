#pragma once
// A typed view of a reading's MSD string (msd.hpp): the part of speech and the letters the
// rules read, by name. Where a property sits depends on the part of speech (the gender is
// letter 3 of a noun, 4 of an adjective, 7 of a verb); the view knows the layout. A letter past
// the string's end reads as '\0', which no named value has.
#include <cstddef>

enum class PartOfSpeech : char {
  noun = 'S',
  verb = 'G',
  adjective = 'P',
  adverb = 'R',
  pronoun = 'Z',
  preposition = 'D',
  conjunction = 'V',
  particle = 'L',
  interjection = 'M',
  numeral = 'K',
  abbreviation = 'O',
  article = 'E',
  punctuation = 'I',
};
enum class Gender : char { masculine = 'm', feminine = 'z', neuter = 's', unset = '-' };
enum class Number : char { singular = 'e', dual = 'd', plural = 'm', unset = '-' };
enum class Case : char {
  nominative = 'i',
  genitive = 'r',
  dative = 'd',
  accusative = 't',
  locative = 'm',
  instrumental = 'o',
  unset = '-',
};

class MsdView {
 public:
  static constexpr int letters = 19;

  constexpr MsdView() = default;
  // Over a NUL-ended MSD string (null: an empty one). Implicit: the rules hand MSD strings on.
  constexpr MsdView(const char* msd) : msd_(msd) {  // NOLINT(google-explicit-constructor)
    while (msd_ != nullptr && length_ < letters && msd_[length_] != '\0') ++length_;
  }

  // Letter k, counted from 1; '\0' past the string's end.
  constexpr char letter(int k) const { return k >= 1 && k <= length_ ? msd_[k - 1] : '\0'; }
  constexpr const char* data() const { return msd_; }

  constexpr PartOfSpeech part_of_speech() const { return static_cast<PartOfSpeech>(letter(1)); }
  constexpr bool is(PartOfSpeech p) const { return part_of_speech() == p; }
  // Whether the part of speech is p and the type (letter 2) is `type`.
  constexpr bool is(PartOfSpeech p, char type) const { return is(p) && this->type() == type; }
  // Letter 2: the type within the part of speech (noun 'i' first name, pronoun 'z' relative,
  // numeral 'g' cardinal ...).
  constexpr char type() const { return letter(2); }

  // Nouns, numerals and articles: letters 3-5; adjectives and pronouns: 4-6; verbs: gender 7,
  // number 6; prepositions: the governed case, letter 4.
  constexpr Gender gender() const {
    return static_cast<Gender>(letter(nominal() ? 3 : adjectival() ? 4 : is_verb() ? 7 : 0));
  }
  constexpr Number number() const {
    return static_cast<Number>(letter(nominal() ? 4 : adjectival() ? 5 : is_verb() ? 6 : 0));
  }
  constexpr Case grammatical_case() const {
    return static_cast<Case>(letter(nominal()                       ? 5
                                    : adjectival()                  ? 6
                                    : is(PartOfSpeech::preposition) ? 4
                                                                    : 0));
  }
  // The number agreement reads: nouns letter 9 ('e' for plural-only nouns), pronouns 18.
  constexpr Number agreement_number() const {
    return static_cast<Number>(letter(is(PartOfSpeech::noun)      ? 9
                                      : is(PartOfSpeech::pronoun) ? 18
                                                                  : 0));
  }
  // Pronouns letter 3 (a possessive's owner), verbs letter 5: 'p', 'd', 't'.
  constexpr char person() const {
    return letter(is(PartOfSpeech::pronoun) ? 3 : is_verb() ? 5 : 0);
  }
  // Adjectives and adverbs, letter 3: 'o', 'p', 's', 'e'.
  constexpr char degree() const {
    return letter(is(PartOfSpeech::adjective) || is(PartOfSpeech::adverb) ? 3 : 0);
  }
  // Verbs: the form (letter 3: 'n' infinitive, 'p' indicative, 'd' participle ...) and the
  // tense (letter 4).
  constexpr char verb_form() const { return letter(is_verb() ? 3 : 0); }
  constexpr char tense() const { return letter(is_verb() ? 4 : 0); }
  // Verbs and conjunctions, letter 9: 'd' negated.
  constexpr char negation() const {
    return letter(is_verb() || is(PartOfSpeech::conjunction) ? 9 : 0);
  }
  // Conjunctions letter 6, particles letter 3: 'd' a comma goes before the word.
  constexpr char comma_before() const {
    return letter(is(PartOfSpeech::conjunction) ? 6 : is(PartOfSpeech::particle) ? 3 : 0);
  }
  // Conjunctions, letter 3: 'e' one part, 'v' the first and 'd' the second half of a
  // two-part conjunction.
  constexpr char conjunction_part() const { return letter(is(PartOfSpeech::conjunction) ? 3 : 0); }
  // Masculine singular accusatives: nouns letter 8, adjectives 9, numerals 10, pronouns 13.
  constexpr char animacy() const {
    switch (part_of_speech()) {
      case PartOfSpeech::noun:
        return letter(8);
      case PartOfSpeech::adjective:
        return letter(9);
      case PartOfSpeech::numeral:
        return letter(10);
      case PartOfSpeech::pronoun:
        return letter(13);
      default:
        return '\0';
    }
  }
  // Pronouns: letter 9, 'd' a clitic form, 'n' the full form; letter 11, 's' noun-like, 'p'
  // adjective-like use.
  constexpr char clitic() const { return letter(is(PartOfSpeech::pronoun) ? 9 : 0); }
  constexpr char pronoun_use() const { return letter(is(PartOfSpeech::pronoun) ? 11 : 0); }
  // Quantity words: the number and case they give their noun (numerals letters 11-12,
  // adjectives 12-13, pronouns 15-16); unset when they give none.
  constexpr Number governed_number() const { return static_cast<Number>(letter(governing())); }
  constexpr Case governed_case() const {
    const int k = governing();
    return static_cast<Case>(letter(k != 0 ? k + 1 : 0));
  }
  // Numerals, letter 6: 'a' digits, 'r' Roman figures, 'b' words.
  constexpr char notation() const { return letter(is(PartOfSpeech::numeral) ? 6 : 0); }
  // Letter 19: the class letter (marker) the lexicon and the tagger set.
  constexpr char class_letter() const { return letter(letters); }

 private:
  constexpr int governing() const {
    return is(PartOfSpeech::numeral)     ? 11
           : is(PartOfSpeech::adjective) ? 12
           : is(PartOfSpeech::pronoun)   ? 15
                                         : 0;
  }
  constexpr bool is_verb() const { return is(PartOfSpeech::verb); }
  constexpr bool nominal() const {
    return is(PartOfSpeech::noun) || is(PartOfSpeech::numeral) || is(PartOfSpeech::article);
  }
  constexpr bool adjectival() const {
    return is(PartOfSpeech::adjective) || is(PartOfSpeech::pronoun);
  }

  const char* msd_ = nullptr;
  int length_ = 0;
};

// The groups of class letters (the last MSD letter): which mark a reading as an error and how
// the word pass weighs the mark.
enum class ClassLetter {
  none,          // no mark: a reading with this letter and no state leaves the word unreported
  lexicon_mark,  // 'm' 'y' 'Y' 'p' 'q' 'r' 't' 'u' 'Q' 'A' 'E': weighed against the state
  form_mark,     // 'C' 'V' 'L': taken whatever the state
  comma,         // 'k' 'v': decided by the comma family
  plain_mark,    // 'n' 'N' 'O' 'o' 'T' 'G' 'g' 'h' 'w' 'i' 'j' 'l' 's': only with state 0
};
constexpr ClassLetter ClassLetterOf(char letter) {
  switch (letter) {
    case 'm':
    case 'y':
    case 'Y':
    case 'p':
    case 'q':
    case 'r':
    case 't':
    case 'u':
    case 'Q':
    case 'A':
    case 'E':
      return ClassLetter::lexicon_mark;
    case 'C':
    case 'V':
    case 'L':
      return ClassLetter::form_mark;
    case 'k':
    case 'v':
      return ClassLetter::comma;
    case 'n':
    case 'N':
    case 'O':
    case 'o':
    case 'T':
    case 'G':
    case 'g':
    case 'h':
    case 'w':
    case 'i':
    case 'j':
    case 'l':
    case 's':
      return ClassLetter::plain_mark;
    default:
      return ClassLetter::none;
  }
}
// Whether the class letter marks the reading's form or word as wrong (a comma letter marks
// the place before the word, not the word).
constexpr bool MarksAWrongWord(char letter) {
  const ClassLetter c = ClassLetterOf(letter);
  return c != ClassLetter::none && c != ClassLetter::comma;
}
