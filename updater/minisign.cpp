/*
 * Parses Minisign public keys and signature files, and checks the trusted comment of a parsed
 * signature. Lines are read or split off, untrusted comments are skipped, and the Base64 line is
 * decoded and cut at fixed offsets into algorithm, key id and key or signature bytes.
 * check_trusted_comment works on the result of parse_signature, which sets the trusted comment and
 * the global signature only as a pair. The content signature itself is just stored here.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace vantil {

void read_line(stream::basic& in, std::string& line) {
  for (;;) {
    char c = 0;
    in.read(&c, 1);
    // Tested before c is used, so a failed read appends nothing. A last line without LF also
    // leaves here, with the state not ok.
    if (in.state() != stream::state_t::ok) return;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return;
    }
    line += c;
  }
}

namespace minisign {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::uint64_t little_endian64(const unsigned char* p) {
  std::uint64_t v = 0;
  // Starts at the highest byte and shifts it up: bytes 01 02 followed by six zeros give 0x0201.
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads one line; false when the stream ended before its LF.
bool next_line(stream::basic& in, std::string& line) {
  line.clear();
  read_line(in, line);
  return in.state() == stream::state_t::ok;
}

}  // namespace

bool untrusted_comment::match(const char* text, std::size_t start, std::size_t end,
                              parser::match_flags) {
  // start > end comes first because the unsigned difference would otherwise wrap to a huge length
  // and let memcmp read past the text.
  if (start > end || end - start < untrusted_prefix.size() ||
      std::memcmp(text + start, untrusted_prefix.data(), untrusted_prefix.size()) != 0)
    return fail();
  return accept(start, start + untrusted_prefix.size());
}

std::vector<unsigned char> decode_base64(std::string_view text) {
  std::vector<unsigned char> out;
  unsigned group[4];
  int count = 0;
  for (unsigned char c : text) {
    if (c == 0) break;
    if (c == '=') {
      // Padding closes the data: "xx=" leaves one byte, "xxx=" two.
      if (count == 2) out.push_back(static_cast<unsigned char>(group[0] << 2 | group[1] >> 4));
      // For "TWE=" the group is 19, 22, 4: 19 << 2 | 22 >> 4 is 77, 'M', and 6 << 4 | 4 >> 2 is
      // 97, 'a'.
      if (count == 3) {
        out.push_back(static_cast<unsigned char>(group[0] << 2 | group[1] >> 4));
        out.push_back(static_cast<unsigned char>((group[1] & 0xF) << 4 | group[2] >> 2));
      }
      return out;
    }
    const int v = base64_value(c);
    if (v < 0) continue;
    group[count++] = static_cast<unsigned>(v);
    if (count == 4) {
      out.push_back(static_cast<unsigned char>(group[0] << 2 | group[1] >> 4));
      out.push_back(static_cast<unsigned char>((group[1] & 0xF) << 4 | group[2] >> 2));
      out.push_back(static_cast<unsigned char>((group[2] & 0x3) << 6 | group[3]));
      count = 0;
    }
  }
  return out;
}

std::optional<public_key> parse_public_key(std::string_view text) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.rfind(untrusted_prefix, 0) == 0) continue;
    const std::vector<unsigned char> bytes = decode_base64(line);
    // 2 algorithm bytes, 8 of key id and 32 of key make 42. Blank lines decode to nothing and are
    // passed over here too.
    if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd') continue;
    public_key key;
    key.key_id = little_endian64(bytes.data() + 2);
    std::memcpy(key.key.data(), bytes.data() + 10, key.key.size());
    return key;
  }
  return std::nullopt;
}

signature parse_signature(stream::basic& in) {
  std::string line;
  std::vector<unsigned char> bytes;
  untrusted_comment comment;
  while (next_line(in, line)) {
    if (line.empty() || comment.match(line.c_str(), 0, line.size(), 0)) continue;
    bytes = decode_base64(line);
    break;
  }
  // 2 + 8 + 64 = 74 bytes, checked before any of them is indexed. Still empty when no signature
  // line was found or its LF was missing.
  if (bytes.size() < 74) throw std::runtime_error("Minisign signature is too short");
  if (bytes[0] != 'E') throw std::runtime_error("not a Minisign signature");
  signature sig;
  sig.algorithm = bytes[1];
  sig.key_id = little_endian64(bytes.data() + 2);
  std::memcpy(sig.bytes.data(), bytes.data() + 10, sig.bytes.size());
  if (next_line(in, line) && line.rfind(trusted_prefix, 0) == 0) {
    // Copied out before the next read, because next_line clears line. Without a complete line
    // after it the comment is dropped, and check_trusted_comment reports it as missing.
    std::string text = line.substr(trusted_prefix.size());
    if (next_line(in, line)) {
      sig.trusted_comment = std::move(text);
      sig.global_signature = decode_base64(line);
    }
  }
  return sig;
}

void check_trusted_comment(const signature& sig, const public_key& key,
                           std::string_view file_name) {
  if (!sig.trusted_comment) throw std::runtime_error("Missing Minisign trusted comment");
  const std::string& comment = *sig.trusted_comment;
  std::vector<unsigned char> signed_text(sig.bytes.begin(), sig.bytes.end());
  signed_text.insert(signed_text.end(), comment.begin(), comment.end());
  // The length is tested first because crypto_sign_verify_detached takes no signature length and
  // reads crypto_sign_BYTES bytes. The fields below are looked at only once the text has verified.
  if (sig.global_signature.size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(sig.global_signature.data(), signed_text.data(),
                                  signed_text.size(), key.key.data()) != 0)
    throw std::runtime_error("Invalid Minisign trusted comment");
  const std::string wanted = "file:" + std::string(file_name);
  std::size_t i = 0;
  while (i < comment.size()) {
    const std::size_t end = comment.find_first_of("\t ", i);
    // Compares the whole field, so "file:a.deb" does not match a wanted "file:a.de".
    if (comment.compare(i, end == std::string::npos ? std::string::npos : end - i, wanted) == 0)
      return;
    if (end == std::string::npos) break;
    i = end + 1;
  }
  throw std::runtime_error("Minisign signature is for another file");
}

}  // namespace minisign
}  // namespace vantil
