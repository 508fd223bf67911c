/*
 * Opens a compiled collection from a byte image and runs the tokenizer and the tagger over a whole
 * text. A loaded_collection owns the image, settings, MSD table and preload cache that its
 * collection is given by pointer. TagBlocks turns UTF-8 into UTF-16, cuts it into blocks, converts
 * each to entity text, tags it and passes it to a callback. TagText uses that callback to copy
 * tokens and readings out as UTF-8, and WriteListing prints them. One block object is reused, so
 * its data must be copied during the callback.
 */
#include "tools/tag/tag_listing.hpp"

#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "engine/frame/block_data.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/pipeline/chunking.hpp"
#include "engine/lexicon/tagger/tagger.hpp"
#include "engine/tokenizer/tokenizer.hpp"
#include "vantil/charset.hpp"
#include "vantil/sgml.hpp"
#include "vantil/stream/memory_file.hpp"

namespace tag_tool {

namespace {

// The file is opened at its end so that tellg gives the size for a single allocation; a read that
// comes up short throws instead of returning a partly filled image.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("cannot read " + path);
  }
  return bytes;
}

}  // namespace

std::string ReadText(const std::string& path) {
  if (path == "-") return {std::istreambuf_iterator<char>(std::cin), {}};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Readable(std::string_view entity_text) {
  // One encoder per thread is kept between calls. Entity text goes through UTF-16 on its way to
  // UTF-8, so "&scaron;ola" comes out as "šola".
  static thread_local vantil::charset_encoder<char16_t, char> to_utf8(vantil::charset_id::utf8);
  const std::u16string units = vantil::sgml_to_utf16(entity_text.data(), entity_text.size());
  return to_utf8.convert(units.data(), units.size());
}

loaded_collection::loaded_collection(const std::string& path) : image_(ReadFile(path)) { Open(); }

loaded_collection::loaded_collection(std::vector<std::uint8_t> image) : image_(std::move(image)) {
  Open();
}

// Members are destroyed in reverse order of declaration, so collection_, declared last, goes
// before the cache, MSD table, settings and image it was given pointers to. Keep that order in the
// class.
loaded_collection::~loaded_collection() = default;

void loaded_collection::Open() {
  settings_ = std::make_unique<lxt::engine_settings>();
  settings_->option_bits = lxt::front_option_bits;
  settings_->front_option = 1;
  msds_ = std::make_unique<lxt::msd_table>();
  vantil::stream::memory_file file(image_.data(), image_.size());
  if (lxt::collection::LoadMsdSection(file, *msds_) != 0) {
    throw std::runtime_error("not a collection file (no MSD table)");
  }
  PrEndingEntry* endings = lxt::collection::DefaultEndingTable();
  collection_ = std::make_unique<PrZbirka2SLSL>(settings_.get(), image_.data(), image_.size(),
                                                endings, lxt::collection::DefaultFusedFormTable());
  if (collection_->state() != 0) {
    throw std::runtime_error("not a collection file (state " +
                             std::to_string(collection_->state()) + ")");
  }
  collection_->AttachMsdTable(msds_.get());
  collection_->PrepareEndingTable(endings);
  collection_->ResolveEndingMsds();
  cache_ = std::make_unique<PrPreloadCache>();
  // The cache is attached only when preloading returns 0; otherwise opening still succeeds,
  // without it.
  if (collection_->PreloadWords(cache_.get()) == 0) collection_->AttachPreloadCache(cache_.get());
}

void TagBlocks(PrZbirka0& collection, std::string_view utf8,
               const std::function<void(const char* text, PrPodatkiBesedila& data)>& visit) {
  vantil::charset_encoder<char, char16_t> to_utf16(vantil::charset_id::utf8);
  const std::u16string text = to_utf16.convert(utf8.data(), utf8.size());
  PrRezalnikSL tokenizer(&collection);
  PrOznacevalnikSL tagger(&collection);
  if (tokenizer.GetStatus() != 0 || tagger.GetStatus() != 0) {
    throw std::runtime_error("the tokenizer or the tagger could not be set up");
  }
  lxt::chunk_text source;
  source.text = text.c_str();
  source.end = text.size();
  lxt::block_data block;
  PrPodatkiBesedila& data = block.tagged;
  for (std::uint64_t start = 0; start < text.size();) {
    const std::uint64_t end = lxt::find_chunk_end(source, start, 0, std::locale::classic());
    block.reset();
    lxt::to_entity_text(block, text.c_str(), start, end, nullptr, 0, false);
    // Guarantees progress: a chunk from 7 to 12 continues at 12, but an empty one at 7 continues
    // at 8, where the loop would otherwise never end.
    start = end > start ? end : start + 1;
    const char* block_text = block.text.c_str();
    // The tokenizer fills data before the tagger works on it, and a failed tokenizing skips the
    // tagger. One failing block ends the whole run, though earlier blocks have already been
    // visited.
    if (tokenizer.Tokenize(&data, block_text, -1, -1, 0, nullptr) != 0 ||
        tagger.Tag(&data, block_text, nullptr, 0, 0) != 0) {
      throw std::runtime_error("a block could not be tagged");
    }
    visit(block_text, data);
  }
}

std::vector<tagged_token> TagText(PrZbirka0& collection, std::string_view utf8) {
  using D = PrPodatkiBesedila;
  std::vector<tagged_token> tokens;
  char entry[1024];
  TagBlocks(collection, utf8, [&](const char* block_text, const PrPodatkiBesedila& data) {
    for (int t = 0; t < data.token_count; ++t) {
      // Start and length count bytes of the entity text, not letters of the original:
      // "&scaron;ola" has length 11.
      const std::string_view token(block_text + data.token(D::token_start)[t],
                                   static_cast<std::size_t>(data.token(D::token_length)[t]));
      tagged_token& out = tokens.emplace_back();
      out.number = t;
      out.text = Readable(token);
      out.kind = data.token(D::token_kind)[t];
      out.type = data.token(D::token_type)[t];
      const int first = data.token(D::token_first_reading)[t];
      // The readings of a block lie in one array, and a token holds its first index and a count:
      // first 4 with count 3 gives readings 4, 5 and 6.
      for (int i = first; i < first + data.token(D::token_reading_count)[t]; ++i) {
        const PrReading& r = data.readings()[static_cast<std::size_t>(i)];
        collection.EntryText(r.entry, entry, sizeof entry, token.data(),
                             static_cast<int>(token.size()));
        out.readings.push_back({Readable(entry), collection.MsdString(r.msd), r.span});
      }
    }
  });
  return tokens;
}

long WriteListing(PrZbirka0& collection, std::string_view utf8, std::ostream& out) {
  // The whole text is tagged before anything is written, so a tagging error leaves the stream
  // untouched.
  const std::vector<tagged_token> tokens = TagText(collection, utf8);
  for (const tagged_token& t : tokens) {
    out << t.number << '\t' << t.text << "\tkind " << t.kind << "\ttype " << t.type << '\n';
    for (const auto& r : t.readings) {
      out << '\t' << r.entry << '\t' << r.msd << '\t' << r.span << '\t' << r.msd[lxt::msd_marker]
          << '\n';
    }
  }
  return static_cast<long>(tokens.size());
}

}  // namespace tag_tool
