// Phrase records: every way a word group of the phrase lexicon matches the readings of the
// current sentence from a position on. The matcher is a depth-first walk over the readings of
// at most five tokens; the record being built sits at index `phrase_record_count`, so a match
// that shares its first words with the previous one finds their readings already filled in.
#include "engine/analysis/phrases/phrase_records.hpp"

#include <algorithm>
#include <cstring>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"

namespace analysis {

namespace {

using D = PrPodatkiBesedila;

// The position of a label is its category code, so the order must stay in step with the values of
// phrase_category: "DXM" at index 25 is DXM = 25. Entry 0 is the empty label of category none.
constexpr std::array<std::string_view, 51> labels = {
    "",    "PRV", "PRS", "JED", "DPR", "PRE", "CLN", "CLE", "VEZ", "LOC", "PRP", "PRD", "POU",
    "VPR", "GOS", "GNE", "MED", "GVE", "GND", "GPO", "GDE", "GNL", "IGP", "DXP", "OPR", "DXM",
    "DXD", "DXL", "PCP", "CLK", "IGR", "IGS", "GPR", "GSE", "SCP", "PPO", "PPD", "DXT", "DXE",
    "GDB", "DXN", "DXC", "PVP", "GNP", "GPT", "GNT", "DPS", "IGM", "NOS", "GDX", "PDX"};

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Descriptor letter n (from 1) of a record's letters.
char descriptor_letter(const PhraseRecord& r, int n) {
  // The descriptor follows the 12 agreement letters in one array, so letter 1 is features[12] and
  // letter 8 is features[19].
  return r.features[at(agreement_letters + n - 1)];
}

// Decides flag 1 of a record. It reads descriptor letters, so the templates must already be filled
// in when it is called.
bool phrase_level(phrase_category c, const PhraseRecord& r) {
  using enum phrase_category;
  switch (c) {
    case PRV:
      return descriptor_letter(r, 3) != 'p';
    case JED:
    case DPR:
    case PRE:
    case CLN:
    case PRP:
    case PRD:
    case PCP:
    case SCP:
    case CLE:
    case DPS:
      return true;
    case PRS:
      return descriptor_letter(r, 3) != 'q';
    case POU:
      return descriptor_letter(r, 7) != 'e';
    case VEZ:
      return descriptor_letter(r, 1) == 's' || descriptor_letter(r, 1) == 'v';
    case LOC:
      // strchr also finds the terminating NUL, so a second letter missing from a short name counts
      // as excluded here, while "-" passes.
      return descriptor_letter(r, 1) == 'v' &&
             std::strchr("aeqxyz", descriptor_letter(r, 2)) == nullptr;
    default:
      // Every category whose label begins with "DX" is phrase-level. The remaining ones, and
      // category none with its empty label, are not.
      return LabelOfCategory(static_cast<int>(c)).starts_with("DX");
  }
}

bool opens_clause(phrase_category c, const PhraseRecord& r) {
  using enum phrase_category;
  switch (c) {
    case PRV:
      return descriptor_letter(r, 6) == 'r';
    case PRS:
      return descriptor_letter(r, 1) == 'v';
    case JED:
      return descriptor_letter(r, 1) == 'e' || descriptor_letter(r, 1) == 'r';
    case VEZ:
    case VPR:
      return true;
    default:
      return false;
  }
}

// The word whose valency frame the record carries; -1 for none.
int frame_word(phrase_category c, const PhraseRecord& r) {
  using enum phrase_category;
  switch (c) {
    case PRV:
      return descriptor_letter(r, 3) == 'p' ? 0 : -1;
    case PRS:
      return descriptor_letter(r, 3) == 'q' ? 0 : -1;
    case VEZ:
      return descriptor_letter(r, 1) == 'v' && descriptor_letter(r, 6) == 'v' ? 0 : -1;
    case GOS:
    case GDE:
    case IGP:
    case IGS:
    case GPR:
    case IGM:
      return 0;
    case IGR:
      return descriptor_letter(r, 2) == 'n' ? 1 : 0;
    case GVE:
      return descriptor_letter(r, 3) == 'b' ? 1 : 0;
    case GND:
    case GNL:
      // The last word, whatever the length of the group.
      return r.wordCount - 1;
    default:
      return -1;
  }
}

bool same_frame(const PrFrame& a, const PrFrame& b) {
  return a.flags == b.flags && a.lemmaCode == b.lemmaCode && a.slotCount == b.slotCount &&
         a.slotNumber == b.slotNumber && a.slotCategory == b.slotCategory &&
         a.slotFlags == b.slotFlags && a.slotLexeme == b.slotLexeme && a.slotMsd == b.slotMsd;
}

// Agreement letters equal but for letter `except`.
bool agree_except(const PhraseRecord& a, const PhraseRecord& b, int except) {
  // `except` counts from 0, unlike the number taken by descriptor_letter.
  for (int k = 0; k < agreement_letters; ++k)
    if (k != except && a.features[at(k)] != b.features[at(k)]) return false;
  return true;
}

}  // namespace

phrase_category CategoryOfLabel(std::string_view label) {
  if (label.size() != 3) return phrase_category::none;
  const auto it = std::find(labels.begin() + 1, labels.end(), label);
  return it == labels.end() ? phrase_category::none
                            : static_cast<phrase_category>(it - labels.begin());
}

std::string_view LabelOfCategory(int category) {
  return category > 0 && category < static_cast<int>(labels.size()) ? labels[at(category)]
                                                                    : std::string_view{};
}

// One bit for each gender: m = 1, z = 2, s = 4. The capitals are sets of them, so "C" is 2 + 4 =
// 6, and two sets can be joined with a bitwise or.
std::uint8_t GenderBits(char letter) {
  switch (letter) {
    case 'm':
      return 1;
    case 'z':
      return 2;
    case 'A':
      return 3;
    case 's':
      return 4;
    case 'B':
      return 5;
    case 'C':
      return 6;
    case 'D':
      return 7;
    default:
      return 0;
  }
}

// The bits are d = 1, n = 2, v = 4 and b = 8; "A" stands for d and n together, 3. Merging relies
// on this to join two records' letters with a bitwise or.
std::uint8_t DefinitenessBits(char letter) {
  switch (letter) {
    case 'd':
      return 1;
    case 'n':
      return 2;
    case 'A':
      return 3;
    case 'v':
      return 4;
    case 'b':
      return 8;
    default:
      return 0;
  }
}

group_name SplitGroupName(const PrWordGroup& group) {
  group_name n;
  // The length is bounded by the field, because a name that fills it has no NUL at its end.
  const std::size_t length = ::strnlen(group.name.data(), group.name.size());
  const std::string_view name(group.name.data(), length);
  // The label is a view into the group's own name, so it is valid only as long as the group is.
  n.label = name.substr(0, std::min<std::size_t>(3, length));
  for (int k = 0; k < agreement_letters; ++k) {
    const std::size_t i = at(3 + k);
    n.agreement[at(k)] = i < length ? name[i] : '\0';
  }
  for (int k = 0; k < descriptor_letters; ++k) {
    const std::size_t i = at(3 + agreement_letters + k);
    n.descriptor[at(k)] = i < length ? name[i] : '\0';
  }
  return n;
}

}  // namespace analysis

using namespace analysis;

// `word` is the next word of the group to match and `position` the next token not yet used, while
// `start` stays at the first token of the match. Each level tries the readings at its position and
// calls itself for the following word; once no word is left, the record is completed.
void PrAnaliza1::MatchWordGroup(int position, int group, int word, const group_bindings& bindings,
                                int start, int same_lemma_count) {
  if (phrase_record_count >= phrase_record_capacity || group < 0 || group >= word_group_count)
    return;
  const PrWordGroup& g = word_groups[group];
  // The record being built moves on whenever a match is kept: always index it afresh.
  const auto scratch = [this]() -> PhraseRecord& {
    return phrase_records[at(phrase_record_count)];
  };
  // The count bounds the indexes into the group's word arrays and the record's readings, so it is
  // held to 0..5.
  const int words = std::clamp(g.count, 0, max_phrase_words);

  if (word < words) {
    if (position >= sentence_length) return;
    const std::size_t w = at(word);
    const char* pattern = g.texts[w].data();
    const std::size_t pattern_length = ::strnlen(pattern, g.texts[w].size());
    if (g.entries[w] == -1) {
      // A word given by its text stands for a punctuation mark or symbol, never a word.
      const int token = sentence_start + position;
      if (input->token(D::token_type)[at(token)] != 0 && pattern_length < g.texts[w].size() &&
          TokenIs(position, std::string_view(pattern, pattern_length), true)) {
        // No reading stands behind a word given by text, and -1 marks that. The call below passes
        // 0 as the same-lemma count, so only words after this one are counted.
        scratch().readings[w] = -1;
        MatchWordGroup(position + 1, group, word + 1, bindings, start, 0);
      }
      return;
    }
    const std::span<PrReading> readings = ReadingsAt(position);
    // ReadingsAt numbers the readings of this token from 0, whereas records store indexes into the
    // readings of the whole input. This offset turns one into the other.
    const int first = input->token(D::token_first_reading)[at(sentence_start + position)];
    const std::int32_t wanted_entry = g.entries[w];
    const auto wanted_msd = g.msds[w];
    // A word with no entry, MSD, flags or pattern sets no condition, and it then matches nothing
    // rather than everything.
    const bool no_test = g.flags[w] == 0 && pattern_length == 0;
    // One letter of the pattern against one of the MSD: "?" takes any, a digit binds the
    // letter (or must equal the one it bound), any other must equal it.
    const auto letter_fits = [](char p, char m, group_bindings& b) {
      if (p == '?') return true;
      if (p >= '0' && p <= '9') {
        char& bound = b[at(p - '0')];
        // Once digit 0 is bound to "z", a later "m" at a 0 is refused. A "-" in the reading passes
        // and keeps the binding as it was.
        if (bound != 0 && bound != m && m != '-') return false;
        if (m != '-' && m != '\0') bound = m;
        return true;
      }
      return p == m;
    };
    for (std::size_t i = 0; i < readings.size(); ++i) {
      const PrReading& r = readings[i];
      if (r.switched_off()) continue;
      const lxt::msd_code msd = r.msd & lxt::msd_offset_mask;
      // Entry 0 leaves the lemma open and MSD -1 leaves the MSD open. Where either is given, the
      // reading must equal it before the pattern is looked at.
      if (wanted_entry != 0) {
        if (r.entry != wanted_entry) continue;
        if (wanted_msd != -1 && static_cast<lxt::msd_code>(wanted_msd) != msd) continue;
      } else if (wanted_msd == -1) {
        if (no_test) continue;
      } else if (static_cast<lxt::msd_code>(wanted_msd) != msd) {
        continue;
      }
      // The MSD letters are read as far as the pattern goes; past their end they are NUL.
      const char* letters = pattern_length > 0 ? collection->MsdString(msd) : nullptr;
      // Each reading starts from the bindings of the words before it. Working on a copy keeps
      // letters bound by one reading, even a rejected one, from reaching the next.
      group_bindings b = bindings;
      bool accepted = true;
      std::size_t k = 0;
      if (letters != nullptr) {
        for (; k < pattern_length && letters[k] != '\0'; ++k) {
          if (!letter_fits(pattern[k], letters[k], b)) {
            accepted = false;
            break;
          }
        }
      }
      // The rest of a pattern longer than the MSD, or all of it when there is no MSD string, is
      // tested against NUL: "?" and a still unbound digit pass, a bound digit or a plain letter
      // fails.
      for (; accepted && k < pattern_length; ++k) accepted = letter_fits(pattern[k], '\0', b);
      if (!accepted) continue;
      // A reading may cover several tokens, so the next word begins after its whole span. The span
      // must be at least 1 and must end within the sentence.
      const int next = position + r.span;
      if (r.span < 1 || next > sentence_length) continue;
      bool same = true;
      // True while all earlier readings of the token, switched-off ones included, have this
      // reading's entry. With entries 5, 6, 5 only the first counts, and the first reading always
      // does.
      for (std::size_t j = 0; j < i; ++j) same = same && readings[j].entry == r.entry;
      scratch().readings[w] = first + static_cast<int>(i);
      MatchWordGroup(next, group, word + 1, b, start, same_lemma_count + (same ? 1 : 0));
      if (phrase_record_count >= phrase_record_capacity) return;
    }
    return;
  }
  // All words are matched, so `position` is now one past the last token of the record.
  CompletePhraseRecord(position, g, words, bindings, start, same_lemma_count);
}

void PrAnaliza1::CompletePhraseRecord(int position, const PrWordGroup& g, int words,
                                      const group_bindings& bindings, int start,
                                      int same_lemma_count) {
  PhraseRecord& n = phrase_records[at(phrase_record_count)];
  const group_name name = SplitGroupName(g);
  const phrase_category category = CategoryOfLabel(name.label);
  n.category = static_cast<std::uint8_t>(category);
  // Plain template letters are kept and a digit becomes the letter it captured, or "-" if nothing
  // was bound to it.
  const auto substitute = [&bindings](char c) {
    if (c < '0' || c > '9') return c;
    const char bound = bindings[at(c - '0')];
    return bound != 0 ? bound : '-';
  };
  for (int k = 0; k < agreement_letters; ++k) n.features[at(k)] = substitute(name.agreement[at(k)]);
  for (int k = 0; k < descriptor_letters; ++k) {
    n.features[at(agreement_letters + k)] = substitute(name.descriptor[at(k)]);
  }
  // From here on letters 0, 2 and 8 hold bit sets, not characters. The conversion must follow the
  // substitution, as a digit has no bits of its own: a 0 bound to "z" first becomes "z" and then
  // 2.
  n.features[0] = static_cast<char>(GenderBits(n.features[0]));
  n.features[2] = static_cast<char>(CaseBits(n.features[2]));
  n.features[8] = static_cast<char>(DefinitenessBits(n.features[8]));
  n.start = start;
  n.wordCount = static_cast<std::int16_t>(words);
  // This can exceed the word count when a reading spans several tokens.
  n.tokenCount = static_cast<std::int16_t>(position - start);
  n.sameLemmaCount = static_cast<std::int16_t>(same_lemma_count);
  n.disabled = 0;
  // The tests below read the descriptor letters, so they must come after the features are filled
  // in.
  n.flags = phrase_level(category, n) ? 1 : 0;
  if (category == phrase_category::LOC && descriptor_letter(n, 1) == 'v' &&
      descriptor_letter(n, 2) == 'x' && descriptor_letter(n, 8) == 'l') {
    n.flags = 4;
  }
  n.opener = opens_clause(category, n) ? 1 : 0;
  // The slot may still hold readings from an earlier, longer match, so the places past the last
  // word are cleared.
  for (int k = words; k < max_phrase_words; ++k) n.readings[at(k)] = -1;

  n.hasFrame = 0;
  n.frame = PrFrame{};
  n.lexemeFlags = 0;
  const int f = frame_word(category, n);
  // A word given by text has reading -1 and therefore no entry to look a frame up for.
  if (f >= 0 && f < n.tokenCount && f < words && n.readings[at(f)] >= 0 && collection != nullptr) {
    const PrReading& r = input->readings()[at(n.readings[at(f)])];
    if (collection->FormFrames(r.entry, &n.frame) >= 0) {
      n.hasFrame = 1;
      if (r.codes[0] != 0)
        collection->LexemeInfo(r.codes[0], nullptr, nullptr, nullptr, &n.lexemeFlags, nullptr,
                               nullptr);
    } else {
      // A failed lookup must leave an empty frame, because merging compares frames field by field.
      n.frame = PrFrame{};
    }
  }

  // After a merge the count stays put, and the next match simply overwrites this slot.
  if (MergePrepositionRecord(n)) return;
  ++phrase_record_count;
  // The next match may change only its later words, and the outer levels of the matcher do not
  // write their readings again. Copying the finished record into the new slot keeps the shared
  // first words there.
  if (phrase_record_count < phrase_record_capacity) phrase_records[at(phrase_record_count)] = n;
}

// Returns true if `n` was folded into an earlier record. The first search joins records that
// differ at most in letter 8, and only when it finds none does the second join those that differ
// at most in letter 2.
bool PrAnaliza1::MergePrepositionRecord(const PhraseRecord& n) {
  // A record absorbs only one of its own category and descriptor letters, and only a
  // preposition record with "z" absorbs: the others need no search.
  if (n.category != static_cast<std::uint8_t>(phrase_category::PRE) ||
      descriptor_letter(n, 1) != 'z')
    return false;
  const auto readings = input->readings();
  const auto msd_letter = [&](int reading, std::size_t k) {
    const char* s = collection->MsdString(readings[at(reading)].msd & lxt::msd_offset_mask);
    return s != nullptr && std::strlen(s) > k ? s[k] : '\0';
  };
  const auto may_absorb = [&](const PhraseRecord& e, bool second_pass) {
    if (e.category != static_cast<std::uint8_t>(phrase_category::PRE) ||
        descriptor_letter(e, 1) != 'z')
      return false;
    // A merge keeps only the earlier record, so everything outside the agreement letters and the
    // readings has to be equal.
    if (e.start != n.start || e.wordCount != n.wordCount || e.tokenCount != n.tokenCount ||
        e.flags != n.flags || e.opener != n.opener || e.hasFrame != n.hasFrame ||
        !same_frame(e.frame, n.frame) || e.lexemeFlags != n.lexemeFlags ||
        e.disabled != n.disabled || e.sameLemmaCount != n.sameLemmaCount ||
        e.category != n.category) {
      return false;
    }
    if (!std::equal(e.features.begin() + agreement_letters, e.features.end(),
                    n.features.begin() + agreement_letters)) {
      return false;
    }
    // The readings themselves may differ, but their first words must share the entry and the
    // marker letter of the MSD.
    if (e.readings[0] >= 0 && n.readings[0] >= 0) {
      if (readings[at(e.readings[0])].entry != readings[at(n.readings[0])].entry) return false;
      if (msd_letter(e.readings[0], lxt::msd_marker) != msd_letter(n.readings[0], lxt::msd_marker))
        return false;
      const bool pronoun = msd_letter(e.readings[0], 0) == 'Z';
      if (pronoun && msd_letter(e.readings[0], 8) != msd_letter(n.readings[0], 8)) return false;
      // Pronouns with second letter "s" or "p" are never joined by case. The NUL test is needed
      // because strchr would find NUL in "sp" as well.
      if (second_pass && pronoun && std::strchr("sp", msd_letter(e.readings[0], 1)) != nullptr &&
          msd_letter(e.readings[0], 1) != '\0') {
        return false;
      }
    }
    return true;
  };
  // `n` sits at index phrase_record_count, just past this range, so it cannot be compared with
  // itself.
  const auto records = std::span(phrase_records).first(at(phrase_record_count));
  for (PhraseRecord& e : records) {
    if (may_absorb(e, false) && agree_except(e, n, 8)) {
      e.features[8] = static_cast<char>(e.features[8] | n.features[8]);
      return true;
    }
  }
  // Only the case bits 2, 4 and 32 may be joined. Records with 2, 4 and 32 become 2 | 4 = 6 and
  // then 6 | 32 = 38, while one with 8 or 1 stays separate.
  constexpr unsigned char unmergeable_cases = 1 | 8 | 16 | 64 | 128;
  for (PhraseRecord& e : records) {
    if (may_absorb(e, true) && agree_except(e, n, 2) &&
        (static_cast<unsigned char>(e.features[2]) & unmergeable_cases) == 0 &&
        (static_cast<unsigned char>(n.features[2]) & unmergeable_cases) == 0) {
      e.features[2] = static_cast<char>(e.features[2] | n.features[2]);
      return true;
    }
  }
  return false;
}

void PrAnaliza1::BuildPhraseRecords(int start, int end) {
  phrase_record_count = 0;
  if (word_group_count <= 0 || word_groups == nullptr || input == nullptr ||
      collection == nullptr) {
    // Without groups or input the positions still get a valid start index, so none is left over
    // from an earlier sentence.
    for (int p = std::max(start, 0); p < end && p < segment_descriptor::positions; ++p)
      segment_desc.first_record[at(p)] = 0;
    return;
  }
  phrase_records[0] = PhraseRecord{};
  // The index is filed again only when it does not already hold this group table.
  if (!group_index.holds(word_groups, word_group_count))
    group_index.file(word_groups, word_group_count);
  for (int p = std::max(start, 0); p < end && p < segment_descriptor::positions; ++p) {
    const int first = phrase_record_count;
    // The records of a position run from this index up to the start index of the next position, or
    // up to the final count for the last one.
    segment_desc.first_record[at(p)] = static_cast<std::int16_t>(first);
    const bool symbol =
        p < sentence_length && input->token(D::token_type)[at(sentence_start + p)] != 0;
    group_index.candidates(ReadingsAt(p), symbol, *collection, group_candidates);
    for (const int g : group_candidates) {
      const int n = word_groups[g].count;
      // Each word takes at least one token, so a group with more words than tokens left cannot
      // match and is skipped early.
      if (n < 1 || n > max_phrase_words || p + n > end || p + n > sentence_length) continue;
      MatchWordGroup(p, g, 0, group_bindings{}, p, 0);
    }
    // Longer spans first, then the lower reading of word 1 (a word given by text first),
    // then creation order.
    const auto begin = phrase_records.begin() + first,
               last = phrase_records.begin() + phrase_record_count;
    // Only this position's own records are sorted, which keeps the start indexes valid. A text
    // word has reading -1 and so comes before any real reading.
    std::stable_sort(begin, last, [](const PhraseRecord& a, const PhraseRecord& b) {
      if (a.tokenCount != b.tokenCount) return a.tokenCount > b.tokenCount;
      return a.readings[0] < b.readings[0];
    });
    // A month name makes the time adverb at its position wait (the date reading wins).
    const bool month = std::any_of(begin, last, [](const PhraseRecord& r) {
      return r.category == static_cast<std::uint8_t>(phrase_category::DXM);
    });
    // The adverb records are only marked as disabled. They stay in place, so counts and indexes do
    // not change.
    if (month) {
      for (auto r = begin; r != last; ++r) {
        if (r->category == static_cast<std::uint8_t>(phrase_category::PRS) &&
            descriptor_letter(*r, 3) == 'c')
          r->disabled = 1;
      }
    }
    // The slot still holds a copy of the last record kept, so it is cleared before the next
    // position starts to build in it.
    if (phrase_record_count < phrase_record_capacity)
      phrase_records[at(phrase_record_count)] = PhraseRecord{};
  }
  // Unlike phrase_record_count, which restarts at 0 in each call, this total keeps growing from
  // call to call.
  phrase_records_made += phrase_record_count;
}
