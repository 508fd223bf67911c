#pragma once
// The pooled thesaurus object: it opens the shared thesaurus file for its life.
#include <cstdint>
#include <memory>
#include <mutex>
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

class thesaurus {
public:
    // Opens dictionary_folder + "MSTH3SL.LEX" (the first object opens the shared file, later
    // ones count). Raises std::runtime_error "unsupported language pair" or "failed to create
    // thesaurus".
    thesaurus(const language_pair_id& pair, engine_handle engine, const std::string& dictionary_folder);
    virtual ~thesaurus();
    thesaurus(const thesaurus&) = delete;
    thesaurus& operator=(const thesaurus&) = delete;

    std::unique_ptr<thesaurus_handle> handle;
    // Work areas of the synonym lookup.
    std::u16string word;
    std::vector<std::uint32_t> codes = std::vector<std::uint32_t>(50);
    std::vector<std::size_t> term_starts = std::vector<std::size_t>(50);
    std::vector<char16_t> headwords = std::vector<char16_t>(2000);
    std::vector<char16_t> terms = std::vector<char16_t>(10000);
    engine_handle engine;
};

// The cross-reference list read by the first thesaurus object ("$" kept) and where each of
// its "/"-separated items starts. Read them under lock_thesaurus().
const std::string& thesaurus_cross_references();
const std::vector<std::size_t>& thesaurus_cross_reference_items();
// Objects that use the shared file now.
int thesaurus_users();

}  // namespace lxt
