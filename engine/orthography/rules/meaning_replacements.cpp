#include "engine/orthography/rules/meaning_replacements.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/error_list.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/commas.hpp"
#include "engine/orthography/rules/frame_rebuild.hpp"
#include "engine/orthography/rules/phrase_inflection.hpp"
#include "engine/orthography/rules/segment_words.hpp"
#include "vantil/strings.hpp"

namespace {

using Kind = ErrorKind;

constexpr int candidate_capacity = 30;
constexpr std::uint32_t reflexive_or_object_flag = 4, polarity_flag = 2, passive_bit = 1u << 25;
constexpr std::uint32_t frame_se = 8, frame_si = 16;  // the verb needs "se" / "si"
constexpr std::uint32_t frame_active_only = 4096;     // rebuilt only in a passive clause

// The kind of a replacement that leaves the word and changes the sentence around it.
Kind usage_kind(Kind k) {
  switch (k) {
    case Kind::nadomestljiva_morda_odsvetovana_uporaba_besede:
      return Kind::nadomestljiva_morda_odsvetovana_uporaba_v_stavku;
    case Kind::nadomestljiva_morda_pogovorna_beseda: return Kind::nadomestljiva_morda_pogovorna_uporaba_v_stavku;
    case Kind::nadomestljiva_morda_starinska_beseda: return Kind::nadomestljiva_morda_starinska_uporaba_v_stavku;
    case Kind::nadomestljiva_morda_tujkasta_beseda: return Kind::nadomestljiva_morda_tujkasta_uporaba_v_stavku;
    case Kind::nadomestljiva_morda_ne_najboljsa_beseda:
      return Kind::nadomestljiva_morda_ne_najboljsa_uporaba_v_stavku;
    default: return k;
  }
}

// How much lower than a discouraged word the other kinds are reported.
int level_offset(Kind k) {
  switch (k) {
    case Kind::nadomestljiva_morda_odsvetovana_uporaba_besede: return 0;
    case Kind::nadomestljiva_morda_tujkasta_beseda: return -3;
    case Kind::nadomestljiva_morda_ne_najboljsa_beseda: return -4;
    default: return -1;
  }
}

// The root clause's letters of a full parse: voice (index 19, 't' passive) and polarity
// (index 20, 'n' negated); 0 without a parse.
struct ClauseLetters {
  char voice = 0, polarity = 0;
  explicit ClauseLetters(const char* parse) {
    if (parse == nullptr || std::strlen(parse) <= 20) return;
    voice = parse[19];
    polarity = parse[20];
  }
};

// The part of a parse before its '&' (the whole string when it has none).
std::string_view main_part(const char* parse) {
  if (parse == nullptr) return {};
  const std::string_view s(parse);
  return s.substr(0, s.find('&'));
}

// Whether candidate frame `cf` can stand where the word's frame `wf` stands in this clause.
bool compatible(const PrFrame& cf, const PrFrame& wf, const ClauseLetters& clause,
                const char* parse) {
  if ((cf.flags & passive_bit) != 0 && (wf.flags & reflexive_or_object_flag) != 0) return false;
  if ((cf.flags & reflexive_or_object_flag) != 0 && (wf.flags & passive_bit) != 0) return false;
  if ((cf.flags & polarity_flag) != (wf.flags & polarity_flag)) return false;
  if (clause.polarity == 'n' && (cf.flags & reflexive_or_object_flag) != 0) return false;
  if (clause.voice == 't' && (cf.flags & passive_bit) != 0) return false;
  if (parse == nullptr) return true;
  // Every required argument of the candidate needs its node in the clause.
  const std::string_view clause_text = main_part(parse);
  const int n = std::clamp(cf.slotCount, 0, static_cast<int>(PrFrame::kSlots));
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (cf.slotNumber[k] == 0 || (cf.slotFlags[k] & 1u) != 0) continue;
    const std::string node = {'(', static_cast<char>('0' + cf.slotNumber[k])};
    if (clause_text.find(node) == std::string_view::npos) return false;
  }
  return true;
}

// The index of the first candidate whose frame fits, -1 for none.
int choose(PrZbirka0& lex, std::span<const std::uint32_t> candidates, bool word_has_frame,
           const PrFrame& wf, const ClauseLetters& clause, const char* parse) {
  if (candidates.size() == 1 || !word_has_frame) return 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    PrFrame cf;
    if (lex.LemmaFrames(static_cast<std::int32_t>(candidates[i]), &cf) != 0 ||
        compatible(cf, wf, clause, parse))
      return static_cast<int>(i);
  }
  return -1;
}

// The lemma whose forms a candidate takes: a framed candidate names its base lemma (whose
// forms are generated directly, so that a missing form is missing, not the lemma).
std::int32_t base_lemma(PrZbirka0& lex, std::uint32_t candidate) {
  PrFrame f;
  const auto code = static_cast<std::int32_t>(candidate);
  return lex.LemmaFrames(code, &f) == 0 ? static_cast<std::int32_t>(f.lemmaCode) : code;
}

bool voiceless_start(std::string_view next) {
  return !next.empty() && IsVoiceless(std::string(next).c_str()) != 0;
}

// The finding a simple replacement makes: its text and the tokens it covers.
struct Replacement {
  std::string text;
  int first = 0;  // block-wide
  int count = 0;
  bool conjunction = false;  // the replacement is a conjunction (commas around it may change)
};

class Simple {
 public:
  Simple(const PassScope& pass, const SegmentWords& w, int t, int span, const std::string& msd)
      : pass_(pass), w_(w), lex_(*pass.checker.collection), t_(t), span_(span), own_(msd) {}

  // The replacement of the word by candidates from `from` on; empty text: none.
  Replacement Build(std::span<const std::uint32_t> candidates, std::size_t from,
                    bool extension) const {
    Replacement r{{}, t_, span_, false};
    std::string m = own_;
    const char pos = m[0];
    if (one_of(pos, "LPR")) m[1] = '-';
    if (pos == 'S') m[1] = m[2] = '-';
    if (pos == 'G') m[1] = m[14] = '-';
    m[18] = '-';
    std::string f;
    for (std::size_t i = from; i < candidates.size() && f.empty(); ++i) {
      const std::int32_t lemma = base_lemma(lex_, candidates[i]);
      f = form(lemma, m);
      if (f.empty() && pos == 'P') {
        std::string retry = m;
        retry[6] = '-';
        f = form(lemma, retry);
      }
      if (f.empty() && pos == 'S') {
        std::string retry = m;
        retry[3] = '-';
        f = form(lemma, retry);
        continue;  // a noun tries the next candidate
      }
      if (f.empty() && pos == 'V') {
        std::string retry = m;
        retry[5] = '-';
        f = form(lemma, retry);
        r.conjunction = !f.empty();
      } else if (pos == 'V' && m[5] == 'd') {
        r.conjunction = true;
      }
      if (f.empty() && pos == 'D') return Preposition(lemma, m);
      break;  // other words: the first candidate's result stands
    }
    if (f.empty()) return r;
    const std::string_view token = w_.text(t_);
    if (f.size() < token.size() || f != token.substr(0, f.size())) {
      if (extension && span_ == 1 && f.size() >= token.size() &&
          vantil::strnicmp_ascii(f.c_str(), token.data(), f.size()) == 0) {
        return Extended(f);
      }
      r.text = f;
    } else if (extension) {
      return Extended(f);
    } else if (span_ == 1) {
      return r;  // spelt as the text already
    } else {
      r.text = f;
    }
    if (r.text == "z" && voiceless_start(w_.text(t_ + span_))) r.text = "s";
    return r;
  }

 private:
  std::string form(std::int32_t lemma, const std::string& m, lxt::msd_code* code = nullptr) const {
    return FormOf(lex_, lemma, m.c_str(), code);
  }

  // The form followed by the next word, over both tokens.
  Replacement Extended(const std::string& f) const {
    Replacement r{f + " " + std::string(w_.text(t_ + 1)), t_, 2, false};
    return r;
  }

  // A preposition of another case: in a full parse its phrase comes along, re-inflected from
  // the old preposition's case into the new one's.
  Replacement Preposition(std::int32_t lemma, std::string m) const {
    Replacement r{{}, t_, span_, false};
    const char* parse = w_.full_parse(pass_.segment);
    if (parse == nullptr) return r;
    const char old_case = own_[3];
    m[3] = '-';
    const bool z = m[1] == 'z';
    if (z) m[1] = '-';
    lxt::msd_code code = 0;
    std::string f = form(lemma, m, &code);
    if (f.empty()) return r;
    const char new_case = lex_.MsdString(code)[3];
    if (f.ends_with(" z") && voiceless_start(w_.text(t_ + span_))) f.back() = 's';
    f += ' ';
    const std::string_view main = main_part(parse);
    std::array<char, 24> ref{};
    std::snprintf(ref.data(), ref.size(), "[%d]", t_);
    std::size_t at = main.find(ref.data());
    if (at == std::string_view::npos) {
      std::snprintf(ref.data(), ref.size(), "[%d,", t_);
      at = main.find(ref.data());
    }
    if (at == std::string_view::npos) return r;
    const std::size_t next = main.find('(', at);
    if (next == std::string_view::npos) return r;
    const char* node = parse + next;
    if (std::strncmp(node + 2, "ORI", 3) == 0) {
      r.text = f;
      r.count = 2 * span_;
      return r;
    }
    const int n = PhraseInflection(pass_.checker, pass_.block)
                      .InflectPhraseCase(f, node, old_case, new_case, {false, false, z});
    if (n == 0) return r;
    r.text = f;
    r.count = span_ + n;
    if (z) r.first = t_ - n;
    return r;
  }

  const PassScope& pass_;
  const SegmentWords& w_;
  PrZbirka0& lex_;
  int t_, span_;
  std::string own_;
};

// The reflexive word ("se", "si") a frame's flags ask for; 0 for none.
std::uint32_t reflexive(std::uint32_t flags) { return flags & (frame_se | frame_si); }

// The reflexive flags of the verb `form` of `lemma`: from the frame of its entry.
std::uint32_t reflexive_of(PrZbirka0& lex, std::int32_t lemma, const std::string& form) {
  std::array<PrReading, 40> readings;
  const int n = lex.LookupWord(form.c_str(), readings.data(), static_cast<int>(readings.size()),
                               0, 0);
  for (int i = 0; i < std::clamp(n, 0, static_cast<int>(readings.size())); ++i) {
    PrFrame f;
    const auto& r = readings[static_cast<std::size_t>(i)];
    if (lex.LemmaCode(r.entry) == lemma && lex.FormFrames(r.entry, &f) == 0)
      return reflexive(f.flags);
  }
  return 0;
}

// A reflexive verb replaced by one that is not: its "se" or "si" goes with it. The pronoun is
// looked for just before the verb (over at most three words of the clause) or right after it;
// the replacement then covers it, with the words between copied.
void drop_reflexive(const PassScope& pass, const SegmentWords& w, std::uint32_t own,
                    Replacement& r) {
  const char* word = own == frame_se ? "se" : "si";
  const int t = r.first;
  const int segment_first = pass.checker.firstToken;
  for (int s = t - 1; s >= std::max(segment_first, t - 4) && !w.symbol(s); --s) {
    if (w.text(s) != word) continue;
    std::vector<int> between;
    for (int k = s + 1; k < t; ++k) between.push_back(k);
    std::string text;
    if (!between.empty()) {
      PhraseInflection(pass.checker, pass.block).CopyPhraseText(text, between);
      text += ' ';
    }
    r.text = text + r.text;
    r.count += t - s;
    r.first = s;
    return;
  }
  const int after = t + r.count;
  if (after < segment_first + pass.checker.tokenCount && w.text(after) == word) ++r.count;
}

}  // namespace

void RecordRebuiltClause(const PassScope& pass, ErrorKind pending, RebuiltClause rebuilt,
                         const std::string& msd) {
  PrPravopisnik1& c = pass.checker;
  const Kind k = rebuilt.wordChanged ? pending : usage_kind(pending);
  const int level = 8 + (rebuilt.wordChanged ? level_offset(pending) : -1);
  if (rebuilt.text.empty()) {
    c.Record(pass.block, {k, level, rebuilt.first, rebuilt.count, ErrorChangeType::remove, nullptr});
    return;
  }
  if (rebuilt.count == 0) {
    c.Record(pass.block, {k, level, rebuilt.first, 1, ErrorChangeType::prepend, rebuilt.text.c_str()});
    return;
  }
  if (msd.size() > 18 && msd[18] == 'M') {
    const SegmentWords w(c, pass.block);
    rebuilt.text = std::string(w.text(rebuilt.first)) + "-" + rebuilt.text;
  }
  // Nothing to say when the clause already reads so.
  if (rebuilt.text.size() >= PhraseInflection::room ||
      c.WordIs(rebuilt.first - c.firstToken, rebuilt.text, pass.block.text,
               *pass.block.analysed, rebuilt.count))
    return;
  c.Record(pass.block, {k, level, rebuilt.first, rebuilt.count, ErrorChangeType::replace,
                        rebuilt.text.c_str()});
}

int MeaningReplacements::ReportWord(const PassScope& pass, const PendingWord& word) const {
  const std::optional<ReportedWord> pending = ReadReportedWord(pass, word);
  if (!pending || pending->w.inside_name(pending->token)) return 0;
  PrPravopisnik1& c = pass.checker;
  const SegmentWords& w = pending->w;
  PrZbirka0& lex = pending->lexicon;
  const int t = pending->token, span = pending->span;
  const PrReading& reading = pending->reading;
  const Kind kind = pending->kind;
  const std::string& msd = pending->msd;
  const int offset = level_offset(kind);
  const auto unreplaced = [&] {
    if (kind != Kind::nadomestljiva_morda_tujkasta_beseda)
      c.Record(pass.block, {kind, 5 + offset, t, span, ErrorChangeType::none, nullptr});
    return 0;
  };

  // The meaning, or the one it redirects to, and its replacement words.
  std::uint32_t meaning = reading.codes[0];
  std::uint32_t flags = 0, redirect = 0;
  lex.LexemeInfo(meaning, nullptr, nullptr, nullptr, &flags, &redirect, nullptr);
  if (redirect != 0) meaning = redirect;
  if ((meaning & 0xFFFFFFu) == 0 || (flags & 2u) != 0) return unreplaced();
  std::array<std::uint32_t, candidate_capacity> codes{};
  const int n = std::clamp(lex.LexemeCodes(meaning, codes.data(), candidate_capacity), 0,
                           candidate_capacity);
  if (n == 0) return unreplaced();
  const std::span<const std::uint32_t> candidates(codes.data(), static_cast<std::size_t>(n));

  const char* parse = w.full_parse(pass.segment);
  PrFrame wf;
  const bool word_has_frame = lex.FormFrames(reading.entry, &wf) == 0;
  const ClauseLetters letters(parse);
  const int chosen = choose(lex, candidates, word_has_frame, wf, letters, parse);
  if (chosen < 0) return unreplaced();
  // A framed candidate uses the forms of its base lemma.
  const auto candidate = static_cast<std::int32_t>(candidates[static_cast<std::size_t>(chosen)]);
  PrFrame cf;
  const bool candidate_has_frame = lex.LemmaFrames(candidate, &cf) == 0;
  const std::int32_t candidate_lemma = base_lemma(lex, candidates[static_cast<std::size_t>(chosen)]);
  const std::int32_t own_lemma = lex.LemmaCode(reading.entry);

  if (parse != nullptr && word_has_frame && candidate_has_frame &&
      ((cf.flags & frame_active_only) == 0 || letters.voice == 't')) {
    RebuiltClause rebuilt;
    const auto outcome = FrameRebuild(pass, w, parse, {t, span, msd, own_lemma})
                             .Build(wf, cf, candidate_lemma, rebuilt);
    if (outcome == FrameRebuild::Outcome::unchanged) return 0;
    if (outcome == FrameRebuild::Outcome::none) return unreplaced();
    if (outcome == FrameRebuild::Outcome::rebuilt) {
      RecordRebuiltClause(pass, kind, rebuilt, msd);
      return 0;
    }
  }
  if (candidate_lemma == own_lemma) return unreplaced();

  const char* name = lex.MeaningName(meaning);
  const bool extension = name != nullptr && std::strncmp(name, "##", 2) == 0 && name[2] == 'p';
  Replacement r = Simple(pass, w, t, span, msd)
                      .Build(candidates, static_cast<std::size_t>(chosen), extension);
  if (r.text.empty()) return unreplaced();
  if (msd[0] == 'G' && word_has_frame && reflexive(wf.flags) != 0 && r.first == t &&
      r.count == span) {
    const std::uint32_t theirs =
        candidate_has_frame ? reflexive(cf.flags) : reflexive_of(lex, candidate_lemma, r.text);
    if (theirs != reflexive(wf.flags))
      drop_reflexive(pass, w, reflexive(wf.flags), r);
  }
  if (msd[0] == 'G' && candidate_has_frame && reflexive(cf.flags) != 0 && r.first == t &&
      r.count == span && (!word_has_frame || reflexive(wf.flags) == 0)) {
    // A verb replaced by a reflexive one brings its "se"/"si": after a verb that opens the
    // clause, else before it ("Izgleda, da ..." -> "Zdi se, da ...", "On se zdi ...").
    const char* own_word = reflexive(cf.flags) == frame_se ? "se" : "si";
    const bool there = (w.exists(t + span) && w.text(t + span) == own_word) || (t > c.firstToken && w.text(t - 1) == own_word);
    if (!there) {
      r.text = t == c.firstToken ? r.text + " " + own_word : std::string(own_word) + " " + r.text;
    }
  }
  if (r.conjunction && kind == Kind::nadomestljiva_morda_odsvetovana_uporaba_besede) {
    // A conjunction unit takes no comma inside; a comma finding there says it all. The comma
    // may have cut the segment inside the unit ("Namesto, da"): the unit's own span counts.
    const int before = pass.block.errors->error_count();
    CommaFindings::ReportConjunctionCommas(pass, r.first - c.firstToken,
                                           std::max(r.count, static_cast<int>(reading.span)));
    for (int i = before; i < pass.block.errors->error_count(); ++i) {
      if (pass.block.errors->at(i).kind == KindNumber(Kind::najbrz_odvecna_vejica_v_sestavljenem_vezniku)) return 0;
    }
  }
  if (msd[18] == 'M') r.text = std::string(w.text(t)) + "-" + r.text;
  if (r.text.size() >= PhraseInflection::room) return unreplaced();
  if (c.WordIs(r.first - c.firstToken, r.text, pass.block.text, w.data(), r.count)) return 0;
  c.Record(pass.block,
           {kind, 8 + offset, r.first, r.count, ErrorChangeType::replace, r.text.c_str()});
  return 0;
}
