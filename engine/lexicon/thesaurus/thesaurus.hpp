#pragma once
// The pooled thesaurus object: it opens the shared thesaurus file for its life.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame/engine_handle.hpp"
#include "engine/lexicon/speller/spell_checker.hpp"
#include "engine/lexicon/thesaurus/thesaurus_file.hpp"

namespace lxt {

inline constexpr std::uint32_t thesaurus_tag = 0x14159203;

struct thesaurus_handle {
  std::uint32_t tag = thesaurus_tag;
  std::uint32_t opened = 0;
};

// The speller's "sl_SI" locale serves the synonym lookup as well.
const std::locale& thesaurus_locale();

// One meaning of a synonym query: its category (0 to 8), headword and terms.
struct synonym_meaning {
  std::uint32_t category = 0;
  std::u16string headword;
  std::vector<std::u16string> terms;
};

// Room a decoded headword and term may take (their ending zero included); longer ones are cut.
inline constexpr std::size_t longest_synonym_headword = 42;
inline constexpr std::size_t longest_synonym_term = 100;

// A query on a handle that is no thesaurus handle.
class thesaurus_argument_error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class thesaurus {
 public:
  // Opens dictionary_folder + "MSTH3SL.LEX" (the first object opens the shared file, later
  // ones count). Raises std::runtime_error "unsupported language pair" or "failed to create
  // thesaurus".
  thesaurus(const language_pair_id& pair, engine_handle engine,
            const std::string& dictionary_folder);
  virtual ~thesaurus();
  thesaurus(const thesaurus&) = delete;
  thesaurus& operator=(const thesaurus&) = delete;

  // The synonym query on `word`: fills `meanings`. A handle without its tag raises
  // thesaurus_argument_error, a handle that is not open std::runtime_error "failed to get
  // synonyms".
  void get_synonyms();

  std::unique_ptr<thesaurus_handle> handle;
  std::u16string word;
  std::vector<synonym_meaning> meanings;
  engine_handle engine;
};

// The entry offsets a query finds for a windows-1250 key text: the text itself, then what the
// ending rules (the cross-reference list, "$" ended) make of it; at most 50, each once. The
// thesaurus file must be open; the caller holds lock_thesaurus().
std::vector<long> thesaurus_lookup(const std::string& rules, const std::string& word);

// The cross-reference list read by the first thesaurus object ("$" kept) and where each of
// its "/"-separated items starts. Read them under lock_thesaurus().
const std::string& thesaurus_cross_references();
const std::vector<std::size_t>& thesaurus_cross_reference_items();
// Objects that use the shared file now.
int thesaurus_users();

}  // namespace lxt
