// Lexeme records, meaning names and their hash, and the description lists the inflection
// service shows for a lexeme (with Slovene place names) or a lemma.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_cursor.hpp"
#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"

namespace fmt = lxt::collection;

namespace {

// The most lemmas MeaningDescriptions takes from one lexeme; later ones are left out.
constexpr int kMaxListed = 50;

// Texts of a description list: NUL-terminated from offset 1 on, with their types and offsets.
class description_list {
 public:
  // size must not be negative. Zeroing the buffer means that, while room is left, an empty string
  // follows the last text.
  description_list(std::int32_t* types, std::int32_t* offsets, int capacity, char* buffer, int size)
      : types_(types), offsets_(offsets), capacity_(capacity), buffer_(buffer), size_(size) {
    std::memset(buffer, 0, static_cast<std::size_t>(size));
  }

  // 0, -2 when the arrays are full, -3 when the text does not fit.
  int add(int type, std::string_view text) {
    if (count_ >= capacity_) return -2;
    // The + 1 is for the NUL: with size 1000, a 4-letter text fits at offset 995 but not at 996. A
    // refused text changes neither the buffer nor the count.
    if (used_ + static_cast<int>(text.size()) + 1 > size_) return -3;
    std::memcpy(buffer_ + used_, text.data(), text.size());
    buffer_[used_ + static_cast<int>(text.size())] = 0;
    types_[count_] = type;
    offsets_[count_] = used_;
    used_ += static_cast<int>(text.size()) + 1;
    ++count_;
    return 0;
  }

  // Compares type and text together, so the same text under another type does not count as
  // present.
  bool has(int type, std::string_view text) const {
    for (int i = 0; i < count_; ++i) {
      if (types_[i] == type && text == buffer_ + offsets_[i]) return true;
    }
    return false;
  }

  int count() const { return count_; }

 private:
  std::int32_t* types_;
  std::int32_t* offsets_;
  int capacity_;
  char* buffer_;
  int size_;
  // Starts at 1, so offset 0 stays an empty string and no listed text has offset 0.
  int used_ = 1;
  int count_ = 0;
};

// A pattern of 19 "-" with the given letters at 1-based positions.
std::string Pattern(std::initializer_list<std::pair<int, char>> letters) {
  // Positions must lie in 1 to 19. For example, {5, 'i'} and {9, 'e'} give "----i---e----------".
  std::string p(19, '-');
  for (const auto& [position, letter] : letters) p[static_cast<std::size_t>(position - 1)] = letter;
  return p;
}

std::string Padded(std::string_view s) {
  std::string p(s);
  p.resize(19, '-');
  return p;
}

bool IsDigits(std::string_view s) {
  // An empty text is not digits; MeaningDescriptions relies on this when a name has no closing
  // bracket.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Lexeme records.

struct PrZbirka2::lexeme_record {
  std::uint8_t type = 0;
  std::uint32_t first = 0, second = 0, third = 0, last = 0;
  char letter = '-';
  std::uint32_t lemma_count = 0, relation_count = 0;
  // The lemma list, then the relation types and the relations; read by those who want them
  // (most callers want the fixed fields alone).
  std::uint64_t lists = 0;
  std::uint64_t after_lists = 0;  // position of the meaning name
};

struct PrZbirka2::lexeme_extras {
  // Number of codes in the extra list, which comes first at position at.
  std::uint16_t extra = 0;
  // Length of each of the two pair lists that follow the extra list.
  std::uint16_t pairs = 0;
  std::uint64_t at = 0;  // position of the extra list
};

// False when the record, its lists included, does not lie within the collection.
bool PrZbirka2::ReadLexeme(std::uint32_t code, lexeme_record& x) {
  if (code == 0) return false;
  cursor c(*this, RecordAt(fmt::kSectionLexemes, code));
  // type, first, letter, second, third, [last,] relation and lemma counts: one read.
  const bool fourth = (flags_ & fmt::kFlagLexemeFourthValue) != 0;
  // Offsets: type 0, first 1, letter 5, second 6, third 10, and last 14 if stored. The counts are
  // the final two bytes, 18 and 19 of 20 or 14 and 15 of 16, hence the indexes from size below.
  std::uint8_t head[20];
  const std::size_t size = fourth ? 20 : 16;
  if (!c.take(head, size)) return false;
  x.type = head[0];
  x.first = fmt::LoadU32(head + 1);
  x.letter = static_cast<char>(head[5]);
  x.second = fmt::LoadU32(head + 6);
  x.third = fmt::LoadU32(head + 10);
  // Without a stored fourth value last repeats third, so callers need not look at the flag.
  x.last = fourth ? fmt::LoadU32(head + 14) : x.third;
  x.relation_count = head[size - 2];
  x.lemma_count = head[size - 1];
  x.lists = c.at();
  // A relation takes two values, its type and its code. Two lemmas and three relations make 4 * (2
  // + 6) = 32 bytes.
  c.skip(4 * (std::uint64_t{x.lemma_count} + 2 * std::uint64_t{x.relation_count}));
  x.after_lists = c.at();
  // Fields may already be filled when this returns false, so a caller must not use x after a
  // failure.
  return c.ok();
}

const char* PrZbirka2::MeaningName(std::uint32_t code) {
  // "*" stands for no lexeme or an unreadable one, "**" for a collection that stores no names.
  if (code == 0) return "*";
  if ((flags_ & fmt::kFlagMeaningNames) == 0) return "**";
  lexeme_record x;
  if (!ReadLexeme(code, x)) return "*";
  cursor c(*this, x.after_lists);
  const std::uint8_t length = c.u8();
  // The length is a single byte, so 255 letters and a NUL fit.
  char name[256];
  if (!c.text(length, fmt::kMaskC, name)) return "*";
  // Calls share meaning_name_, so a caller that needs the name later should copy it before asking
  // for another.
  return Keep(meaning_name_, name);
}

int PrZbirka2::LexemeCodes(std::uint32_t code, std::uint32_t* codes, int capacity) {
  lexeme_record x;
  if (!ReadLexeme(code, x)) return 0;
  std::vector<std::uint32_t> lemmas;
  cursor c(*this, x.lists);
  if (!c.u32s(lemmas, x.lemma_count)) return 0;
  // A negative capacity copies nothing, and the max below turns it into a result of 0.
  const int n = std::min(static_cast<int>(lemmas.size()), capacity);
  for (int i = 0; i < n; ++i) codes[i] = lemmas[static_cast<std::size_t>(i)];
  return std::max(n, 0);
}

int PrZbirka2::LexemeInfo(std::uint32_t code, std::uint32_t* first, std::uint8_t* type,
                          char* letter, std::uint32_t* second, std::uint32_t* third,
                          std::uint32_t* last) {
  lexeme_record x;
  const bool found = ReadLexeme(code, x);
  // ReadLexeme can fail after filling some fields; the reset makes the outputs zeros and '-'
  // instead of half a record.
  if (!found) x = lexeme_record{};
  if (first) *first = x.first;
  if (type) *type = x.type;
  if (letter) *letter = x.letter;
  if (second) *second = x.second;
  if (third) *third = x.third;
  if (last) *last = x.last;
  return found ? 0 : -1;
}

int PrZbirka2::LexemeCodeLists(std::uint32_t code, std::uint32_t* types, std::uint32_t* codes,
                               int capacity) {
  lexeme_record x;
  if (!ReadLexeme(code, x)) return 0;
  const int n = std::min(static_cast<int>(x.relation_count), capacity);
  if (n <= 0) return 0;
  // The types, then the codes: at most 255 of each, read at once.
  std::uint8_t lists[2 * 255 * 4];
  cursor c(*this, x.lists + 4 * std::uint64_t{x.lemma_count});
  // Both lists are read whole even when capacity is smaller, because the codes begin after the
  // last type. With three relations the types fill bytes 0 to 11 and the codes 12 to 23.
  if (!c.take(lists, 8 * std::size_t{x.relation_count})) return 0;
  const std::uint8_t* relations = lists + 4 * std::size_t{x.relation_count};
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    if (types) types[i] = fmt::LoadU32(lists + 4 * i);
    if (codes) codes[i] = fmt::LoadU32(relations + 4 * i);
  }
  return n;
}

// Finds the lists after the meaning name: the extra list and the two pair lists.
bool PrZbirka2::LexemeExtras(std::uint32_t code, lexeme_extras& extras) {
  lexeme_record x;
  if ((flags_ & fmt::kFlagLexemeExtraLists) == 0 || !ReadLexeme(code, x)) return false;
  cursor c(*this, x.after_lists);
  // The name, a length byte and that many letters, is present just when this flag is set;
  // otherwise the two counts follow the relation lists directly.
  if (flags_ & fmt::kFlagMeaningNames) c.skip(c.u8());
  extras.extra = c.u16();
  extras.pairs = c.u16();
  extras.at = c.at();
  return c.ok();
}

int PrZbirka2::LexemeExtraCodes(std::uint32_t code, std::uint32_t* codes, int capacity) {
  lexeme_extras x;
  if (!LexemeExtras(code, x)) return 0;
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
  // not allow.
  const auto n = static_cast<std::size_t>(std::clamp<int>(x.extra, 0, std::max(capacity, 0)));
  std::vector<std::uint32_t> list;
  cursor c(*this, x.at);
  if (!c.u32s(list, n)) return 0;
  std::copy(list.begin(), list.end(), codes);
  return static_cast<int>(n);
}

int PrZbirka2::LexemePairCodes(std::uint32_t code, std::uint32_t* first, std::uint32_t* second,
                               int capacity) {
  lexeme_extras x;
  if (!LexemeExtras(code, x)) return 0;
  const auto n = static_cast<std::size_t>(std::clamp<int>(x.pairs, 0, std::max(capacity, 0)));
  std::vector<std::uint32_t> a, b;
  // Positions come from the stored counts, not from n, which capacity may have cut. With extra 3
  // and pairs 2 the first list starts at x.at + 12 and the second at x.at + 20.
  cursor c(*this, x.at + 4 * static_cast<std::uint64_t>(x.extra));
  if (x.at + 4 * static_cast<std::uint64_t>(x.extra) >= size_ || !c.u32s(a, n)) return 0;
  cursor d(*this, x.at + 4 * (static_cast<std::uint64_t>(x.extra) + x.pairs));
  if (x.at + 4 * (static_cast<std::uint64_t>(x.extra) + x.pairs) >= size_ || !d.u32s(b, n))
    return 0;
  std::copy(a.begin(), a.end(), first);
  std::copy(b.begin(), b.end(), second);
  return static_cast<int>(n);
}

// Hashes the name to a bucket, which gives the place and length of a candidate list within the
// section. Different names can share a bucket, so each candidate's own name is compared until one
// is equal; 0 means not found.
std::uint32_t PrZbirka2::FindMeaning(const char* name) {
  if (name == nullptr || (flags_ & fmt::kFlagMeaningHash) == 0) return 0;
  const std::uint64_t hash = RecordAt(fmt::kSectionMeaningHash, 0);
  if (hash == 0) return 0;
  cursor bucket(
      *this, RecordAt(fmt::kSectionMeaningHash, fmt::MeaningBucket(name) * fmt::kHashBucketSize));
  const std::uint32_t list = bucket.u32();
  const std::uint16_t length = bucket.u16();
  if (!bucket.ok() || length == 0) return 0;
  // The list is read to its end and checked before the first comparison, so a truncated one yields
  // 0 rather than a partial search.
  std::vector<std::uint32_t> candidates(length);
  cursor c(*this, RecordAt(fmt::kSectionMeaningHash, list));
  for (auto& v : candidates) v = c.u32();
  if (!c.ok()) return 0;
  for (const std::uint32_t candidate : candidates) {
    if (std::strcmp(MeaningName(candidate), name) == 0) return candidate;
  }
  return 0;
}

// Descriptions.

int PrZbirka0::LemmaDescriptions(std::int32_t entry, std::int32_t* types, std::int32_t* offsets,
                                 int capacity, char* buffer, int size) {
  if (buffer == nullptr || size < 1000) return -1;
  description_list out(types, offsets, capacity, buffer, size);
  std::uint32_t codes[20], bytes[20];
  // At most 20 closing items are considered, the size of the local arrays.
  const int n = LemmaClosingList(LemmaCode(entry), codes, bytes, 20);
  for (int i = 0; i < n; ++i) {
    int type;
    // Maps the closing byte to the type reported to the caller: an item with byte 2 and the lemma
    // "lep" becomes type 1 with the text "lep". For other bytes the continue moves the for loop on
    // to the next item.
    switch (bytes[i]) {
      case 0:
        type = 0;
        break;
      case 2:
      case 4:
        type = 1;
        break;
      case 18:
        type = 2;
        break;
      case 8:
      case 16:
        type = 3;
        break;
      case 6:
        type = 4;
        break;
      case 10:
        type = 5;
        break;
      case 211:
        type = 6;
        break;
      case 210:
        type = 7;
        break;
      case 201:
        type = 8;
        break;
      case 202:
        type = 9;
        break;
      default:
        continue;
    }
    const char* text = LemmaForm(static_cast<std::int32_t>(codes[i]), nullptr, nullptr, 0);
    if (text == nullptr) continue;
    // A full list ends the call with -2 or -3 in place of a count, although the texts added so far
    // remain in the buffer.
    if (const int r = out.add(type, text); r != 0) return r;
  }
  return out.count();
}

int PrZbirka0::MeaningDescriptions(std::uint32_t code, std::int32_t* types, std::int32_t* offsets,
                                   int capacity, char* buffer, int size) {
  if (buffer == nullptr || size < 1000) return -1;
  description_list out(types, offsets, capacity, buffer, size);
  auto lexeme = [&](std::uint32_t c, std::uint32_t& first, std::uint32_t& third) {
    return LexemeInfo(c, &first, nullptr, nullptr, nullptr, &third, nullptr) == 0;
  };
  auto relations = [&](std::uint32_t c) {
    // 256 is above the 255 relations that a one-byte count can express, so none is cut off here.
    std::vector<std::uint32_t> kinds(256), codes(256);
    const int n = LexemeCodeLists(c, kinds.data(), codes.data(), 256);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out_list;
    for (int i = 0; i < n; ++i)
      out_list.emplace_back(kinds[static_cast<std::size_t>(i)], codes[static_cast<std::size_t>(i)]);
    return out_list;
  };
  auto lemmas = [&](std::uint32_t c) {
    std::vector<std::uint32_t> list(kMaxListed);
    // Shrinks the vector to the number of codes written; those stay in place.
    list.resize(static_cast<std::size_t>(std::max(LexemeCodes(c, list.data(), kMaxListed), 0)));
    return list;
  };
  auto form = [&](std::uint32_t lemma, const std::string& pattern) -> std::string {
    const char* f = LemmaForm(static_cast<std::int32_t>(lemma), pattern.c_str(), nullptr, 0);
    if (f == nullptr) return {};
    // A leading '=' is not part of the text shown. An empty result means there is no such form.
    return f[0] == '=' ? f + 1 : f;
  };

  // first selects the branches below, and r, the third value, is itself a lexeme code whose lemmas
  // and relations supply the texts.
  std::uint32_t first = 0, r = 0;
  if (!lexeme(code, first, r)) return 0;
  // A lexeme with first 5 is described through a place: the first relation of kind 13 on r, whose
  // target must have first 4. code, first and r then switch together; without such a target
  // nothing is listed.
  if (first == 5) {
    std::uint32_t place = 0;
    for (const auto& [kind, target] : relations(r)) {
      if (kind == 13) {
        place = target;
        break;
      }
    }
    std::uint32_t place_first = 0, place_third = 0;
    if (place == 0 || !lexeme(place, place_first, place_third) || place_first != 4) return 0;
    code = place;
    first = place_first;
    r = place_third;
  }

  // The first failure ends the list: nothing is added after it.
  int failure = 0;
  auto add = [&](int type, std::string_view text) {
    if (failure == 0) failure = out.add(type, text);
  };

  if (first == 4) {
    add(0, "1");
    // Copied, because the search for a preposition set calls MeaningName again for other lexemes.
    const std::string name = MeaningName(code);
    std::string kind = "naselje";
    // Tested before the bracket, since a name ending in " (+P)" also contains " (" and would be
    // taken for one with a number.
    if (name.find("(+P)") != std::string::npos) {
      kind = "pokrajina";
    } else if (const auto open = name.find(" ("); open != std::string::npos) {
      const auto close = name.find(')', open);
      // In "Name (10012345)" open is 4 and close is 14, so substr(6, 8) gives the digits. Without
      // a closing bracket number is empty and "naselje" stands.
      const std::string_view number =
          close == std::string::npos ? std::string_view()
                                     : std::string_view(name).substr(open + 2, close - open - 2);
      if (number.size() == 8 && IsDigits(number) && (number[0] == '1' || number[0] == '2')) {
        const auto value = static_cast<std::uint32_t>(std::stoul(std::string(number)));
        // settlements_ must be sorted by code. lower_bound stops at the first code not below
        // value, so equality is checked separately; a miss or an absent municipality leaves plain
        // "naselje".
        const auto hit =
            std::lower_bound(settlements_.begin(), settlements_.end(), value,
                             [](const PrSettlement& s, std::uint32_t v) { return s.code < v; });
        if (hit != settlements_.end() && hit->code == value &&
            hit->municipality < municipalities_.size() &&
            municipalities_[hit->municipality] != nullptr) {
          kind = std::string("naselje v ob&ccaron;ini ") + municipalities_[hit->municipality];
        }
      } else if (IsDigits(number) &&
                 (number.size() == 5 || (number.size() == 6 && number.starts_with("99")))) {
        // The first two digits choose the text, and six digits are accepted just for 99. Five
        // digits with another start keep "naselje".
        if (number.starts_with("97") && number.size() == 5)
          kind = "zamejsko naselje na Mad&zcaron;arskem";
        if (number.starts_with("98") && number.size() == 5) kind = "zamejsko naselje v Italiji";
        if (number.starts_with("99")) kind = "zamejsko naselje v Avstriji";
      }
    }
    add(2, kind);

    // The bare name, cut before " (" or else before "{". It replaces a missing nominative, and its
    // beginning decides between "s" and "z".
    std::string place = name;
    if (const auto open = place.find(" ("); open != std::string::npos) {
      place.resize(open);
    } else if (const auto brace = place.find('{'); brace != std::string::npos) {
      place.resize(brace);
    }

    // The preposition set: 0 none, else "na", "v", "pri" or "za".
    static constexpr const char* kPatterns[] = {"na (kam)%a{0:0:0}", "v (mestu)%j{0:0:0}",
                                                "pri (bli&zcaron;ina)%j{0:0:0}",
                                                "za (kraj)%a{0:0:0}"};
    static constexpr const char* kAt[] = {"na", "v", "pri", "za"};
    static constexpr const char* kTo[] = {"na", "v", "k", "za"};
    // -1 means that no set was found. 0 to 3 index kPatterns, kAt and kTo alike, so the three
    // arrays must keep the same order.
    int set = -1;
    for (const auto& [kind_of, target] : relations(code)) {
      if (kind_of != 42) continue;
      const std::string_view target_name = MeaningName(target);
      for (int s = 0; s < 4 && set < 0; ++s) {
        if (target_name == kPatterns[s]) set = s;
      }
      if (set >= 0) break;
    }
    // The 5th letter of the pattern is the case and the 9th is fixed to e; the other positions are
    // open.
    auto case_form = [&](std::uint32_t lemma, char c) {
      return form(lemma, Pattern({{5, c}, {9, 'e'}}));
    };
    // Each lemma writes its own group, opened by type 1. The order within a group matters: a
    // preposition comes just before the form it belongs to.
    for (const std::uint32_t lemma : lemmas(r)) {
      const std::string nominative = case_form(lemma, 'i');
      add(1, nominative.empty() ? place : nominative);
      if (set >= 0) add(3, kAt[set]);
      // "za" goes with the form for o, the other prepositions with m; m is also used when no set
      // was found.
      if (const auto f = case_form(lemma, set == 3 ? 'o' : 'm'); !f.empty()) add(4, f);
      if (set >= 0) add(5, kTo[set]);
      // "k", set 2, needs the form for d, while "na", "v" and "za" take t.
      if (const auto f = case_form(lemma, set == 2 ? 'd' : 't'); !f.empty()) add(6, f);
      if (set >= 0) {
        const char* from = "izza";
        if (set == 1) from = "iz";
        if (set == 2) from = "od";
        if (set == 0) {
          // strchr given 0 finds the string's own terminator, so an empty place counts as
          // voiceless here and the test below puts it right. The two letters with a caron are
          // written as entities beginning with "&", hence the prefix tests.
          const bool voiceless = std::strchr("CFHKPQST", place.empty() ? 0 : place[0]) != nullptr ||
                                 place.starts_with("&Ccaron;") || place.starts_with("&Scaron;");
          from = voiceless && !place.empty() ? "s" : "z";
        }
        add(7, from);
      }
      if (const auto f = case_form(lemma, 'r'); !f.empty()) add(8, f);
    }
  }

  // Related lexemes of r: R (relation 12) and Q (relation 250), the last of each.
  std::uint32_t related = 0, quality = 0;
  for (const auto& [kind, target] : relations(r)) {
    if (kind == 12) related = target;
    if (kind == 250) quality = target;
  }
  if (quality != 0) {
    for (const std::uint32_t lemma : lemmas(quality)) {
      // Gives "--omei" and dashes, which a form such as "Pkomei" matches.
      const auto f = form(lemma, Pattern({{3, 'o'}, {4, 'm'}, {5, 'e'}, {6, 'i'}}));
      // Several lemmas can share one form, so a text already listed as type 9 is not added again.
      if (!f.empty() && !out.has(9, f)) add(9, f);
    }
  }
  if (related != 0) {
    // Q is the default; the first relation 251 of R, not of r, takes its place.
    std::uint32_t adjective = quality;
    for (const auto& [kind, target] : relations(related)) {
      if (kind == 251) {
        adjective = target;
        break;
      }
    }
    const auto adjectives = adjective != 0 ? lemmas(adjective) : std::vector<std::uint32_t>{};
    const auto nouns = lemmas(related);
    // Noun and adjective are paired by position in their lists, so adjectives beyond the number of
    // nouns are not used.
    for (std::size_t k = 0; k < nouns.size(); ++k) {
      // A form with m as third letter gives types 10 and 11. The z pattern is tried just when
      // there is none and gives 13 and 14, so one noun fills one of the two pairs.
      if (const auto m = form(nouns[k], Padded("S-m-i---e")); !m.empty()) {
        add(10, m);
        if (const auto g = form(nouns[k], Padded("S-m-r---e")); !g.empty()) add(11, g);
      } else if (const auto z = form(nouns[k], Padded("S-z-i---e")); !z.empty()) {
        add(13, z);
        if (const auto g = form(nouns[k], Padded("S-z-r---e")); !g.empty()) add(14, g);
      }
      if (k < adjectives.size()) {
        if (const auto a = form(adjectives[k], Padded("Psomei")); !a.empty()) {
          // The last letter decides the type: a form ending in n is listed as 15, others as 12.
          add(a.ends_with('n') ? 15 : 12, a);
        }
      }
    }
  }
  // A failure replaces the count, so the caller gets -2 or -3 even though earlier texts are in the
  // buffer.
  return failure != 0 ? failure : out.count();
}
