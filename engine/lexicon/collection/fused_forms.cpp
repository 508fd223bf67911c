// Fused forms: prepositions with pronouns written as one word ("zame", "nanj") and the few
// other forms written together or apart, from the static fused-form table.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <locale>
#include <string>
#include <string_view>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

// Folds A-Z only, so other bytes, such as those of accented letters, must be equal. Neither
// pointer may be null.
bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// A row with four parts has no closing null, so the bound has to stop the count.
int PartCount(const PrFusedFormEntry& row) {
  int n = 0;
  while (n < 4 && row.parts[n] != nullptr) ++n;
  return n;
}

// Cuts a long text to kTextSize - 1 bytes and turns null into an empty text.
void CopyText(std::array<char, PrFusedForm::kTextSize>& to, const char* text) {
  std::snprintf(to.data(), to.size(), "%s", text ? text : "");
}

}  // namespace

// Rows with form "*" are tested against the MSD of each reading, the others against the word. The
// result counts all matches, while at most 12 are stored, so a caller must not read more than 12
// records. With null records it only counts.
int PrZbirka2::SplitFusedForm(const char* word, PrFusedForm* records, const PrReading* readings,
                              int reading_count) {
  if (fused_table_ == nullptr) return 0;
  constexpr int kMaxRecords = 12;
  int found = 0;
  auto record = [&](const PrFusedFormEntry& row, lxt::msd_code msd, const PrReading* reading) {
    if (records != nullptr && found < kMaxRecords) {
      PrFusedForm& out = records[found];
      out = PrFusedForm{};
      out.part_count = PartCount(row);
      // Kinds -1 to -3 become 1 to 3; other values become 0.
      out.kind = row.kind < 0 && row.kind >= -3 ? -row.kind : 0;
      out.msd = msd;
      CopyText(out.lemma, row.lemma);
      for (int p = 0; p < out.part_count; ++p) {
        // In a row chosen by MSD, the part "*" stands for the word itself and is written as its
        // entry number: entry 57 gives "#57".
        if (reading != nullptr && std::strcmp(row.parts[p], "*") == 0) {
          std::snprintf(out.parts[static_cast<std::size_t>(p)].data(), PrFusedForm::kTextSize,
                        "#%d", reading->entry);
        } else {
          CopyText(out.parts[static_cast<std::size_t>(p)], row.parts[p]);
        }
        out.part_msds[static_cast<std::size_t>(p)] = MsdCode(row.part_msds[p]);
      }
    }
    ++found;
  };
  for (const PrFusedFormEntry* row = fused_table_; row->form != nullptr; ++row) {
    if (std::strcmp(row->form, "*") == 0) {
      for (int i = 0; i < reading_count && readings != nullptr; ++i) {
        // A plain comparison: "-" in the row's MSD matches only "-".
        if (row->msd != nullptr && std::strncmp(MsdString(readings[i].msd), row->msd, 20) == 0) {
          record(*row, readings[i].msd, &readings[i]);
        }
      }
    } else if (word != nullptr && EqualsIgnoringAsciiCase(word, row->form)) {
      record(*row, MsdCode(row->msd), nullptr);
    }
  }
  return found;
}

// The first row in table order wins. Only the first two parts are compared, so a row with three
// parts can match too.
const char* PrZbirka2::FindFusedForm(const char* first, const char* second) {
  if (fused_table_ == nullptr || first == nullptr || second == nullptr) return nullptr;
  for (const PrFusedFormEntry* row = fused_table_; row->form != nullptr; ++row) {
    if (PartCount(*row) >= 2 && EqualsIgnoringAsciiCase(row->parts[0], first) &&
        EqualsIgnoringAsciiCase(row->parts[1], second)) {
      return row->form;
    }
  }
  return nullptr;
}

// Mode 0 needs the first two tokens to start at the same place in the text, other modes at
// different places. count_out is written only when a form is found.
const char* PrZbirka2::FusedFormAt(const PrTokenArrays& tokens, const char* text, int token,
                                   int mode, int* count_out) {
  if (fused_table_ == nullptr || text == nullptr || tokens.start == nullptr ||
      tokens.length == nullptr || tokens.type == nullptr || tokens.reading_count == nullptr ||
      tokens.first_reading == nullptr || tokens.readings == nullptr || token < 0) {
    return nullptr;
  }
  auto valid = [&](int t) { return t >= 0 && t < tokens.count; };
  // Call this only after has_readings(t), since it reads the token's first reading unchecked.
  auto first = [&](int t) -> const PrReading& { return tokens.readings[tokens.first_reading[t]]; };
  auto has_readings = [&](int t) { return tokens.reading_count[t] > 0; };
  const int i = token;
  int j = i + 1;
  if (!valid(i) || !valid(j)) return nullptr;
  // Steps over the tokens that share token i's start: with i = 4 and a span of 3, the next part is
  // token 7.
  if (mode == 1 && tokens.start[i] == tokens.start[j] && has_readings(i) && first(i).span > 1) {
    j = i + first(i).span;
    if (!valid(j)) return nullptr;
  }
  // The third part is looked for only where token j shares its start with the next token. It stays
  // -1 otherwise, which rules out rows with three or more parts.
  int third = -1;
  if (valid(j + 1) && tokens.start[j] == tokens.start[j + 1] && has_readings(j)) {
    third = j + std::max(1, first(j).span);
    if (!valid(third)) third = -1;
  }
  if (tokens.type[i] != 0 || tokens.type[j] != 0 || !has_readings(i) || !has_readings(j)) {
    return nullptr;
  }
  const bool same_start = tokens.start[i] == tokens.start[j];
  if (mode == 0 ? !same_start : same_start) return nullptr;

  const std::locale& loc = settings_ ? settings_->locale : std::locale::classic();
  const int part_tokens[3] = {i, j, third};
  for (const PrFusedFormEntry* row = fused_table_; row->form != nullptr; ++row) {
    if (mode == 0 ? row->kind < 0 : row->kind <= 0) continue;
    const int parts = PartCount(*row);
    if (parts < 2 || (parts >= 3 && (third < 0 || !has_readings(third)))) continue;
    bool match = true;
    // Two-part rows in mode 1 must also match in spelling, ignoring case by the locale; "*"
    // accepts any word.
    if (mode == 1 && parts == 2) {
      for (int p = 0; p < 2 && match; ++p) {
        const int t = part_tokens[p];
        const char* part = row->parts[p];
        if (std::strcmp(part, "*") == 0) continue;
        match = static_cast<std::size_t>(tokens.length[t]) == std::strlen(part) &&
                StrNICmpLocale(text + tokens.start[t], part, std::strlen(part), loc) == 0;
      }
    }
    // The bound of 3 is the size of part_tokens. A part without an MSD rejects the row.
    for (int p = 0; p < std::min(parts, 3) && match; ++p) {
      const char* part_msd = row->part_msds[p];
      match =
          part_msd != nullptr && MatchWildcard(part_msd, MsdString(first(part_tokens[p]).msd)) != 0;
    }
    if (!match) continue;
    const char* form = row->form;
    if (std::strcmp(form, "*") == 0) {
      // A "*" row has no spelling of its own, so its form is generated from the first token's
      // lemma. If that fails, later rows still get their turn.
      form = LemmaForm(LemmaCode(first(i).entry), row->msd, nullptr, 1);
      if (form == nullptr) continue;
      // LemmaForm answers through form_; using a separate member keeps this result apart from
      // later LemmaForm calls.
      form = Keep(fused_form_, form);
    }
    if (count_out) *count_out = parts >= 3 ? 3 : 2;
    return form;
  }
  return nullptr;
}
