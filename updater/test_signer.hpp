/*
 * Generates a fresh Ed25519 key pair and signs byte strings into complete signature texts, so that
 * tests can serve both valid and deliberately spoilt files. The constructor fills the keys and the
 * key id that the other methods share. sign() goes through sign_parts() to
 * sign_parts_with_comment(), which signs the content and then has global_signature() cover that
 * signature together with the comment. A test that needs a mismatch takes the parts, changes a
 * field and joins them with text().
 */
#pragma once
// Test support: a Minisign key pair made with libsodium, and signature files in the
// format the minisign tool writes (prehashed unless told otherwise).
#include <sodium.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "updater/minisign.hpp"

namespace updater_test {

inline std::string base64(const unsigned char* data, std::size_t length) {
  std::string out(sodium_base64_encoded_len(length, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, length, sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating NUL, which must not stay in the string: 74 bytes
  // need 101 characters of room but give 100 of text.
  out.resize(std::strlen(out.c_str()));
  return out;
}

class signer {
 public:
  signer() {
    // A second call returns 1, not an error, so several signers can live in one process.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init");
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  vantil::minisign::public_key key() const {
    vantil::minisign::public_key k;
    // Reads the id as little-endian: key_id_[0] ends up lowest, so the bytes 01 02 and six zeros
    // give 0x0201.
    for (int i = 7; i >= 0; --i) k.key_id = (k.key_id << 8) | key_id_[i];
    k.key = public_key_;
    return k;
  }

  // The Base64 line of the public key file.
  std::string public_key_line() const {
    unsigned char bytes[42] = {'E', 'd'};
    std::memcpy(bytes + 2, key_id_.data(), 8);
    std::memcpy(bytes + 10, public_key_.data(), 32);
    return base64(bytes, sizeof bytes);
  }

  struct parts {
    std::string untrusted = "untrusted comment: signature from a test key";
    std::string signature_line;
    std::string trusted_comment;
    std::string global_line;
    std::string text() const {
      return untrusted + "\n" + signature_line + "\n" + "trusted comment: " + trusted_comment +
             "\n" + global_line + "\n";
    }
  };

  // The signature file of content, its trusted comment naming file_name the way
  // minisign does.
  parts sign_parts(std::string_view content, std::string_view file_name,
                   char algorithm = 'D') const {
    return sign_parts_with_comment(
        content, "timestamp:1765000000\tfile:" + std::string(file_name) + "\thashed", algorithm);
  }

  // With 'D' the signature covers the 64-byte BLAKE2b hash of the content, with another letter the
  // content itself. The letter is written into the signature line either way, and the comment is
  // taken as given.
  parts sign_parts_with_comment(std::string_view content, const std::string& comment,
                                char algorithm = 'D') const {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(content.data()),
                       content.size(), nullptr, 0);
    unsigned char line[74] = {'E', static_cast<unsigned char>(algorithm)};
    std::memcpy(line + 2, key_id_.data(), 8);
    if (algorithm == 'D')
      crypto_sign_detached(line + 10, nullptr, hash, sizeof hash, secret_key_.data());
    else
      crypto_sign_detached(line + 10, nullptr,
                           reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                           secret_key_.data());
    parts p;
    p.signature_line = base64(line, sizeof line);
    p.trusted_comment = comment;
    p.global_line = global_signature(line + 10, comment);
    return p;
  }

  std::string sign(std::string_view content, std::string_view file_name,
                   char algorithm = 'D') const {
    return sign_parts(content, file_name, algorithm).text();
  }

  // The Base64 global signature over a signature and a trusted comment.
  std::string global_signature(const unsigned char* signature, const std::string& comment) const {
    // The length is passed explicitly because a raw signature may contain zero bytes.
    std::string signed_text(reinterpret_cast<const char*>(signature), 64);
    signed_text += comment;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr,
                         reinterpret_cast<const unsigned char*>(signed_text.data()),
                         signed_text.size(), secret_key_.data());
    return base64(global, sizeof global);
  }

 private:
  std::array<unsigned char, 32> public_key_{};
  std::array<unsigned char, 64> secret_key_{};
  std::array<unsigned char, 8> key_id_{};
};

}  // namespace updater_test
