// Opening a collection file or image, bounded record reads, the header and section 8, the
// trigram filter, and the writer of the header, the MSD table and the compiled dictionary.
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_cursor.hpp"
#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"
#include "vantil/stream/cache.hpp"
#include "vantil/stream/file.hpp"
#include "vantil/stream/memory_file.hpp"
#include "vantil/stream/pages.hpp"

namespace fmt = lxt::collection;
using vantil::stream::seek_t;
using vantil::stream::state_t;

namespace {

constexpr std::size_t kBlockSize = 4096;

// Open modes: the collection read-only with a shared lock; the writer's modes.
constexpr unsigned kReadMode = 0x4181;
constexpr unsigned kAppendMode = 0x783;
constexpr unsigned kCreateMode = 0xa3;

// The folder is put in front as it stands, so it must end with a separator; without settings or
// folder the bare name is used. Languages with code SL give "PRSLSL.MPZ", or "PRSLSL1.MPZ" with
// beside set. Both language numbers must be valid indices into kLanguageCodes.
std::string CollectionName(const lxt::engine_settings* settings, int language1, int language2,
                           bool beside) {
  std::string name = settings && settings->collection_folder ? settings->collection_folder : "";
  name += "PR";
  name += fmt::kLanguageCodes[static_cast<std::size_t>(language1)];
  name += fmt::kLanguageCodes[static_cast<std::size_t>(language2)];
  if (beside) name += "1";
  return name + ".MPZ";
}

// A failed read is not reported here; callers have to look at the state of f, which they do once
// after a group of reads.
std::uint32_t ReadU32(vantil::stream::basic_file& f) {
  std::uint32_t v = 0;
  f.read_data(v);
  return v;
}

// Storing byte by byte fixes the order in the file as little-endian, whatever the host uses.
void WriteU32(vantil::stream::basic_file& f, std::uint32_t v) {
  std::uint8_t b[4];
  fmt::StoreU32(b, v);
  f.write(b, 4);
}

// Reads the magic and format number at their offsets; 0 when both are right.
int CheckSignature(vantil::stream::basic_file& f) {
  // The format number directly follows the magic (128 + 4 = 132), so one seek serves both reads.
  f.seek(fmt::kMagicOffset, seek_t::beg);
  if (ReadU32(f) != fmt::kMagic) return -3;
  if (ReadU32(f) != fmt::kFormatNumber) return -4;
  return 0;
}

}  // namespace

namespace lxt::collection {

// Reads section 0: a 32-bit length, then that many scrambled bytes. The table is not touched until
// the final load, so a refusal before that leaves it as it was.
int LoadMsdSection(vantil::stream::basic_file& file, lxt::msd_table& table) {
  if (const int r = CheckSignature(file); r != 0) return r;
  file.seek(kSectionTableOffset, seek_t::beg);
  const std::uint32_t at = ReadU32(file);
  if (file.state() != state_t::ok || at == 0) return -7;
  file.seek(at, seek_t::beg);
  const std::uint32_t length = ReadU32(file);
  // A section longer than the table's capacity would not fit; refuse it rather than cut it.
  if (file.state() != state_t::ok || length == 0 || length > kMsdTableCapacity) return -7;
  std::vector<char> bytes(length);
  if (file.read_array(bytes.data(), 1, length) != length || file.state() != state_t::ok) return -7;
  // SaveMsdTable scrambles with the same call and key stream; applying it a second time restores
  // the text. The two places must change together.
  ApplyKeyStream(kKeyStream0, bytes.data(), bytes.size());
  return table.load(bytes) ? 0 : -7;
}

}  // namespace lxt::collection

// An image takes precedence over the file. It is used in place and not copied, so the caller must
// keep it alive as long as this object.
PrZbirka2::PrZbirka2(const lxt::engine_settings* settings, const void* image,
                     std::uint64_t image_size, PrEndingEntry* ending_table,
                     const PrFusedFormEntry* fused_table)
    : PrZbirka0(settings, ending_table), fused_table_(fused_table) {
  state_ = -1;
  if (image != nullptr && image_size != 0) {
    stream_ = std::make_unique<vantil::stream::memory_file>(const_cast<void*>(image), image_size);
    image_ = static_cast<const std::uint8_t*>(image);
  } else {
    auto file = std::make_unique<vantil::stream::file>();
    if (file->open(CollectionName(settings, language1_, language2_, false), kReadMode) !=
        state_t::ok) {
      state_ = -2;
      return;
    }
    stream_ = std::move(file);
  }
  state_ = Open();
  // After a failed Open the object keeps its state code but has no stream and no image to read
  // from.
  if (state_ != 0) {
    stream_->close();
    stream_.reset();
    image_ = nullptr;
  } else if (image_ == nullptr) {
    // The cache has to wait for Open, which determines size_. An image needs none.
    pages_ = std::make_unique<vantil::stream::page_cache>(*stream_, size_);
  }
}

// The header fields are read in sequence from offset 124: date, magic, format, flags and the two
// languages, ending at 148 where the section table begins. Results are -3 for the magic, -4 for
// format or languages, -2 for an unknown size and -7 for a cut table or a missing required
// section.
int PrZbirka2::Open() {
  auto& f = *stream_;
  f.seek(fmt::kDateOffset, seek_t::beg);
  date_ = ReadU32(f);
  if (ReadU32(f) != fmt::kMagic) return -3;
  if (ReadU32(f) != fmt::kFormatNumber) return -4;
  flags_ = ReadU32(f);
  const std::uint32_t language1 = ReadU32(f);
  const std::uint32_t language2 = ReadU32(f);
  if (language1 != 0 || language2 != 0) return -4;

  // A short table ends at index 9, so the offset of the trigram filter, index 10, is not read from
  // it.
  const std::size_t entries =
      (flags_ & fmt::kFlagLongSectionTable) ? fmt::kSectionCount : fmt::kShortSectionCount;
  f.seek(fmt::kSectionTableOffset, seek_t::beg);
  for (std::size_t i = 0; i < entries; ++i) sections_[i] = ReadU32(f);
  if (f.state() != state_t::ok) return -7;

  size_ = f.size();
  if (size_ == vantil::stream::npos) return -2;
  // These six sections are required; fixed codes and the trigram filter, handled below, may be
  // absent.
  for (std::size_t s : {fmt::kSectionMsdTable, fmt::kSectionWordTree, fmt::kSectionLemmas,
                        fmt::kSectionEntries, fmt::kSectionLexemes, fmt::kSectionLemmaIndex}) {
    // A section that starts beyond the end is as absent as one that is not listed.
    if (sections_[s] == 0 || sections_[s] >= size_) return -7;
  }

  if (const std::uint32_t at = sections_[fmt::kSectionFixedCodes]; at != 0) {
    f.seek(at, seek_t::beg);
    // The clamp protects fixed_codes_: a stored count of 250 still reads 99 codes.
    const std::uint32_t count = std::min<std::uint32_t>(ReadU32(f), fmt::kFixedCodeCount);
    for (std::uint32_t i = 0; i < count; ++i) {
      fixed_codes_[i] = static_cast<std::int32_t>(ReadU32(f));
    }
  }

  // A filter that does not fit in the collection is left out: every word then passes it.
  if (const std::uint64_t at = sections_[fmt::kSectionTrigrams];
      at != 0 && at <= size_ && size_ - at >= fmt::kTrigramBytes) {
    // With an image the filter points straight into it; with a file it is copied once, so that
    // MayBeWord needs no file access per letter.
    if (image_ != nullptr) {
      trigrams_ = image_ + at;
    } else {
      trigram_buffer_.resize(fmt::kTrigramBytes);
      f.seek(at, seek_t::beg);
      if (f.read_array(trigram_buffer_.data(), 1, fmt::kTrigramBytes) == fmt::kTrigramBytes &&
          f.state() == state_t::ok) {
        trigrams_ = trigram_buffer_.data();
      } else {
        // trigrams_ stays null here, which lets every word pass.
        trigram_buffer_.clear();
      }
    }
  }
  return 0;
}

PrZbirka2::~PrZbirka2() {
  if (stream_) stream_->close();
}

// Returns the file offset of a record, or 0 for none; 0 is free for this because the header lies
// there. The sum is done in 64 bits and cannot wrap. Only the first byte is checked against the
// file size, not the end of the section or record.
std::uint64_t PrZbirka2::RecordAt(std::size_t section, std::uint64_t code) const {
  const std::uint64_t start = sections_[section];
  if (start == 0 || start + code >= size_) return 0;
  return start + code;
}

// Works for file-backed collections; with an image there is no page cache and the result is false.
bool PrZbirka2::ReadAt(std::uint64_t offset, void* out, std::size_t length) {
  return pages_ && pages_->read_at(offset, out, length);
}

std::uint32_t PrZbirka2::CollectionDate() { return date_; }

// The first byte of an entry packs class in bits 0 to 2, subclass in bits 3 and 4, and the frame,
// units and extra flags in bits 5 to 7. For example 0x2d gives class 5, subclass 1 and a frame.
int PrZbirka2::EntryClass(std::int32_t code) {
  if (code < 0) return 0;
  cursor c(*this, RecordAt(fmt::kSectionEntries, static_cast<std::uint32_t>(code)));
  return c.u8() & 0x07;
}

int PrZbirka2::EntrySubclass(std::int32_t code) {
  if (code < 0) return 0;
  cursor c(*this, RecordAt(fmt::kSectionEntries, static_cast<std::uint32_t>(code)));
  return (c.u8() >> 3) & 0x03;
}

// Returns the extra byte and stores its 32-bit value. For a negative code, an entry without the
// flag or a failed read it returns 0 and leaves *value alone.
int PrZbirka2::EntryExtra(std::int32_t code, std::uint32_t* value) {
  if (code < 0) return 0;
  cursor c(*this, RecordAt(fmt::kSectionEntries, static_cast<std::uint32_t>(code)));
  if ((c.u8() & fmt::kEntryExtra) == 0) return 0;
  c.skip(1);
  const std::uint8_t byte = c.u8();
  const std::uint32_t v = c.u32();
  // One check covers all the reads above, before anything reaches the caller.
  if (!c.ok()) return 0;
  if (value) *value = v;
  return byte;
}

// Slides a window of three letter classes over the word; each filter word holds one bit per class
// that may follow them. For "miz" the last window is (13, 9, 26), word 13626, and its bit 31 says
// whether a word may end there. A 1 means possible, not found: classes are shared, as by "m" and
// "-".
int PrZbirka2::MayBeWord(const char* word) {
  if (trigrams_ == nullptr || word == nullptr) return 1;
  unsigned a = fmt::kTrigramStart, b = fmt::kTrigramStart, c = fmt::kTrigramStart;
  auto filter = [&](unsigned x, unsigned y, unsigned z) {
    return fmt::LoadU32(trigrams_ + 4 * fmt::TrigramWordIndex(x, y, z));
  };
  for (const char* p = word; *p; ++p) {
    // Modulo 32 folds ASCII case, since "M" (77) and "m" (109) both give 13. The unsigned cast
    // keeps bytes above 127 from giving a negative class and a wild index.
    const unsigned d = static_cast<unsigned char>(*p) % 32;
    if ((filter(a, b, c) & (1u << d)) == 0) return 0;
    a = b;
    b = c;
    c = d;
  }
  return (filter(a, b, c) >> fmt::kTrigramEnd) & 1;
}

int PrZbirka0::SaveMsdTable(int mode) {
  // Only mode 2 touches the collection in use, and only by appending to it. Modes 0 and 1
  // write a new file beside it: truncating the live file would pull it from under every
  // reader that has it open.
  const std::string name = CollectionName(settings_, language1_, language2_, mode != 2);
  vantil::stream::cached_file f(kBlockSize);
  // Section 1 goes at the end; its offset (0 when nothing was written) into the table.
  auto append_dictionary = [&] {
    // The section is written before its offset goes into slot 1, four bytes into the table. A
    // dictionary already in the file is not removed; its slot is merely redirected.
    f.seek(0, seek_t::end);
    const std::uint32_t at = WriteDictionarySection(f);
    f.seek(fmt::kSectionTableOffset + 4, seek_t::beg);
    WriteU32(f, at);
  };
  if (mode == 2) {
    if (f.open(name, kAppendMode) != state_t::ok) return -10;
    append_dictionary();
    f.flush();
    return 0;
  }
  if (f.open(name, kCreateMode) != state_t::ok) return -9;
  // 124 zero bytes and six 32-bit fields reach 148, where the section table starts; its 20 slots
  // put the MSD section at 228.
  const std::vector<std::uint8_t> zeros(fmt::kDateOffset, 0);
  f.write(zeros.data(), zeros.size());
  WriteU32(f, static_cast<std::uint32_t>(TodayJulianDay()));
  WriteU32(f, fmt::kMagic);
  WriteU32(f, fmt::kFormatNumber);
  WriteU32(f, 0);
  WriteU32(f, static_cast<std::uint32_t>(language1_));
  WriteU32(f, static_cast<std::uint32_t>(language2_));
  for (std::size_t i = 0; i < fmt::kSectionCount; ++i) WriteU32(f, 0);
  const std::uint64_t msd_at = f.seek(0, seek_t::end);
  std::vector<char> table = msd_table_->serialise();
  WriteU32(f, static_cast<std::uint32_t>(table.size()));
  // The length above stays readable, since LoadMsdSection needs it before it can unscramble.
  // serialise() fills a separate vector, so the table in use is not scrambled.
  fmt::ApplyKeyStream(fmt::kKeyStream0, table.data(), table.size());
  f.write(table.data(), table.size());
  f.seek(fmt::kSectionTableOffset, seek_t::beg);
  WriteU32(f, static_cast<std::uint32_t>(msd_at));
  if (mode != 1) append_dictionary();
  f.flush();
  return 0;
}
