#pragma once
// The configuration info of the check protocol: the rule list of the local language, and the
// cache of the upstream server's answers for other languages.
#include "server/api/dto.hpp"
#include "server/api/expiring_cache.hpp"
#include "server/api/language.hpp"
#include "server/core/http.hpp"
#include "vantil/progress.hpp"

namespace VexStr {

// Relayed answers by the request's "language" value.
expiring_cache<http::response>& config_info_cache();

// Every rule the Slovenian checker can report, then the spelling rule, with texts in the
// request language. A cancel of the progress raises vantil::user_cancelled.
RivivoroZodo::DTO::ConfigInfo local_config_info(language_id request_language,
                                                vantil::progress<unsigned long>& progress);

}  // namespace VexStr
