#pragma once
// The server's TLS identity: an RSA-2048 key and a self-signed certificate for the
// loopback names, made with mbedtls and written as DER.
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

// Values of the certificate's subject besides its common name (build settings).
struct maker_identity {
  static const char* const email;
  static const char* const legal_name;
  static const char* const town;
};
inline constexpr const char* organisational_unit = "Morvik Veskal Server";

struct subject_alt_name {
  enum class kind { dns, ipv4 };
  kind type;
  std::string text;
};
// localhost and 127.0.0.1; the first text is also the common name.
std::vector<subject_alt_name> server_names();

// mbedtls entropy source reading /dev/random until the request is filled.
int dev_random_entropy_source(void* context, unsigned char* output, std::size_t length,
                              std::size_t* delivered);

// The entropy pool with dev_random_entropy_source as its one strong source.
class entropy {
 public:
  entropy();
  ~entropy();
  entropy(const entropy&) = delete;
  entropy& operator=(const entropy&) = delete;
  mbedtls_entropy_context* get() { return &context_; }

 private:
  mbedtls_entropy_context context_;
};

// A CTR_DRBG seeded from the pool with a personalisation text.
class random_generator {
 public:
  random_generator(entropy& source, std::string_view personalisation);
  ~random_generator();
  random_generator(const random_generator&) = delete;
  random_generator& operator=(const random_generator&) = delete;
  mbedtls_ctr_drbg_context* get() { return &context_; }

 private:
  mbedtls_ctr_drbg_context context_;
};

class certificate_generator {
 public:
  explicit certificate_generator(entropy& source);
  ~certificate_generator();
  certificate_generator(const certificate_generator&) = delete;
  certificate_generator& operator=(const certificate_generator&) = delete;

  void generate_key();
  void set_certificate(const std::vector<subject_alt_name>& names);
  bytes certificate_der();
  bytes private_key_der();

 private:
  random_generator random_;
  mbedtls_pk_context key_;
  mbedtls_x509write_cert writer_;
};

// Appends a distinguished-name value with every "," written as "\,".
void append_dn_value(std::string& text, std::string_view value);

// The whole file; std::system_error "Failed to open <path> for reading" when it cannot be read.
bytes read_file(const fs::path& path);
// A parsed certificate / private key (PEM or DER); vantil::mbedtls::runtime_error
// "Failed to parse <path>".
class parsed_certificate {
 public:
  explicit parsed_certificate(const fs::path& path);
  ~parsed_certificate();
  parsed_certificate(const parsed_certificate&) = delete;
  parsed_certificate& operator=(const parsed_certificate&) = delete;
  mbedtls_x509_crt* get() { return &crt_; }
  const bytes& file_bytes() const { return bytes_; }

 private:
  bytes bytes_;
  mbedtls_x509_crt crt_;
};
class parsed_key {
 public:
  explicit parsed_key(const fs::path& path);
  ~parsed_key();
  parsed_key(const parsed_key&) = delete;
  parsed_key& operator=(const parsed_key&) = delete;
  mbedtls_pk_context* get() { return &pk_; }

 private:
  mbedtls_pk_context pk_;
};

// Whether the bytes are one DER certificate (nothing before or after it).
bool is_der_certificate(const bytes& data);

// PEM text of a DER certificate.
std::string certificate_pem(const bytes& der);

// The subject's values of a certificate (empty when it has none).
struct subject_fields {
  std::string common_name, organisational_unit, organisation;
};
subject_fields subject_of(const mbedtls_x509_crt& crt);

}  // namespace installer
