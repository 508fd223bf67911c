#pragma once
// The verified download: a resource is accepted only when the Minisign signature
// fetched from its URL + ".minisig" verifies it with the trusted key, and the
// signature's trusted comment (signed too) names the resource's file.
#include <cstdint>
#include <optional>
#include <string>

#include "updater/minisign.hpp"
#include "vantil/http/connection.hpp"
#include "vantil/http/transfer.hpp"
#include "vantil/http/url.hpp"
#include "vantil/progress.hpp"
#include "vantil/stream/basic.hpp"

namespace VexStr {

// What one download may take. Bytes beyond max_content, or a signature file beyond
// signature_cap, stop the transfer; nothing is sized in advance from what the server
// announces. The timeout covers the whole transfer, redirects included.
struct download_policy {
  std::optional<vantil::minisign::public_key> key;  // none: every signature is untrusted
  std::uint64_t max_content = 0;
  long timeout_seconds = 0;  // 0: none
};

inline constexpr std::uint64_t signature_cap = 4096;

// The URL with ".minisig" appended to its path.
url make_signature_request(const url& target);

// The last segment of the URL's path: the name the trusted comment must give.
std::string file_name_of(const url& target);

// Fetches the signature, then (unless the target already holds content it verifies)
// the content into the target, hashing it as it arrives, and verifies it. Only
// http and https are fetched, and redirects lead only to them. Failures:
// "Failed to load Minisign signature" / "Failed to load content" with the cause
// nested (curl error "Request failed", the HTTP status in decimal, a system error of
// a write, "Download exceeds its size limit"); "Minisign signature is too short",
// "not a Minisign signature", "Untrusted Minisign key", "Unsupported Minisign
// signature", the trusted-comment failures of check_trusted_comment, "Invalid
// Minisign signature"; vantil::user_cancelled when the progress cancels. After a
// failure the target's content must not be used.
void download_verified(const http_connection::endpoint& bound, const url& target_url,
                       const header_map& headers, vantil::stream::basic_file& target,
                       const char* accepted_type, const download_policy& policy,
                       vantil::progress<unsigned long>* progress = nullptr);

}  // namespace VexStr
