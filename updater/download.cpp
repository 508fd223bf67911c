/*
 * Fetches a signature, then the content it signs, over one curl handle, and accepts the content
 * only if the two match. Both requests take the same path: curl hands header lines and body blocks
 * to callbacks, which check for a cancel and the size cap, write to the sink, feed the hash and
 * move the progress. A callback that gives up records its reason in the shared context and stops
 * the transfer, and request() turns that reason into an exception. The signature's key, algorithm
 * and file name are checked before any content is read or fetched.
 */
#include "updater/download.hpp"

#include <curl/curl.h>
#include <sodium.h>

#include <cerrno>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

#include "vantil/http/curl.hpp"
#include "vantil/stream/memory_file.hpp"

namespace VexStr {
namespace {

using vantil::stream::state_t;

class blake2b {
 public:
  // With no key and the longest output, 64 bytes, this is the BLAKE2b-512 hash that prehashed
  // Minisign signatures cover.
  blake2b() { crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX); }
  void update(const void* data, std::size_t length) {
    crypto_generichash_update(&state_, static_cast<const unsigned char*>(data), length);
  }
  // True when the signature verifies over the hash of everything fed.
  bool verifies(const vantil::minisign::signature& sig, const vantil::minisign::public_key& key) {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    // Finalising ends the hash, so an object gives one verdict and takes no data after it.
    crypto_generichash_final(&state_, hash, sizeof hash);
    return crypto_sign_verify_detached(sig.bytes.data(), hash, sizeof hash, key.key.data()) == 0;
  }

 private:
  crypto_generichash_state state_;
};

// Curl reports a refusing callback as a write error whatever the cause, so the real one is kept
// here for request() to read.
enum class stop_reason { none, cancelled, too_large, write_failed, raised };

// What the callbacks of one request share.
struct download_context {
  vantil::stream::basic* sink = nullptr;
  blake2b* hash = nullptr;  // content requests only
  std::uint64_t cap = 0;
  vantil::global_progress<unsigned long> progress;
  // Stays 0 while no length has been announced; take_block then leaves the progress alone, since
  // it has no range.
  std::uint64_t announced = 0;
  std::uint64_t received = 0;
  stop_reason stop = stop_reason::none;
  int write_errno = 0;
  std::exception_ptr raised;  // what the caller's progress threw inside a callback
};

// Curl aborts a transfer when a callback returns a count other than the one it was offered. The
// reason is stored first, as the count cannot carry it.
std::size_t refuse(download_context& c, stop_reason why, std::size_t offered) {
  c.stop = why;
  return refused(offered);
}

// Nothing may unwind through libcurl: a failure inside a callback stops the transfer
// and is raised again after it.
template <class Body>
std::size_t guarded(void* user, std::size_t length, Body body) noexcept {
  auto& c = *static_cast<download_context*>(user);
  try {
    return body(c);
  } catch (...) {
    // The pointer keeps the exception alive beyond this handler, so request() can rethrow it with
    // its own type.
    c.raised = std::current_exception();
    return refuse(c, stop_reason::raised, length);
  }
}

std::size_t take_header(download_context& c, const char* data, std::size_t length) {
  if (c.progress.cancel()) return refuse(c, stop_reason::cancelled, length);
  // Runs for each header line, those of a redirect answer included, so a later announcement
  // replaces an earlier one. 0 stands for a line that announces no length.
  const std::uint64_t announced = content_length_of(data, length);
  if (announced != 0) {
    // Only a cap check and a progress range: the announcement sizes nothing.
    if (announced > c.cap) return refuse(c, stop_reason::too_large, length);
    c.announced = announced;
    c.progress.set_range(0, static_cast<unsigned long>(announced));
  }
  return length;
}

std::size_t take_block(download_context& c, const char* data, std::size_t length) {
  if (c.progress.cancel()) return refuse(c, stop_reason::cancelled, length);
  // Comparing with the remainder avoids a sum that could overflow, and received never exceeds cap,
  // so the subtraction cannot wrap. With a cap of 1000 and 900 received, 100 more bytes pass and
  // 101 are refused before any is written.
  if (length > c.cap - c.received) return refuse(c, stop_reason::too_large, length);
  // Cleared so that an old value is not taken for the cause. A sink that fails without setting
  // errno is reported as EIO, since 0 would read as success.
  errno = 0;
  c.sink->write(data, length);
  if (c.sink->state() != state_t::ok) {
    c.write_errno = errno != 0 ? errno : EIO;
    return refuse(c, stop_reason::write_failed, length);
  }
  // Fed only after the sink took the block, so the hash covers the bytes written, in their order.
  if (c.hash) c.hash->update(data, length);
  c.received += length;
  if (c.announced != 0) c.progress.set(static_cast<unsigned long>(c.received));
  return length;
}

std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  const std::size_t length = size * count;
  return guarded(user, length, [&](download_context& c) { return take_header(c, data, length); });
}

std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  const std::size_t length = size * count;
  return guarded(user, length, [&](download_context& c) { return take_block(c, data, length); });
}

// One GET of the URL into the context's sink; raises the request's failure.
void request(CURL* h, const url& target, const header_map& headers, const char* accepted,
             download_context& c, long timeout_seconds) {
  const std::string text = target.to_string();
  const std::string credentials = apply_system_proxy(h, text);
  vantil::set_option(h, CURLOPT_URL, text.c_str(), "CURLOPT_URL");
  vantil::set_option(h, CURLOPT_FOLLOWLOCATION, 1L, "CURLOPT_FOLLOWLOCATION");
  // A signed list must not lead curl to file:, ftp: or any other scheme.
  vantil::set_option(h, CURLOPT_PROTOCOLS_STR, "http,https", "CURLOPT_PROTOCOLS_STR");
  vantil::set_option(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https", "CURLOPT_REDIR_PROTOCOLS_STR");
  vantil::set_option(h, CURLOPT_TIMEOUT, timeout_seconds, "CURLOPT_TIMEOUT");
  // A string shorter than two characters counts as no credentials; null then clears what an
  // earlier request left on the reused handle.
  vantil::set_option(h, CURLOPT_PROXYUSERPWD,
                     credentials.size() >= 2 ? credentials.c_str() : nullptr,
                     "CURLOPT_PROXYUSERPWD");
  vantil::curl_slist_holder list;
  for (const auto& [name, value] : headers)
    vantil::append_line(list, (name + ": " + value).c_str());
  vantil::append_line(list, (std::string("Accept: ") + accepted).c_str());
  // Options persist on the handle, so a method set by earlier use is put back to GET.
  vantil::set_option(h, CURLOPT_POST, 0L, "CURLOPT_POST");
  vantil::set_option(h, CURLOPT_HTTPGET, 1L, "CURLOPT_HTTPGET");
  vantil::set_option(h, CURLOPT_HTTPHEADER, list.get(), "CURLOPT_HTTPHEADER");
  vantil::set_option(h, CURLOPT_HEADERDATA, &c, "CURLOPT_HEADERDATA");
  vantil::set_option(h, CURLOPT_HEADERFUNCTION, &header_callback, "CURLOPT_HEADERFUNCTION");
  vantil::set_option(h, CURLOPT_WRITEDATA, &c, "CURLOPT_WRITEDATA");
  vantil::set_option(h, CURLOPT_WRITEFUNCTION, &write_callback, "CURLOPT_WRITEFUNCTION");
  const CURLcode code = curl_easy_perform(h);
  // The list dies with this call; the handle must not keep pointing at it.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  if (code != CURLE_OK) {
    // A reason recorded by a callback is more exact than curl's code, so it is raised instead; the
    // code is reported only when there is none.
    switch (c.stop) {
      case stop_reason::cancelled:
        throw vantil::user_cancelled();
      case stop_reason::too_large:
        throw std::runtime_error("Download exceeds its size limit");
      case stop_reason::write_failed:
        throw std::system_error(c.write_errno, std::generic_category());
      case stop_reason::raised:
        std::rethrow_exception(c.raised);
      case stop_reason::none:
        break;
    }
    throw vantil::curl_runtime_error(code, "Request failed");
  }
  long status = 0;
  if (const CURLcode info = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status); info != CURLE_OK)
    throw vantil::curl_runtime_error(info, "curl_easy_getinfo(CURLINFO_RESPONSE_CODE) failed");
  // The status is read after the transfer, so the body of an error page is already in the sink.
  // The message is the bare number, which gives "Failed to load content: 404" once nested.
  if (status != 200) throw std::runtime_error(std::to_string(static_cast<unsigned>(status)));
}

// Runs the request; every failure but a cancel is nested inside `outer`.
void request_nested(const char* outer, CURL* h, const url& target, const header_map& headers,
                    const char* accepted, download_context& c, long timeout_seconds) {
  try {
    request(h, target, headers, accepted, c, timeout_seconds);
  } catch (const vantil::user_cancelled&) {
    // Keeps its type so that callers can tell a cancel from a failed step, even when the progress
    // threw it inside a callback.
    throw;
  } catch (...) {
    std::throw_with_nested(std::runtime_error(outer));
  }
}

// Whether the target already holds content the signature verifies; read failures
// only make it not verify.
bool target_verifies(vantil::stream::basic_file& target, const vantil::minisign::signature& sig,
                     const vantil::minisign::public_key& key,
                     vantil::global_progress<unsigned long>& progress) {
  blake2b hash;
  const std::uint64_t size = target.size();
  // An unknown size gives an empty range instead of a huge one.
  progress.set_range(0, static_cast<unsigned long>(size == vantil::stream::npos ? 0 : size));
  target.seek(0, vantil::stream::seek_t::beg);
  unsigned char block[8192];
  std::uint64_t done = 0;
  // Ends on a failed state or an empty read. A read that breaks off leaves the hash of a part
  // only, which does not match the signature.
  while (target.state() == state_t::ok) {
    const std::uint64_t n = target.read(block, sizeof block);
    hash.update(block, static_cast<std::size_t>(n));
    if (progress.cancel()) throw vantil::user_cancelled();
    done += n;
    progress.set(static_cast<unsigned long>(done));
    if (n == 0) break;
  }
  return hash.verifies(sig, key);
}

// A stream's state cannot be cleared but by a seek; files answer a seek to the start
// with ok again.
void rewind(vantil::stream::basic_file& target) { target.seek(0, vantil::stream::seek_t::beg); }

}  // namespace

url make_signature_request(const url& target) {
  url copy = target;
  copy.path += ".minisig";
  return copy;
}

std::string file_name_of(const url& target) {
  // The query is cut before the last slash is sought, because it may hold slashes itself:
  // "/a/b.txt?x=/y" becomes "/a/b.txt" and then "b.txt". A path ending in a slash gives an empty
  // name.
  std::string path = target.path.substr(0, target.path.find_first_of("?#"));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void download_verified(const http_connection::endpoint& bound, const url& target_url,
                       const header_map& headers, vantil::stream::basic_file& target,
                       const char* accepted_type, const download_policy& policy,
                       vantil::progress<unsigned long>* progress) {
  // sodium_init returns 1 when the library is already initialised, so repeated downloads pass;
  // only a negative value is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  CURL* h = bound.connection->handle();

  vantil::stream::memory_file signature_file;
  download_context sc;
  sc.sink = &signature_file;
  sc.cap = signature_cap;
  sc.progress.set_host(progress);
  sc.progress.set_share(0, 100);
  request_nested("Failed to load Minisign signature", h, make_signature_request(target_url),
                 headers, "text/plain", sc, policy.timeout_seconds);

  // Writing left the position at the end, and the parser has to start at the first byte.
  signature_file.seek(0, vantil::stream::seek_t::beg);
  const vantil::minisign::signature sig = vantil::minisign::parse_signature(signature_file);
  // The test for a key comes first, so an absent one is not dereferenced. A matching id only tells
  // which key is named; the signature itself is checked later against the hash.
  if (!policy.key || sig.key_id != policy.key->key_id)
    throw std::runtime_error("Untrusted Minisign key");
  const vantil::minisign::public_key& key = *policy.key;
  // 'D' marks a signature over the hash of the content, the kind blake2b::verifies checks; the
  // older 'd' signs the content itself.
  if (sig.algorithm != 'D') throw std::runtime_error("Unsupported Minisign signature");
  // Keeps a genuine signature made for one file from vouching for a different one served under
  // this URL.
  vantil::minisign::check_trusted_comment(sig, key, file_name_of(target_url));

  vantil::global_progress<unsigned long> content_progress(progress);
  content_progress.set_share(100, 1000);
  if (target_verifies(target, sig, key, content_progress)) return;

  blake2b hash;
  // The check above has read through the target, so writing must start again at the beginning.
  rewind(target);
  download_context cc;
  cc.sink = &target;
  cc.hash = &hash;
  cc.cap = policy.max_content;
  cc.progress.set_host(progress);
  cc.progress.set_share(100, 1000);
  request_nested("Failed to load content", h, target_url, headers, accepted_type, cc,
                 policy.timeout_seconds);
  // Older, longer content leaves its tail behind the new bytes. The hash covers only what arrived
  // and would not notice it, so the tail is cut here.
  target.truncate();
  // The target is already overwritten at this point, so after a mismatch it holds unverified
  // content.
  if (!hash.verifies(sig, key)) throw std::runtime_error("Invalid Minisign signature");
}

}  // namespace VexStr
