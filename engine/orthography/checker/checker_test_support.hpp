#pragma once
// Test helpers: the checker's findings on a text, through the whole check pipeline on the
// compiled Slovenian core data (skipped when the data was not built).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "engine/pipeline/engine_test_support.hpp"
#include "engine/pipeline/slot_stages.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/rules/segment_marks.hpp"
#include "tools/check/check_tool.hpp"

namespace checker_test {

// The families of `list` with `added` put in before the first family of type Family, or in its
// place (`added` null: Family taken out).
template <class Family>
std::vector<const RuleFamily*> families_with(RuleFamilyList list, const RuleFamily* added,
                                             bool in_place = false) {
  std::vector<const RuleFamily*> out;
  for (const RuleFamily* f : list) {
    if (dynamic_cast<const Family*>(f) != nullptr) {
      if (added != nullptr) out.push_back(added);
      if (in_place) continue;
    }
    out.push_back(f);
  }
  return out;
}

#ifdef VESKAL_DATA_CORE_DIR
inline constexpr const char* core_dir = VESKAL_DATA_CORE_DIR "/";
#else
inline constexpr const char* core_dir = nullptr;
#endif
// The full data users run, when the build names it (VESKAL_FULL_DATA_DIR).
#ifdef VESKAL_DATA_FULL_DIR
inline constexpr const char* full_dir = VESKAL_DATA_FULL_DIR "/";
#else
inline constexpr const char* full_dir = nullptr;
#endif

// One finding as a user sees it: the text it covers and where (UTF-16 offset), kind, level,
// change type and replacement (UTF-8).
struct Found {
  int kind = 0;
  std::string span;
  std::size_t at = 0;
  int level = 0;
  int change = 0;
  std::optional<std::string> replacement;
};

inline std::ostream& operator<<(std::ostream& out, const Found& f) {
  out << "kind " << f.kind << " on \"" << f.span << "\" at " << f.at << ", level " << f.level
      << ", change " << f.change;
  if (f.replacement) out << " -> \"" << *f.replacement << "\"";
  return out;
}

inline std::string describe(const std::vector<Found>& found) {
  std::string s;
  for (const Found& f : found) {
    std::ostringstream line;
    line << "  " << f << "\n";
    s += line.str();
  }
  return s.empty() ? "  (none)\n" : s;
}

// Makes the checker of slot 0, for tests that put a checker of their own there.
using checker_factory = std::function<std::unique_ptr<PrPravopisnikSL>(PrZbirka0*)>;

// A suite over the compiled data in folder *Folder (skipped when it was not built); the engine
// starts once per suite.
template <const char* const* Folder>
class DataChecker : public testing::Test {
 public:
  static void SetUpTestSuite() { engine = engine_test::start_on_core_data(*Folder); }
  static void TearDownTestSuite() { engine.reset(); }
  void SetUp() override {
    if (!engine) {
      GTEST_SKIP() << (*Folder == nullptr ? "the build names no such data folder"
                                          : "no compiled data");
    }
  }
  void TearDown() override { lxt::slot_count = saved_slots; }

  // Sets up the front before the check (an AI provider, say).
  using front_setup = std::function<void(lxt::gram_checker&)>;

  // The findings of checking `utf8` on one worker, every supported kind on.
  static std::vector<Found> findings(const std::string& utf8, const checker_factory& make = nullptr,
                                     const front_setup& setup = nullptr) {
    lxt::slot_count = 1;
    lxt::gram_checker checker(lxt::loaded_languages.at(0));
    checker.settings.kind_switch.fill(lxt::kind_on);
    checker.apply_supported_kinds();
    if (setup) setup(checker);
    if (make) {
      auto own = make(checker.collection(0));
      own->status = stage_ready;
      own->SetUpSlovenian(checker.settings);
      checker.checkers[0] = std::move(own);
    }
    const std::u16string text = check_tool::from_utf8(utf8);
    const lxt::check_result r = check_tool::check_document(checker, text);
    std::vector<Found> out;
    for (const auto& e : r.errors) {
      Found f;
      f.kind = static_cast<int>(e.kind);
      const std::size_t begin = r.tokens.at(e.first_token).start;
      const std::size_t end = r.tokens.at(e.end_token - 1).end;
      f.span = check_tool::to_utf8(std::u16string_view(text).substr(begin, end - begin));
      f.at = begin;
      f.level = e.level;
      f.change = e.change_type;
      if (e.suggestion != 0) {
        const std::u16string_view s(r.suggestions.c_str() + e.suggestion);
        f.replacement = check_tool::to_utf8(s);
      }
      out.push_back(std::move(f));
    }
    return out;
  }

  // UTF-16 offset of occurrence n (from 1) of `part` in `utf8`.
  static std::size_t offset_of(const std::string& utf8, const std::string& part, int n) {
    const std::u16string text = check_tool::from_utf8(utf8);
    const std::u16string p = check_tool::from_utf8(part);
    std::size_t at = std::u16string::npos;
    for (int i = 0; i < n; ++i) at = text.find(p, at == std::u16string::npos ? 0 : at + 1);
    return at;
  }

 private:
  static inline std::unique_ptr<engine_test::started_engine> engine;
  std::size_t saved_slots = lxt::slot_count;
};

// A suite over the core data.
class CoreDataChecker : public DataChecker<&core_dir> {};
// A suite over the full data (skipped when the build names none).
class FullDataChecker : public DataChecker<&full_dir> {};

// A checker that, before the word pass of every segment, puts marks on the readings of the
// words it is told: a pending state, or a whole MSD (class letter included) in place of each
// reading's own, as the passes and the lexicon that are not built yet would.
class MarkingChecker : public PrPravopisnikSL {
 public:
  struct Mark {
    std::string word;  // entity text of the token
    int state = 0;     // 0: leave the state
    std::string msd;   // empty: leave the readings
    int reading = -1;  // only this reading (offset from the token's first); -1: all
    int span = 0;      // tokens the reading covers; 0: leave
  };
  MarkingChecker(PrZbirka0* c, std::vector<Mark> marks)
      : PrPravopisnikSL(c), marker_(std::move(marks)) {
    use(families_with<SegmentMarks>(families, &marker_));
  }

 protected:
  // Runs `list` from now on.
  void use(std::vector<const RuleFamily*> list) {
    list_ = std::move(list);
    families = list_;
  }

 private:
  // Puts the marks on before the segment marks.
  class Marker final : public RuleFamily {
   public:
    explicit Marker(std::vector<Mark> marks) : marks_(std::move(marks)) {}
    void CheckSegment(PassScope& pass) const override {
      using D = PrPodatkiBesedila;
      PrPravopisnik1& c = pass.checker;
      PrPodatkiBesedila& a = *pass.block.analysed;
      for (int t = c.firstToken; t < c.firstToken + c.tokenCount; ++t) {
        const std::string_view text(pass.block.text + a.token(D::token_start)[t],
                                    a.token(D::token_length)[t]);
        for (const Mark& m : marks_) {
          if (m.word != text) continue;
          const int first = a.token(D::token_first_reading)[t];
          for (int i = 0; i < a.token(D::token_reading_count)[t]; ++i) {
            if (m.reading >= 0 && m.reading != i) continue;
            if (m.state != 0) c.readingStates[first + i] = m.state;
            if (!m.msd.empty()) a.readings()[first + i].msd = c.collection->MsdCode(m.msd.c_str());
            if (m.span != 0) a.readings()[first + i].span = m.span;
          }
        }
      }
    }

   private:
    std::vector<Mark> marks_;
  };
  Marker marker_;
  std::vector<const RuleFamily*> list_;
};

inline checker_factory marking(std::vector<MarkingChecker::Mark> marks) {
  return [marks](PrZbirka0* c) { return std::make_unique<MarkingChecker>(c, marks); };
}

// A checker that sees none of the block's segments fully parsed, as when the analysis finds
// no parse: the road of unparsed segments is tested whatever the parser covers. The readings
// stay as the analysis left them.
template <class Checker>
class WithoutParses : public Checker {
 public:
  using Checker::Checker;
  PrStageResult Check(const char* text, PrPodatkiBesedila* analysed, PrNapakeBesedila* errors,
                      PrPodatkiBesedila* tagged, const char* ai_text, PrRezalnik* tokenizer,
                      PrOznacevalnik* tagger) override {
    using D = PrPodatkiBesedila;
    for (int g = 0; analysed != nullptr && g < analysed->sentence_count; ++g) {
      std::int32_t& offset = analysed->sentence(D::sentence_analysis)[static_cast<std::size_t>(g)];
      if (offset != 0 && analysed->String(offset)[0] == '*') offset = 0;
    }
    return Checker::Check(text, analysed, errors, tagged, ai_text, tokenizer, tagger);
  }
};

// The findings of `marks` (none: the plain checker) on segments left without a full parse.
inline checker_factory unparsed(std::vector<MarkingChecker::Mark> marks = {}) {
  return [marks](PrZbirka0* c) { return std::make_unique<WithoutParses<MarkingChecker>>(c, marks); };
}

// A row of an end-to-end table: checking `text` gives a finding of `kind` on occurrence
// `occurrence` of `span`, with the level, change type and replacement given (null: none).
// `marks` stand in for passes and lexicon marks that are not built yet.
struct Expected {
  const char* text;
  int kind;
  const char* span;
  int occurrence;
  int level;
  int change;
  const char* replacement;
  std::vector<MarkingChecker::Mark> marks = {};
};

// A row of a table of texts that must not give a kind.
struct Absent {
  const char* text;
  int kind;
  std::vector<MarkingChecker::Mark> marks = {};
};
inline std::ostream& operator<<(std::ostream& out, const Absent& e) { return out << e.text; }

inline std::ostream& operator<<(std::ostream& out, const Expected& e) { return out << e.text; }

// Checks one row against the findings.
inline void expect_finding(const Expected& row, const std::vector<Found>& found) {
  const std::size_t at = CoreDataChecker::offset_of(row.text, row.span, row.occurrence);
  ASSERT_NE(at, std::string::npos) << "\"" << row.span << "\" is not in the text";
  const Found* hit = nullptr;
  for (const Found& f : found) {
    if (f.kind == row.kind && f.span == row.span && f.at == at) hit = &f;
  }
  ASSERT_NE(hit, nullptr) << "no kind " << row.kind << " on \"" << row.span << "\"; found:\n"
                          << describe(found);
  EXPECT_EQ(hit->level, row.level) << *hit;
  EXPECT_EQ(hit->change, row.change) << *hit;
  if (row.replacement == nullptr) {
    EXPECT_FALSE(hit->replacement.has_value()) << *hit;
  } else {
    EXPECT_EQ(hit->replacement.value_or("(none)"), row.replacement) << *hit;
  }
}

inline std::vector<Found> findings_of(const Expected& row) {
  return CoreDataChecker::findings(row.text, row.marks.empty() ? nullptr : marking(row.marks));
}
inline std::vector<Found> findings_of(const Absent& row) {
  return CoreDataChecker::findings(row.text, row.marks.empty() ? nullptr : marking(row.marks));
}

inline bool has_kind(const std::vector<Found>& found, int kind) {
  for (const Found& f : found) {
    if (f.kind == kind) return true;
  }
  return false;
}

}  // namespace checker_test
