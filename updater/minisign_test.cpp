/*
 * Tests the Minisign reader from single lines and Base64 up to whole signature files and the
 * trusted comment. Inputs are strings placed in a memory_file, and updater_test::signer supplies
 * keys and the parts of well-formed signature files, which the tests then rearrange, cut or mix.
 * Failures are compared by their exact error text, with "" standing for success, so a case that
 * fails for the wrong reason is noticed.
 */
#include "updater/minisign.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "updater/test_signer.hpp"
#include "vantil/stream/memory_file.hpp"

namespace {

namespace ms = vantil::minisign;

std::unique_ptr<vantil::stream::memory_file> file_of(const std::string& text) {
  auto f = std::make_unique<vantil::stream::memory_file>();
  f->write(text.data(), text.size());
  // Writing leaves the position at the end, so it goes back to the start for the reader.
  f->seek(0, vantil::stream::seek_t::beg);
  return f;
}

// The error text of parsing, or "" when it parses.
std::string parse_error(const std::string& text) {
  auto f = file_of(text);
  try {
    ms::parse_signature(*f);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

TEST(ReadLine, LineEndsAndCarriageReturns) {
  // Covers a CR before LF, which is dropped, a CR inside a line, which stays, an empty line, and a
  // last line without LF.
  auto file = file_of("one\r\ntw\ro\n\nlast without end");
  auto& f = *file;
  std::string line;
  vantil::read_line(f, line);
  EXPECT_EQ(line, "one");
  // read_line appends, so the previous line has to be cleared each time.
  line.clear();
  vantil::read_line(f, line);
  EXPECT_EQ(line, "tw\ro");
  line.clear();
  vantil::read_line(f, line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(f.state(), vantil::stream::state_t::ok);
  line.clear();
  vantil::read_line(f, line);
  // Only the state is checked: what was appended before the stream ran out is to be ignored.
  EXPECT_NE(f.state(), vantil::stream::state_t::ok);
}

TEST(UntrustedComment, ExactPrefixOnly) {
  ms::untrusted_comment p;
  const std::string good = "untrusted comment: x";
  // The case-insensitive flag is passed on purpose, to show that it does not loosen the match.
  EXPECT_TRUE(p.match(good.c_str(), 0, good.size(), vantil::parser::match_case_insensitive));
  EXPECT_EQ(p.interval.start, 0u);
  // 18 is the length of "untrusted comment:"; the space after it is not part of the match.
  EXPECT_EQ(p.interval.end, 18u);
  for (const std::string text :
       {"Untrusted comment: x", " untrusted comment:", "untrusted comment"}) {
    EXPECT_FALSE(p.match(text.c_str(), 0, text.size(), vantil::parser::match_case_insensitive))
        << text;
    EXPECT_FALSE(p.matched());
  }
}

TEST(Base64, DecodesPaddingAndSkipsStrayCharacters) {
  struct row {
    const char* text;
    std::string want;
  } rows[] = {
      {"TWFu", "Man"},         {"TWE=", "Ma"}, {"TQ==", "M"}, {"TW Fu\tTW\rE=", "ManMa"},
      {"TWE=TWFu", "Ma"},       // "=" ends the data
      {"TWFuTW", "Man"},        // a short last group is dropped
      {"T\xC3\xA9WFu", "Man"},  // bytes outside the alphabet are skipped
  };
  for (const auto& r : rows) {
    const auto bytes = ms::decode_base64(r.text);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), r.want) << r.text;
  }
}

TEST(SignatureFile, ReadsTheFieldsOfAGoodFile) {
  updater_test::signer s;
  const auto parts = s.sign_parts("content", "list.txt");
  // Two comments and a blank line come first, so the parser has to skip all three before it
  // decodes.
  auto f = file_of("untrusted comment: one\nuntrusted comment: two\n\n" + parts.signature_line +
                   "\ntrusted comment: " + parts.trusted_comment + "\n" + parts.global_line + "\n");
  const ms::signature sig = ms::parse_signature(*f);
  EXPECT_EQ(sig.algorithm, 'D');
  EXPECT_EQ(sig.key_id, s.key().key_id);
  ASSERT_TRUE(sig.trusted_comment);
  EXPECT_EQ(*sig.trusted_comment, parts.trusted_comment);
  EXPECT_EQ(sig.global_signature.size(), 64u);
  EXPECT_NO_THROW(ms::check_trusted_comment(sig, s.key(), "list.txt"));
}

TEST(SignatureFile, MalformedFilesFailWithTheirTexts) {
  updater_test::signer s;
  const std::string line = s.sign_parts("content", "f").signature_line;
  std::string spaced = line;
  // read_line trims a CR only right before LF, so this blank, tab and CR reach decode_base64,
  // which skips them.
  spaced.insert(10, " \t");
  spaced.insert(30, "\r");
  // A comment that misses the exact prefix is decoded as the signature line, and its length picks
  // the error. The capital U text has 114 letters, giving 84 bytes, enough to reach the first-byte
  // test: 'U' and 'n' decode to 'R', not 'E'. The one after a space has 46 letters, giving 33
  // bytes, which is too short.
  struct row {
    const char* name;
    std::string text;
    const char* error;
  } rows[] = {
      {"spaces, tabs and a stray CR decode as absent", "untrusted comment: x\n" + spaced + "\n",
       ""},
      {"comment with a capital U is the signature line",
       "Untrusted comment: signature from minisign secret key, padded with words until its letters "
       "decode to seventy four bytes or more than that\n" +
           line + "\n",
       "not a Minisign signature"},
      {"comment after a space is the signature line",
       " untrusted comment: signature from minisign secret key\n",
       "Minisign signature is too short"},
      {"no final LF", "untrusted comment: x\n" + line, "Minisign signature is too short"},
      {"only comments", "untrusted comment: x\n\nuntrusted comment: y\n",
       "Minisign signature is too short"},
      {"truncated", "untrusted comment: x\n" + line.substr(0, 60) + "\n",
       "Minisign signature is too short"},
      {"empty", "", "Minisign signature is too short"},
  };
  for (const auto& r : rows) EXPECT_EQ(parse_error(r.text), r.error) << r.name;
}

TEST(TrustedComment, MustBeSignedAndNameTheFile) {
  updater_test::signer s, other;
  const auto good = s.sign_parts("content", "Veskal.deb");
  auto parse = [](const std::string& text) {
    auto f = file_of(text);
    return ms::parse_signature(*f);
  };
  auto check_error = [&](const std::string& text, const ms::public_key& key,
                         const char* file) -> std::string {
    try {
      // parse runs inside the try as well, so a parsing error would also come back as text and
      // fail the row's comparison.
      ms::check_trusted_comment(parse(text), key, file);
      return "";
    } catch (const std::runtime_error& e) {
      return e.what();
    }
  };
  auto forged = good;
  // Names the file that the row asks for but keeps the old global signature. The expected error is
  // the invalid comment, not another file, which shows that the signature is checked before the
  // fields.
  forged.trusted_comment = "timestamp:1765000000\tfile:Veskal-x.deb\thashed";
  auto resigned_by_other = good;
  // Same comment text, but signed by the other signer, so it cannot verify with the key of s.
  resigned_by_other.global_line =
      other.sign_parts_with_comment("content", good.trusted_comment).global_line;
  // Without its signature line a trusted comment counts as missing, while one with a shortened
  // line counts as invalid: 40 characters decode to 30 bytes instead of 64.
  struct row {
    const char* name;
    std::string text;
    const char* file;
    const char* error;
  } rows[] = {
      {"names the file", good.text(), "Veskal.deb", ""},
      {"names another file", good.text(), "Veskal-x.deb", "Minisign signature is for another file"},
      {"a name is a whole field", good.text(), "Veskal.de",
       "Minisign signature is for another file"},
      {"comment changed after signing", forged.text(), "Veskal-x.deb",
       "Invalid Minisign trusted comment"},
      {"global signature by another key", resigned_by_other.text(), "Veskal.deb",
       "Invalid Minisign trusted comment"},
      {"no trusted comment", good.untrusted + "\n" + good.signature_line + "\n", "Veskal.deb",
       "Missing Minisign trusted comment"},
      {"trusted comment without its signature line",
       good.untrusted + "\n" + good.signature_line + "\ntrusted comment: " + good.trusted_comment +
           "\n",
       "Veskal.deb", "Missing Minisign trusted comment"},
      {"truncated global signature",
       good.untrusted + "\n" + good.signature_line + "\ntrusted comment: " + good.trusted_comment +
           "\n" + good.global_line.substr(0, 40) + "\n",
       "Veskal.deb", "Invalid Minisign trusted comment"},
  };
  for (const auto& r : rows) EXPECT_EQ(check_error(r.text, s.key(), r.file), r.error) << r.name;
}

TEST(PublicKey, FromTheKeyLineOrTheWholeFile) {
  updater_test::signer s;
  // The bare line has no LF, so the parser takes the rest of the text as one line.
  const auto line = ms::parse_public_key(s.public_key_line());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->key_id, s.key().key_id);
  EXPECT_EQ(line->key, s.key().key);
  const auto file =
      ms::parse_public_key("untrusted comment: minisign public key\n" + s.public_key_line() + "\n");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->key_id, s.key().key_id);
  EXPECT_FALSE(ms::parse_public_key(""));
  // 40 characters decode to at most 30 bytes, short of the 42 a key needs.
  EXPECT_FALSE(ms::parse_public_key(s.public_key_line().substr(0, 40)));
}

}  // namespace
