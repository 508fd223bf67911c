// Reading an editor's HTML document and walking it to checkable text; rates are in bytes of
// the UTF-16 source.
#include <benchmark/benchmark.h>

#include <string>

#include "vantil/html/document.hpp"
#include "vantil/html/parser.hpp"

namespace {

// Built on the first call and kept, so both load benchmarks read the same text.
const std::u16string& editor_html() {
  static const std::u16string text = [] {
    const std::u16string head =
        u"<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        u"charset=utf-8\">"
        u"<title>Poro\u010dilo</title><style>p{margin:0} .s{background:url('bg.png')}</style>"
        u"<script>var a = 1 < 2 && '</p>';</script></head><body>";
    // The list items and table cells are left without end tags, and the text mixes entities,
    // attributes and inline tags.
    const std::u16string paragraph =
        u"<p class=\"s\">&quot;Na\u0161a \u010cebelica&quot; je <b>\u017ee zjutraj</b> odletela "
        u"<a href=\"https://example.com/polje?x=1&amp;y=2\" title=\"Polje\">\u010dez polje</a>, "
        u"je rekla babica &ndash; in res,<br> \u0161e preden je sonce posijalo na \u017eitna "
        u"polja, "
        u"<img src=\"cebela.png\" alt=\"\u010cebela na cvetu\"> je bilo sli\u0161ati "
        u"bren\u010danje."
        u"<ul><li>Ko\u010dija<li>\u0160est konj</ul><table><tbody><tr><td>25 &euro;<td>20 "
        u"%</table>\n";
    // The limit is in units: whole paragraphs are added until there are at least 102,400, about
    // 200 KiB of UTF-16.
    std::u16string t = head;
    while (t.size() < (100u << 10)) t += paragraph;
    return t + u"</body></html>";
  }();
  return text;
}

void BM_HtmlLoad(benchmark::State& state) {
  const std::u16string& text = editor_html();
  // One document takes every load, so its construction and destruction stay out of the time,
  // unlike in BM_HtmlLoadAndWalk.
  vantil::html::document doc;
  for (auto _ : state) {
    doc.load(text.data(), text.size());
    benchmark::DoNotOptimize(doc.sequences.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_HtmlLoad);

void BM_HtmlLoadAndWalk(benchmark::State& state) {
  const std::u16string& text = editor_html();
  for (auto _ : state) {
    vantil::html::document doc;
    doc.load(text.data(), text.size());
    // The walker works on the loaded document, so it is made after the load; declared later, it is
    // also destroyed first.
    vantil::html::parser walker(doc);
    benchmark::DoNotOptimize(walker.parse());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_HtmlLoadAndWalk);

// Hostile texts that a scan started again at every position would read in quadratic time:
// the time per byte must stay flat as the size grows (the complexity fit reports it).
std::u16string repeated(const std::u16string& prefix, const std::u16string& unit, std::size_t bytes,
                        const std::u16string& suffix) {
  std::u16string t = prefix;
  while (t.size() * sizeof(char16_t) < bytes) t += unit;
  return t + suffix;
}

void hostile(benchmark::State& state, const std::u16string& prefix, const std::u16string& unit,
             const std::u16string& suffix) {
  const std::u16string text =
      repeated(prefix, unit, static_cast<std::size_t>(state.range(0)), suffix);
  for (auto _ : state) {
    vantil::html::document doc;
    doc.load(text.data(), text.size());
    vantil::html::parser walker(doc);
    benchmark::DoNotOptimize(walker.parse());
  }
  // N is the real length in units, not the requested bytes, so the fit follows the text actually
  // read.
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

void BM_HtmlStyleUnclosedComments(benchmark::State& state) {
  hostile(state, u"<style>", u"/* ", u"</style>");
}
// Runs four sizes, 16 KiB, 64 KiB, 256 KiB and 1 MiB, for the fit.
BENCHMARK(BM_HtmlStyleUnclosedComments)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity();

// No ")" occurs in the text, so no "url(" is ever closed.
void BM_HtmlStyleUnclosedStringsAndUrls(benchmark::State& state) {
  hostile(state, u"<style>", u"' \" url( url(' ", u"</style>");
}
BENCHMARK(BM_HtmlStyleUnclosedStringsAndUrls)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Complexity();

// The only ">" of each unit stands inside quotes, so none of them ends a tag.
void BM_HtmlTagsWithQuotedCloses(benchmark::State& state) { hostile(state, u"", u"<a b='>'", u""); }
BENCHMARK(BM_HtmlTagsWithQuotedCloses)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity();

}  // namespace
