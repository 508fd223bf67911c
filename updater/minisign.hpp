#pragma once
// Reading Minisign signature files and public keys, and checking a signature's
// trusted comment. Only the prehashed form (Ed25519 over BLAKE2b-512) is accepted
// by the download; the parser itself reports whatever algorithm byte it finds.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantil/parser/parser.hpp"
#include "vantil/stream/basic.hpp"

namespace vantil {

// Appends the next line of the stream to line, one byte at a time. The line ends at
// LF, which is not stored; a CR right before it is dropped, any other CR kept. When a
// read leaves the stream's state not ok, the caller ignores what was appended.
void read_line(stream::basic& in, std::string& line);

namespace minisign {

// "untrusted comment:" at start, case-sensitive whatever the flags.
class untrusted_comment : public parser::basic_parser<char> {
 public:
  bool match(const char* text, std::size_t start, std::size_t end,
             parser::match_flags flags) override;
};

struct public_key {
  std::uint64_t key_id = 0;  // bytes 2 to 9 of the key, little-endian
  std::array<unsigned char, 32> key{};
};

// The key from the Base64 line of a Minisign public key file ("RWQ..."), or from the
// whole file; none when no line decodes to an Ed25519 key of 42 bytes.
std::optional<public_key> parse_public_key(std::string_view text);

struct signature {
  std::uint8_t algorithm = 0;  // 'D': prehashed; 'd': legacy
  std::uint64_t key_id = 0;
  std::array<unsigned char, 64> bytes{};
  // The lines after the signature line, when the file has them: the text after
  // "trusted comment: " and the decoded global signature over bytes + that text.
  std::optional<std::string> trusted_comment;
  std::vector<unsigned char> global_signature;
};

// Reads a signature file from the stream's position. Raises std::runtime_error
// "Minisign signature is too short" or "not a Minisign signature".
signature parse_signature(stream::basic& in);

// Base64 (standard alphabet) up to the first NUL: characters outside the alphabet are
// skipped, "=" ends the data, a last group of fewer than four characters is dropped.
std::vector<unsigned char> decode_base64(std::string_view text);

// The trusted comment is signed by the key and names the file that was signed:
// a field "file:<file_name>" among its tab- or space-separated fields. Raises
// std::runtime_error "Missing Minisign trusted comment", "Invalid Minisign trusted
// comment" (the global signature does not verify) or "Minisign signature is for
// another file".
void check_trusted_comment(const signature& sig, const public_key& key, std::string_view file_name);

}  // namespace minisign
}  // namespace vantil
