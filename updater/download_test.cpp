/*
 * Runs the verified download against a local test site and compares the outcome with an expected
 * error text and list of requests. Each row of a table sets up pages and signatures, fills the
 * target with old content and runs one download; the request list shows whether the content was
 * still asked for after a bad signature. Separate tests cover the URL helpers, a missing key, a
 * progress that cancels or throws, and the headers sent. The fixture gives every test its own
 * site, key, connection and target.
 */
#include "updater/download.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platx/proxy_test_env.hpp"
#include "updater/test_signer.hpp"
#include "updater/update_run.hpp"
#include "updater/test_site.hpp"
#include "vantil/http/test_progress.hpp"
#include "vantil/http/test_server.hpp"
#include "vantil/stream/memory_file.hpp"
#include "vantil/strings.hpp"

namespace {

using vantil::http_test::reply;

// These 36 bytes fit the cap of 1000 and exceed the cap of 10, the two limits the cases below use.
constexpr const char* content = "05100000\nnotes\nhttp://127.0.0.1/pkg\n";
// The last segment, list.txt, is the name a signature's trusted comment has to give.
constexpr const char* path = "/Veskal/list.txt";

using updater_test::site;

std::string read_all(vantil::stream::basic_file& f) {
  // The string gets its full size first and is then filled in place; the seek is needed because
  // writing leaves the position at the end.
  std::string out(static_cast<std::size_t>(f.size()), '\0');
  f.seek(0, vantil::stream::seek_t::beg);
  f.read(out.data(), out.size());
  return out;
}

struct download_case {
  const char* name;
  // Receives the fixture's signer, whose key the download trusts, so a case can sign with it or
  // with another one.
  std::function<void(site&, const updater_test::signer&)> serve;
  std::string old_content;  // what the target holds before
  std::uint64_t max_content;
  std::string error;  // "" for success
  // The paths the server must have seen, in order, redirect targets included.
  std::vector<std::string> requests;
};

// A site, a key, a connection and a target for one download.
class DownloadFixture : public testing::Test {
 protected:
  DownloadFixture() { vantil::http_test::restrict_to_loopback(connection_.handle()); }

  // The failure text of the download, "" on success.
  std::string fetch(const VexStr::download_policy& policy,
                    const VexStr::header_map& headers = {{"Pragma", "no-cache"}},
                    const char* accepted = "text/plain") {
    const VexStr::url at = site_.url_of(path);
    try {
      VexStr::download_verified(connection_.bind(at), at, headers, target_, accepted, policy);
      return "";
    } catch (const std::exception& e) {
      std::string error;
      // Joins the nested causes into one text, such as "Failed to load content: 404", which the
      // cases compare.
      vantil::get_exception_text(error, e);
      return error;
    }
  }

  // Members are built in this order and destroyed in reverse, so the proxy environment is in place
  // before the connection exists and outlasts it.
  platx::proxy_test_env no_proxy_;
  updater_test::signer key_;
  site site_;
  VexStr::http_connection connection_{&vantil::global_curl_runtime(), MUpdate::user_agent};
  vantil::stream::memory_file target_;
};

class Download : public DownloadFixture, public testing::WithParamInterface<download_case> {};

const std::string sig_path = std::string(path) + ".minisig";

void serve_signed(site& s, const updater_test::signer& k) {
  s.put(path, content);
  // The signature covers the content and names list.txt, so with the fixture's key it passes every
  // check of the download.
  s.put(sig_path, k.sign(content, "list.txt"));
}

TEST_P(Download, FetchesOnlyVerifiedContent) {
  const download_case& c = GetParam();
  c.serve(site_, key_);
  // The position is left at the end of the old content, so the download has to rewind the target
  // itself.
  target_.write(c.old_content.data(), c.old_content.size());
  const std::string error = fetch({key_.key(), c.max_content, 60});
  // Only the start is compared, since curl's own wording may follow it. An empty expected error
  // would match any text this way, so the next check also demands that error and expectation are
  // empty together.
  EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  EXPECT_EQ(error.empty(), c.error.empty()) << error;
  if (c.error.empty()) {
    EXPECT_EQ(read_all(target_), content);
  }
  // Checked for failures too: after a refused signature the content path must not appear here.
  EXPECT_EQ(site_.targets(), c.requests);
}

reply without_length(std::string body) {
  reply r;
  r.body = std::move(body);
  // With no length in the header, take_header sees no announcement, so neither its cap check nor
  // the progress range comes into play.
  r.content_length = false;
  r.close = true;  // the end of the body is the end of the connection
  return r;
}

// Needs sig_path to be built already; globals of one file are initialised in the order they are
// defined, so it must stay below it.
const std::vector<std::string> both = {sig_path, path};
const std::vector<std::string> signature_only = {sig_path};

INSTANTIATE_TEST_SUITE_P(
    Updater, Download,
    testing::Values(
        download_case{"Fresh", serve_signed, "", 1000, "", both},
        download_case{"TargetAlreadyHoldsTheContent", serve_signed, content, 1000, "",
                      signature_only},
        download_case{"LongerOldContentIsCutWithoutContentLength",
                      [](site& s, const updater_test::signer& k) {
                        // The target starts out longer than the new content and nothing announces
                        // the new length, so the old tail goes away only if the download truncates
                        // after the last block.
                        s.pages[path] = without_length(content);
                        s.put(sig_path, k.sign(content, "list.txt"));
                      },
                      std::string(content) + "an older and longer tail", 1000, "", both},
        download_case{"SignatureMissing",
                      [](site& s, const updater_test::signer&) { s.put(path, content); }, "", 1000,
                      "Failed to load Minisign signature: 404", signature_only},
        download_case{"ContentMissing",
                      [](site& s, const updater_test::signer& k) {
                        // Only the signature is served. It passes its checks, the old content does
                        // not verify, and the 404 then comes from the second request.
                        s.put(sig_path, k.sign(content, "list.txt"));
                      },
                      "", 1000, "Failed to load content: 404", both},
        download_case{"TamperedContent",
                      [](site& s, const updater_test::signer& k) {
                        // One digit differs and the length is the same, so nothing but the hash
                        // can tell this content from the signed one.
                        s.put(path, "05100001\nnotes\nhttp://127.0.0.1/pkg\n");
                        s.put(sig_path, k.sign(content, "list.txt"));
                      },
                      "", 1000, "Invalid Minisign signature", both},
        download_case{"OtherKey",
                      [](site& s, const updater_test::signer&) {
                        s.put(path, content);
                        // A second signer has its own key, so the key id does not match and the
                        // download stops before the content is requested.
                        s.put(sig_path, updater_test::signer().sign(content, "list.txt"));
                      },
                      "", 1000, "Untrusted Minisign key", signature_only},
        download_case{"LegacyAlgorithm",
                      [](site& s, const updater_test::signer& k) {
                        s.put(path, content);
                        // The file name and the key are right here; the algorithm letter alone
                        // causes the refusal.
                        s.put(sig_path, k.sign(content, "list.txt", 'd'));
                      },
                      "", 1000, "Unsupported Minisign signature", signature_only},
        download_case{"SignatureOfAnotherFile",
                      [](site& s, const updater_test::signer& k) {
                        s.put(path, content);
                        // The trusted key really signed this content, but under another name, so
                        // the trusted comment is what fails.
                        s.put(sig_path, k.sign(content, "other.txt"));
                      },
                      "", 1000, "Minisign signature is for another file", signature_only},
        download_case{"TruncatedSignature",
                      [](site& s, const updater_test::signer& k) {
                        s.put(path, content);
                        // Cut to 80 characters, the text fails in the parser, outside
                        // request_nested, so the message has no "Failed to load" in front.
                        s.put(sig_path, k.sign(content, "list.txt").substr(0, 80));
                      },
                      "", 1000, "Minisign signature is too short", signature_only},
        download_case{"SignatureOverItsCap",
                      [](site& s, const updater_test::signer& k) {
                        s.put(path, content);
                        // The 5000 line feeds alone exceed signature_cap, 4096, so the transfer
                        // stops before the genuine signature behind them is parsed.
                        s.put(sig_path, std::string(5000, '\n') + k.sign(content, "list.txt"));
                      },
                      "", 1000,
                      "Failed to load Minisign signature: Download exceeds its size limit",
                      signature_only},
        download_case{"AnnouncedContentOverItsCap", serve_signed, "", 10,
                      "Failed to load content: Download exceeds its size limit", both},
        download_case{"UnannouncedContentOverItsCap",
                      [](site& s, const updater_test::signer& k) {
                        // Without an announced length the header check cannot refuse, so the limit
                        // is enforced in take_block, where the 36 bytes cross the cap of 10.
                        s.pages[path] = without_length(content);
                        s.put(sig_path, k.sign(content, "list.txt"));
                      },
                      "", 10, "Failed to load content: Download exceeds its size limit", both},
        download_case{"StopsMidway",
                      [](site& s, const updater_test::signer& k) {
                        // No callback refuses anything here, so stop stays none and curl's own
                        // error comes out as "Request failed".
                        s.pages[path] = updater_test::cut_short(content, 10);
                        s.put(sig_path, k.sign(content, "list.txt"));
                      },
                      "", 1000, "Failed to load content: Request failed", both},
        download_case{"RedirectToAnotherPath",
                      [](site& s, const updater_test::signer& k) {
                        // Curl follows the redirect within the one content request, so the
                        // signature is not asked for again at the new path, and the file name is
                        // still taken from the original URL.
                        s.pages[path] = updater_test::redirect("/mirror/list.txt");
                        s.put("/mirror/list.txt", content);
                        s.put(sig_path, k.sign(content, "list.txt"));
                      },
                      "",
                      1000,
                      "",
                      {sig_path, path, "/mirror/list.txt"}},
        download_case{"RedirectToAFile",
                      [](site& s, const updater_test::signer& k) {
                        // The limit on redirect protocols makes curl refuse the file: address, so
                        // the request fails after the redirect answer and no local file is read.
                        s.pages[path] = updater_test::redirect("file:///etc/hostname");
                        s.put(sig_path, k.sign(content, "list.txt"));
                      },
                      "", 1000, "Failed to load content: Request failed", both}),
    [](const testing::TestParamInfo<download_case>& info) { return info.param.name; });

TEST(DownloadUrls, SignatureUrlAndFileName) {
  const VexStr::url u(VexStr::scheme_https, 443, "example.org", "", "", "/dir/Veskal-x.deb");
  const VexStr::url sig = VexStr::make_signature_request(u);
  EXPECT_EQ(sig.path, "/dir/Veskal-x.deb.minisig");
  EXPECT_EQ(sig.host, "example.org");
  EXPECT_EQ(sig.scheme, VexStr::scheme_https);
  EXPECT_EQ(VexStr::file_name_of(u), "Veskal-x.deb");
  // The slash inside the query must not be taken for the last one of the path.
  EXPECT_EQ(
      VexStr::file_name_of(VexStr::url(VexStr::scheme_http, 80, "h", "", "", "/a/b.txt?x=/y")),
      "b.txt");
}

TEST_F(DownloadFixture, NoTrustedKeyRefusesEverySignature) {
  serve_signed(site_, key_);
  // The signature is still fetched, but the refusal comes after request_nested has returned, so
  // the text stands without an outer message.
  EXPECT_EQ(fetch({std::nullopt, 1000, 60}), "Untrusted Minisign key");
}

// A cancel of the caller's progress passes unwrapped; a failure of the progress inside
// the transfer comes out of it as the step's failure.
TEST_F(DownloadFixture, ProgressCancelsOrFails) {
  using mode = vantil::http_test::recording_progress::cancel_mode;
  serve_signed(site_, key_);
  const VexStr::url at = site_.url_of(path);
  // A progress that answers true leads to user_cancelled, which is not nested; one that throws has
  // its exception carried out of the callback and wrapped by the signature step.
  struct row {
    mode cancel;
    std::string error;
  } rows[] = {{mode::answer_true, "operation cancelled"},
              {mode::throws, "Failed to load Minisign signature: progress failed"}};
  for (const auto& r : rows) {
    vantil::http_test::recording_progress progress;
    progress.mode = r.cancel;
    std::string error;
    try {
      VexStr::download_verified(connection_.bind(at), at, {}, target_, "text/plain",
                                {key_.key(), 1000, 60}, &progress);
    } catch (const vantil::user_cancelled& e) {
      // Reached only if the cancel kept its type; a wrapped one would land in the handler below
      // with a longer text.
      error = e.what();
    } catch (const std::exception& e) {
      vantil::get_exception_text(error, e);
    }
    EXPECT_EQ(error, r.error);
  }
  // Both runs stop while the signature's answer is coming in, so the server sees one signature
  // request for each and none for the content.
  EXPECT_EQ(site_.targets(), (std::vector<std::string>{sig_path, sig_path}));
}

TEST_F(DownloadFixture, RequestsCarryTheHeadersAndTheAcceptedTypes) {
  serve_signed(site_, key_);
  ASSERT_EQ(fetch({key_.key(), 1000, 60}, {{"Pragma", "no-cache"}, {"Cache-Control", "no-cache"}},
                  "application/x-test"),
            "");
  const auto requests = site_.server.requests();
  // An assertion that ends the test, because the two requests are indexed further down.
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "GET");
    // Headers are returned as pointers, so each is checked for null before it is read.
    ASSERT_NE(r.header("Pragma"), nullptr);
    EXPECT_EQ(*r.header("Pragma"), "no-cache");
    ASSERT_NE(r.header("Cache-Control"), nullptr);
    ASSERT_NE(r.header("User-Agent"), nullptr);
    EXPECT_EQ(*r.header("User-Agent"), MUpdate::user_agent);
  }
  // The signature is requested as text/plain whatever type the caller accepts; that type applies
  // to the content request alone.
  EXPECT_EQ(*requests[0].header("Accept"), "text/plain");
  EXPECT_EQ(*requests[1].header("Accept"), "application/x-test");
}

}  // namespace
