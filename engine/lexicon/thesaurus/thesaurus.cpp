/*
 * Opens one thesaurus file for the whole process and shares it among all thesaurus objects through
 * a count of users. The first constructor checks the file's preamble, loads the cross-reference
 * list and opens the tables; later ones only check the preamble again. The last destructor closes
 * the tables. Constructor and destructor change the count under lock_thesaurus.
 */
#include "engine/lexicon/thesaurus/thesaurus.hpp"

#include <cstring>
#include <stdexcept>

#include "vantil/stream/file.hpp"

namespace lxt {

namespace {

constexpr std::size_t longest_path = 1024;
constexpr std::size_t longest_cross_references = 1'000'000;  // "$" included
constexpr std::size_t most_cross_reference_items = 5000;

// Read and changed only under lock_thesaurus; 0 means that the tables are not open.
int users = 0;
std::string cross_references;
// Offsets into cross_references at which the items begin.
std::vector<std::size_t> cross_reference_items;

std::uint32_t u32(const std::uint8_t* p) {
  // Little-endian. The top byte is widened before the shift so that it cannot run into the sign
  // bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the preamble and, for the first user, the cross-reference list. False on any failure.
bool read_preamble(const std::string& path, bool first) {
  vantil::stream::file f;
  f.open(path, vantil::stream::open_mode::read | vantil::stream::open_mode::shared_lock);
  if (f.state() != vantil::stream::state_t::ok) return false;
  std::uint8_t head[28];
  if (f.read_array(head, 1, sizeof head) != sizeof head) return false;
  if (first) {
    std::uint8_t at[4];
    // The four bytes at offset 64 give the position of the cross-reference list.
    if (f.seek(64, vantil::stream::seek_t::beg) != 64 || f.read_array(at, 1, 4) != 4) return false;
    if (f.seek(u32(at), vantil::stream::seek_t::beg) != u32(at)) return false;
    std::string text;
    // The first item starts at 0 and the others just after a "/": "ab/cd$" gives 0 and 3.
    std::vector<std::size_t> items{0};
    for (;;) {
      char c;
      if (f.read(&c, 1) != 1) return false;
      text += c;
      if (text.size() > longest_cross_references) return false;
      if (c == '$') break;
      if (c == '/') {
        if (items.size() >= most_cross_reference_items) return false;
        items.push_back(text.size());
      }
    }
    // Replaced only after the closing "$" has been read, so a truncated or oversized list leaves
    // the old one in place.
    cross_references = std::move(text);
    cross_reference_items = std::move(items);
  }
  f.close();
  return u32(head) == thesaurus_preamble && u32(head + 8) == 18 &&
         (head[12] | head[13] << 8) == 1060;
}

}  // namespace

const std::locale& thesaurus_locale() { return speller_locale(); }

thesaurus::thesaurus(const language_pair_id& pair, engine_handle engine_use,
                     const std::string& dictionary_folder)
    : engine(std::move(engine_use)) {
  if (pair != slovene_language_pair) throw std::runtime_error("unsupported language pair");
  auto path = dictionary_folder + "MSTH3SL.LEX";
  handle = std::make_unique<thesaurus_handle>();
  install_thesaurus_tables();
  auto guard = lock_thesaurus();
  // The order matters: the path length is checked before the file is touched.
  bool ok = path.size() <= longest_path && read_preamble(path, users == 0) && handle->opened == 0;
  if (ok && users == 0) {
    ok = thes_open(path) == thes_ok && thes_table_field() == 33;
    if (!ok) thes_close();
  }
  if (!ok) throw std::runtime_error("failed to create thesaurus");
  // Counted only after every check has passed, so a constructor that throws leaves the count
  // unchanged.
  ++users;
  handle->opened = 1;
}

thesaurus::~thesaurus() {
  if (handle && handle->tag == thesaurus_tag && handle->opened) {
    auto guard = lock_thesaurus();
    if (--users == 0) thes_close();
  }
}

const std::string& thesaurus_cross_references() { return cross_references; }
const std::vector<std::size_t>& thesaurus_cross_reference_items() { return cross_reference_items; }
int thesaurus_users() {
  auto guard = lock_thesaurus();
  return users;
}

}  // namespace lxt
