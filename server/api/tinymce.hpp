#pragma once
// The TinyMCE spellchecker protocol under "tinymce/v4/": the words of a text in, every
// misspelled word with its suggestions out.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/core/router.hpp"

namespace VexStr::TinyMCE {

// The largest spell request body; a larger one is answered 413.
inline constexpr std::size_t max_spell_body = 1024 * 1024;
// The most words one request may ask about; more are answered 413, since each misspelled word
// costs a suggestion search and a part of the answer.
inline constexpr std::size_t max_spell_words = 10000;

namespace DTO {

// Misspelled words with their suggestions, in request order; a word asked twice stands twice,
// so the answer's "result" object may repeat a key.
using spell_result = std::vector<std::pair<std::string, std::vector<std::string>>>;

// {"id":...,"result":{...}}; no "id" when the request had none.
std::string write_spell_response(const std::string* id, const spell_result& result);

}  // namespace DTO

class ApiController : public http::api_controller {
 public:
  explicit ApiController(std::shared_ptr<http::object_mapper> mapper);

  http::response postSpell(const http::request& r, http::exchange& x);
};

}  // namespace VexStr::TinyMCE
