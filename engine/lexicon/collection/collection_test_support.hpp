// Small collections for the collection tests: written by the collection writer and opened
// over their image with an MSD table of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "tools/collection_writer/collection_writer.hpp"
#include "vantil/stream/memory_file.hpp"

namespace collection_test {

namespace cw = collection_writer;

struct opened {
  std::vector<std::uint8_t> image;
  lxt::engine_settings settings;
  lxt::msd_table msds;
  std::unique_ptr<PrZbirka2SLSL> collection;

  PrZbirka2SLSL* operator->() { return collection.get(); }
};

// Owner of an opened collection; "->" reaches the collection, "*" the rest.
class opened_ptr {
 public:
  explicit opened_ptr(std::unique_ptr<opened> p) : p_(std::move(p)) {}
  PrZbirka2SLSL* operator->() const { return p_->collection.get(); }
  opened& operator*() const { return *p_; }

 private:
  std::unique_ptr<opened> p_;
};

// Opens an image like the engine does: over the image, with the MSD table of section 0
// attached and the ending MSDs resolved. The MSD table stays empty when section 0 is bad.
inline opened_ptr OpenImage(std::vector<std::uint8_t> image, PrEndingEntry* endings = nullptr,
                            const PrFusedFormEntry* fused = nullptr) {
  auto o = std::make_unique<opened>();
  o->image = std::move(image);
  o->settings.option_bits = lxt::front_option_bits;
  vantil::stream::memory_file file(o->image.data(), o->image.size());
  lxt::collection::LoadMsdSection(file, o->msds);
  o->collection = std::make_unique<PrZbirka2SLSL>(&o->settings, o->image.data(), o->image.size(),
                                                  endings, fused);
  o->collection->AttachMsdTable(&o->msds);
  o->collection->ResolveEndingMsds();
  return opened_ptr(std::move(o));
}

inline opened_ptr Open(const cw::collection& description, PrEndingEntry* endings = nullptr,
                       const PrFusedFormEntry* fused = nullptr) {
  return OpenImage(cw::build(description), endings, fused);
}

// An MSD string without its trailing "-".
inline std::string Trimmed(const char* msd) {
  std::string s(msd);
  while (!s.empty() && s.back() == '-') s.pop_back();
  return s;
}

// A reading as "entry text/MSD".
inline std::string Describe(opened& c, const PrReading& r) {
  char text[256];
  c->EntryText(r.entry, text, sizeof text, nullptr, 0);
  return std::string(text) + "/" + Trimmed(c->MsdString(r.msd));
}

// Readings of a lookup, in order.
inline std::vector<std::string> Readings(opened& c, const char* word, int capacity = 100) {
  std::vector<PrReading> found(static_cast<std::size_t>(capacity));
  const int n = c->LookupWord(word, found.data(), capacity, 0, 0);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(Describe(c, found[static_cast<std::size_t>(i)]));
  return out;
}

// Shorthands for descriptions.
inline cw::reading Reading(std::size_t entry, std::string msd,
                           std::vector<std::uint32_t> codes = {}) {
  cw::reading r;
  r.entry = cw::code::entry(entry);
  r.msd = std::move(msd);
  for (auto c : codes) r.codes.push_back(cw::code::number(c));
  return r;
}

inline cw::entry Entry(std::string text, std::size_t lemma) {
  cw::entry e;
  e.text = std::move(text);
  e.lemma = cw::code::lemma(lemma);
  return e;
}

inline cw::lemma Inflected(std::string text, std::vector<cw::form_group> forms, char index = 0) {
  cw::lemma l;
  l.kind = 0;
  l.text = std::move(text);
  l.forms = std::move(forms);
  l.index_letter = index;
  return l;
}

}  // namespace collection_test
