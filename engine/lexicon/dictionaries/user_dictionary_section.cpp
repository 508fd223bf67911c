// The read-only user dictionary as section 1 of the collection file: the scrambled pool,
// then every table as counts and runs of little-endian 32-bit values.
#include <cstring>
#include <new>

#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "vantil/stream/basic.hpp"

namespace fmt = lxt::collection;

namespace {

// Builds the section in memory in one pass, so the stream receives it with a single write at the
// end of Save. Most tables go out as a count followed by one run per field, not record by record.
// ReadSection takes the same fields back in the same order through section_reader, so a change on
// one side needs the matching change on the other. The reader fills local tables and moves them
// into the dictionary once the whole section has passed its checks.
class section_writer {
 public:
  void u32(std::uint32_t v) {
    std::uint8_t b[4];
    fmt::StoreU32(b, v);
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  // The cast keeps the bit pattern, so an absent offset of -1 is stored as ffffffff and comes back
  // as -1.
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  // Writes one field of the list in index order, without a count of its own. The caller writes one
  // count first, and the runs that follow must all have that length.
  template <typename List, typename Field>
  void column(const List& list, Field field) {
    for (const auto& e : list) i32(static_cast<std::int32_t>(field(e)));
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads the section, never beyond the end of the file: every count is checked against the
// bytes that are left before anything is allocated for it.
class section_reader {
 public:
  explicit section_reader(vantil::stream::basic_file& file) : file_(file) {
    // An unknown size or position, or a position past the end, leaves zero bytes. The first count
    // then fails and the section is refused, so no separate error path is needed here.
    const std::uint64_t size = file.size();
    const std::uint64_t at = file.tell();
    left_ = size == vantil::stream::npos || at == vantil::stream::npos || at > size ? 0 : size - at;
  }
  // A failure is sticky: once the flag is cleared, later reads refuse without touching the file.
  // ReadSection can therefore run through the tables and test the result once at the end.
  bool ok() const { return ok_; }
  // Lets ReadSection report values that were read in full but make no sense, through the same flag
  // as a short file.
  void fail() { ok_ = false; }

  bool bytes(void* out, std::uint64_t n) {
    if (!ok_ || n > left_) return ok_ = false;
    // A length of zero succeeds without a call to the stream, since an empty vector may have no
    // buffer to pass.
    if (n != 0 &&
        (file_.read_array(out, 1, n) != n || file_.state() != vantil::stream::state_t::ok)) {
      return ok_ = false;
    }
    left_ -= n;
    return true;
  }
  std::uint32_t u32() {
    // Zeroed first, so that a refused read gives 0 instead of stack contents.
    std::uint8_t b[4] = {};
    bytes(b, 4);
    return fmt::LoadU32(b);
  }
  // A count of records of `record` bytes each, at most `limit`.
  std::size_t count(std::uint64_t record, std::uint64_t limit) {
    const std::uint64_t n = u32();
    // The product cannot overflow: n fits in 32 bits, the record sizes are small and the
    // arithmetic is 64-bit. With 20 bytes left, a count of 2 for 8-byte records passes (16) and a
    // count of 3 fails (24). On failure the result is 0, so the caller's vectors stay empty.
    if (!ok_ || n > limit || n * record > left_) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }
  // Allocates n values at once, so n must come from count(), which has already matched it to the
  // bytes left.
  std::vector<std::int32_t> column(std::size_t n) {
    std::vector<std::int32_t> v(n);
    for (auto& x : v) x = static_cast<std::int32_t>(u32());
    return v;
  }

 private:
  vantil::stream::basic_file& file_;
  // Bytes from the position at construction to the end of the file, lowered by each successful
  // read. The section carries no length of its own.
  std::uint64_t left_ = 0;
  bool ok_ = true;
};

// The largest count 32 bits can hold. Tables that use it are bounded by the remaining bytes alone.
constexpr std::uint64_t kNoLimit = 0xffffffffu;

}  // namespace

bool PrUporabniskiSlovar::Save(vantil::stream::basic& stream) const {
  // A shared lock is enough because the tables are only read, and it keeps them consistent with
  // each other for the whole write.
  std::shared_lock lock(tables_);
  if (kind_ != kReadOnly || state_ != 0) return false;
  section_writer w;
  // The key stream changes the bytes in place, so it works on a copy. The live pool has to stay
  // readable for lookups.
  std::vector<char> pool(pool_.begin(), pool_.end());
  fmt::ApplyKeyStream(fmt::kKeyStream1, pool.data(), pool.size());
  w.u32(static_cast<std::uint32_t>(pool.size()));
  w.raw(pool.data(), pool.size());

  // The order of the two lists is part of the format: ReadSection fills pairs[0] as replacements
  // and pairs[1] as word texts.
  for (const auto* list : {&replacements_, &word_texts_}) {
    w.u32(static_cast<std::uint32_t>(list->size()));
    w.column(*list, [](const text_pair& e) { return e.word; });
    w.column(*list, [](const text_pair& e) { return e.text; });
  }

  w.u32(static_cast<std::uint32_t>(entry_texts_.size()));
  w.column(entry_texts_, [](const entry_text& e) { return e.entry; });
  w.column(entry_texts_, [](const entry_text& e) { return e.msd; });
  w.column(entry_texts_, [](const entry_text& e) { return e.word; });
  w.column(entry_texts_, [](const entry_text& e) { return e.text; });

  w.u32(static_cast<std::uint32_t>(units_.size()));
  w.column(units_, [](const unit& u) { return u.tokens; });
  // The pairs go out unit by unit, between the run of token counts and the run of lemmas, and so
  // break the column pattern. ReadSection has a matching nested loop.
  for (const auto& u : units_) {
    for (auto v : u.pairs) w.i32(v);
  }
  w.column(units_, [](const unit& u) { return u.lemma; });
  w.column(units_, [](const unit& u) { return u.msd_text; });

  w.u32(static_cast<std::uint32_t>(code_map_.size()));
  // The byte field takes one byte on disk, not four, which makes a code map record 9 bytes long.
  for (const auto& e : code_map_) w.raw(&e.byte, 1);
  w.column(code_map_, [](const code_map_entry& e) { return e.key; });
  w.column(code_map_, [](const code_map_entry& e) { return e.value; });

  w.u32(static_cast<std::uint32_t>(patterns_.size()));
  w.column(patterns_, [](const pattern& p) { return p.first_item; });
  w.column(patterns_, [](const pattern& p) { return p.item_count; });
  w.column(patterns_, [](const pattern& p) { return p.first_code; });
  w.column(patterns_, [](const pattern& p) { return p.code_count; });

  // One count serves both item arrays, so they must have the same length. The same holds for the
  // three code arrays below.
  w.u32(static_cast<std::uint32_t>(item_texts_.size()));
  w.column(item_exact_, [](std::int32_t v) { return v; });
  w.column(item_texts_, [](std::int32_t v) { return v; });

  w.u32(static_cast<std::uint32_t>(codes_.size()));
  w.column(code_kinds_, [](std::int32_t v) { return v; });
  w.column(code_digits_, [](std::int32_t v) { return v; });
  w.column(codes_, [](std::uint32_t v) { return v; });

  w.u32(static_cast<std::uint32_t>(groups_.size()));
  // Groups are written whole, one after another, with the name and text slots at their full fixed
  // size. No length is stored for a text.
  for (const auto& g : groups_) {
    w.raw(g.name.data(), g.name.size());
    w.i32(g.count);
    for (const auto& t : g.texts) w.raw(t.data(), t.size());
    for (auto v : g.msds) w.i32(v);
    for (auto v : g.entries) w.i32(v);
    for (auto v : g.flags) w.i32(v);
  }
  stream.write(w.bytes().data(), w.bytes().size());
  return true;
}

int PrUporabniskiSlovar::ReadSection(vantil::stream::basic_file& file) {
  // Held exclusively from the emptiness test to the last move, so no other thread can fill the
  // dictionary or see half of the new tables.
  std::unique_lock lock(tables_);
  // A dictionary that already holds tables is left as it is, and the file is not read.
  if (!Empty()) return -1;
  try {
    section_reader r(file);
    const std::size_t pool_size = r.count(1, kNoLimit);
    std::string pool(pool_size, '\0');
    r.bytes(pool.data(), pool_size);
    // The same call that scrambled the pool in Save restores it here.
    fmt::ApplyKeyStream(fmt::kKeyStream1, pool.data(), pool.size());
    // Every text must end inside the pool.
    if (!pool.empty() && pool.back() != '\0') pool.push_back('\0');
    // Offset -1 means no text. Otherwise the offset must lie below the pool size, including an
    // added NUL: a 13-byte pool ending in NUL accepts 12 and refuses 13.
    auto offset_ok = [&](std::int32_t o) {
      return o == -1 || (o >= 0 && static_cast<std::size_t>(o) < pool.size());
    };
    auto offsets_ok = [&](const std::vector<std::int32_t>& v) {
      for (auto o : v) {
        if (!offset_ok(o)) return false;
      }
      return true;
    };

    std::array<std::vector<text_pair>, 2> pairs;
    for (auto& list : pairs) {
      // Eight bytes are two 32-bit offsets. Both columns are read before the rows are put
      // together, since the file keeps them apart.
      const std::size_t n = r.count(8, kNoLimit);
      const auto words = r.column(n);
      const auto texts = r.column(n);
      if (!offsets_ok(words) || !offsets_ok(texts)) r.fail();
      for (std::size_t i = 0; r.ok() && i < n; ++i) list.push_back({words[i], texts[i]});
    }

    std::vector<entry_text> entries;
    {
      const std::size_t n = r.count(16, kNoLimit);
      const auto codes = r.column(n), msds = r.column(n), words = r.column(n), texts = r.column(n);
      // The entry codes and MSD values are not offsets into the pool, so they are not
      // range-checked here.
      if (!offsets_ok(words) || !offsets_ok(texts)) r.fail();
      for (std::size_t i = 0; r.ok() && i < n; ++i) {
        entries.push_back({codes[i], msds[i], words[i], texts[i]});
      }
    }

    std::vector<unit> units;
    {
      // Thirteen values per unit: the token count, ten pair values, the lemma and the MSD text.
      const std::size_t n = r.count(4 * 13, kUnitCapacity);
      const auto tokens = r.column(n);
      units.resize(n);
      for (auto& u : units) {
        for (auto& v : u.pairs) v = static_cast<std::int32_t>(r.u32());
      }
      const auto lemmas = r.column(n), msds = r.column(n);
      if (!offsets_ok(lemmas) || !offsets_ok(msds)) r.fail();
      for (std::size_t i = 0; r.ok() && i < n; ++i) {
        if (tokens[i] < 0 || tokens[i] > static_cast<std::int32_t>(kUnitTokens)) r.fail();
        units[i].tokens = tokens[i];
        units[i].lemma = lemmas[i];
        units[i].msd_text = msds[i];
      }
    }

    std::vector<code_map_entry> map;
    {
      // Nine bytes are the byte field and two 32-bit values. Repeated keys are kept in file order.
      const std::size_t n = r.count(9, kCodeMapCapacity);
      std::vector<std::uint8_t> bytes(n);
      r.bytes(bytes.data(), n);
      const auto keys = r.column(n), values = r.column(n);
      for (std::size_t i = 0; r.ok() && i < n; ++i) {
        map.push_back(
            {bytes[i], static_cast<std::uint32_t>(keys[i]), static_cast<std::uint32_t>(values[i])});
      }
    }

    std::vector<pattern> patterns;
    {
      const std::size_t n = r.count(16, kPatternCapacity);
      const auto fi = r.column(n), ic = r.column(n), fc = r.column(n), cc = r.column(n);
      for (std::size_t i = 0; r.ok() && i < n; ++i)
        patterns.push_back({fi[i], ic[i], fc[i], cc[i]});
    }
    const std::size_t items = r.count(8, kItemCapacity);
    auto exact = r.column(items);
    auto item_texts = r.column(items);
    if (!offsets_ok(item_texts)) r.fail();
    // Patterns point into items and codes, whose counts come later in the file, so their ranges
    // are checked after both are known.
    const std::size_t codes = r.count(12, kCodeCapacity);
    auto kinds = r.column(codes);
    auto digits = r.column(codes);
    const auto values = r.column(codes);
    for (const auto& p : patterns) {
      // Negative values are ruled out before the casts, which would turn them into huge sizes, and
      // the sums are made in size_t so they do not overflow an int. With one item, first 0 and
      // count 2 gives 2 > 1 and is refused.
      if (p.first_item < 0 || p.item_count < 0 || p.first_code < 0 || p.code_count < 0 ||
          static_cast<std::size_t>(p.first_item) + static_cast<std::size_t>(p.item_count) > items ||
          static_cast<std::size_t>(p.first_code) + static_cast<std::size_t>(p.code_count) > codes) {
        r.fail();
      }
    }
    // A pattern item without a text never matches anything it should.
    for (auto o : item_texts) {
      if (o < 0) r.fail();
    }

    std::vector<PrWordGroup> groups;
    {
      const std::size_t n = r.count(sizeof(PrWordGroup), kGroupCapacity);
      groups.resize(n);
      for (auto& g : groups) {
        r.bytes(g.name.data(), g.name.size());
        g.count = static_cast<std::int32_t>(r.u32());
        for (auto& t : g.texts) r.bytes(t.data(), t.size());
        for (auto& v : g.msds) v = static_cast<std::int32_t>(r.u32());
        for (auto& v : g.entries) v = static_cast<std::int32_t>(r.u32());
        for (auto& v : g.flags) v = static_cast<std::int32_t>(r.u32());
        if (g.count < 0 || g.count > static_cast<std::int32_t>(PrWordGroup::kItems)) r.fail();
        // The slots come from the file as they are. Forcing the last byte to NUL keeps string
        // functions inside them, at the cost of the last character of a full slot.
        g.name.back() = '\0';
        for (auto& t : g.texts) t.back() = '\0';
      }
    }
    // Up to this point the members are untouched, so a refused section leaves the dictionary empty
    // and in its former state.
    if (!r.ok()) return kBadSection;

    pool_ = std::move(pool);
    replacements_ = std::move(pairs[0]);
    word_texts_ = std::move(pairs[1]);
    entry_texts_ = std::move(entries);
    units_ = std::move(units);
    code_map_ = std::move(map);
    patterns_ = std::move(patterns);
    item_exact_ = std::move(exact);
    item_texts_ = std::move(item_texts);
    code_kinds_ = std::move(kinds);
    code_digits_ = std::move(digits);
    // The values were read as signed and are converted one by one. This can still allocate after
    // other tables have been moved in, which is why the handler below calls Clear before it
    // returns.
    codes_.assign(values.begin(), values.end());
    groups_ = std::move(groups);
    kind_ = kReadOnly;
    state_ = 0;
    return 0;
  } catch (const std::bad_alloc&) {
    Clear();
    return -5;
  }
}
