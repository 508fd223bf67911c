#pragma once
// The inflection answer: for every lemma a form belongs to, its paradigm (every form with its
// morphosyntactic description, in the fixed form order and, in XML, grouped by features), the
// meanings the form matched with their descriptions, and the lemma's own descriptions. What
// cannot be read from the lexicon is left out; the document itself never fails.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "server/api/inflection/form_order.hpp"
#include "vantil/charset.hpp"

namespace VexStr::Flexer {

enum class paradigm_format { xml, json };

struct lemma_meanings {
  std::int32_t code = 0;  // entry code
  std::vector<std::uint32_t> meanings;
};

// The paradigm of one entry code as the lexicon gives it.
struct paradigm {
  std::int32_t code = 0;
  int suspicion = 0;
  std::u16string name;   // the stored name
  std::u16string lemma;  // the name without its derived-from and MSD parts
  char part_of_speech = '-';
  form_set forms;
};

// Raises std::runtime_error or std::invalid_argument when the name or the forms cannot be read.
paradigm read_paradigm(PrZbirka0& collection, std::int32_t code);

// Escapes for XML text and attribute values alike: markup characters, the no-break space and
// the control characters as character references; controls XML cannot carry become U+FFFD.
void append_xml_escaped(std::u16string& out, std::u16string_view text);
// A JSON string with its quotes; every control character escaped.
void append_json_string(std::u16string& out, std::u16string_view text);

// The whole document, in the charset (characters it lacks become "?").
std::string write_document(PrZbirka0& collection, paradigm_format format,
                           const std::vector<lemma_meanings>& lemmas, vantil::charset_id charset);

}  // namespace VexStr::Flexer
