/*
 * Builds a self-signed RSA certificate and its key as DER with mbedtls, and reads such files back
 * for inspection. An entropy object feeds the random_generator inside certificate_generator, which
 * draws the key, the serial and the randomness for signing from it. On one generator, generate_key
 * comes first, then set_certificate, then certificate_der; private_key_der needs only the key.
 * Reading goes through parsed_certificate and parsed_key, which take PEM or DER, while the free
 * functions check the encoding, write PEM and pick out subject values. Each class owns one or more
 * mbedtls contexts and frees them in its destructor.
 */
#include "installer/certificate.hpp"

#include <arpa/inet.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/asn1write.h>
#include <mbedtls/bignum.h>
#include <mbedtls/oid.h>
#include <mbedtls/pem.h>
#include <mbedtls/x509.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "installer/mbedtls_error.hpp"
#include "vantil/strings.hpp"

namespace installer {

// The build has to define these macros as string literals. A comma in one is fine, because
// set_certificate passes the values through append_dn_value.
const char* const maker_identity::email = VESKAL_MAKER_EMAIL;
const char* const maker_identity::legal_name = VESKAL_MAKER_LEGAL_NAME;
const char* const maker_identity::town = VESKAL_MAKER_TOWN;

namespace {

using vantil::mbedtls::check;

// Ten years (365.2425 days each).
constexpr std::time_t validity_seconds = 315569520;

// Gives the 14-digit form that mbedtls takes for validity dates, such as 20300102030405. With its
// NUL that is 15 bytes, so the 16-byte buffer holds any four-digit year; strftime returns 0 when
// the text does not fit.
std::string utc_text(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[16];
  if (std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm) == 0)
    throw std::runtime_error("strftime failed");
  return text;
}

// Runs an mbedtls DER writer (which fills the end of its buffer) with a growing buffer.
template <typename Write>
bytes write_der(Write write, const char* failure) {
  bytes buffer(2048);
  for (;;) {
    // The writer returns the length and leaves the data at the end of the buffer: with 800 written
    // into 2048 bytes, the result is bytes 1248 to 2047. Only a buffer that is too small leads to
    // another round, with twice the size; other codes go to check, as the subtraction needs a real
    // length.
    const int written = write(buffer.data(), buffer.size());
    if (written == MBEDTLS_ERR_ASN1_BUF_TOO_SMALL) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    check(written, failure);
    bytes out(buffer.end() - written, buffer.end());
    return out;
  }
}

// GeneralNames (RFC 5280 4.2.1.6); mbedtls 2.28 has no setter for it.
bytes subject_alt_name_extension(const std::vector<subject_alt_name>& names) {
  bytes buffer(1024);
  unsigned char* const start = buffer.data();
  // ASN.1 is written backwards here: p starts past the end and moves down, so each value goes in
  // before its length and tag. The names are walked in reverse to come out in their given order.
  unsigned char* p = start + buffer.size();
  std::size_t length = 0;
  const char* failure = "mbedtls_x509write_crt_set_subject_alternative_name failed";
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    std::size_t entry = 0;
    if (it->type == subject_alt_name::kind::ipv4) {
      unsigned char address[4];
      if (::inet_pton(AF_INET, it->text.c_str(), address) != 1)
        throw std::runtime_error("mbedtls_x509_crt_parse_cn_inet_pton failed");
      entry += check(mbedtls_asn1_write_raw_buffer(&p, start, address, sizeof address), failure);
      entry += check(mbedtls_asn1_write_len(&p, start, entry), failure);
      entry += check(mbedtls_asn1_write_tag(&p, start, MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7), failure);
    } else {
      // A DNS name is stored as its characters: localhost takes 9 bytes plus length and tag, 11 in
      // all.
      entry += check(
          mbedtls_asn1_write_raw_buffer(
              &p, start, reinterpret_cast<const unsigned char*>(it->text.data()), it->text.size()),
          failure);
      entry += check(mbedtls_asn1_write_len(&p, start, entry), failure);
      entry += check(mbedtls_asn1_write_tag(&p, start, MBEDTLS_ASN1_CONTEXT_SPECIFIC | 2), failure);
    }
    length += entry;
  }
  length += check(mbedtls_asn1_write_len(&p, start, length), failure);
  length += check(
      mbedtls_asn1_write_tag(&p, start, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE), failure);
  return bytes(p, p + length);
}

// A SEQUENCE with one OID, written backwards as above. mbedtls_asn1_write_oid adds the OID's own
// tag and length, so the 8-byte OID takes 10 bytes and the whole extension 12, well within the
// buffer.
bytes server_auth_extension() {
  unsigned char buffer[64];
  unsigned char* p = buffer + sizeof buffer;
  const char* failure = "mbedtls_x509write_crt_set_ext_key_usage failed";
  std::size_t length = check(mbedtls_asn1_write_oid(&p, buffer, MBEDTLS_OID_SERVER_AUTH,
                                                    MBEDTLS_OID_SIZE(MBEDTLS_OID_SERVER_AUTH)),
                             failure);
  length += check(mbedtls_asn1_write_len(&p, buffer, length), failure);
  length +=
      check(mbedtls_asn1_write_tag(&p, buffer, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE),
            failure);
  return bytes(p, p + length);
}

// A positive 128-bit serial from the generator: a regenerated certificate must never
// repeat an issuer and serial that a browser has already seen.
void set_random_serial(mbedtls_x509write_cert* writer, mbedtls_ctr_drbg_context* random) {
  const char* failure = "mbedtls_x509write_crt_set_serial_raw failed";
  unsigned char serial[16];
  do {
    check(mbedtls_ctr_drbg_random(random, serial, sizeof serial), failure);
    // Clearing the top bit keeps the DER integer positive within 16 bytes: a first byte of 0xff
    // becomes 0x7f. The loop then draws again in the rare case that all bytes are zero.
    serial[0] &= 0x7f;
  } while (
      std::all_of(std::begin(serial), std::end(serial), [](unsigned char b) { return b == 0; }));
  mbedtls_mpi value;
  mbedtls_mpi_init(&value);
  const int read = mbedtls_mpi_read_binary(&value, serial, sizeof serial);
  const int set = read == 0 ? mbedtls_x509write_crt_set_serial(writer, &value) : read;
  // The number is freed before the result is checked, so that an exception from check cannot leak
  // it; the writer has its own copy by then.
  mbedtls_mpi_free(&value);
  check(set, failure);
}

// mbedtls's parsers take PEM only with its terminating NUL counted.
bytes parser_input(bytes data) {
  // Only data with a PEM marker gets the extra byte; DER goes through with its exact length.
  static constexpr std::string_view begin = "-----BEGIN";
  if (std::search(data.begin(), data.end(), begin.begin(), begin.end()) != data.end())
    data.push_back('\0');
  return data;
}

// Returns a copy of the first entry with this OID, or an empty string if there is none. Lengths
// are compared first, so memcmp never reads past a shorter OID.
std::string name_value(const mbedtls_x509_name* name, const char* oid, std::size_t oid_size) {
  for (; name; name = name->next) {
    if (name->oid.len == oid_size && std::memcmp(name->oid.p, oid, oid_size) == 0)
      return std::string(reinterpret_cast<const char*>(name->val.p), name->val.len);
  }
  return {};
}

}  // namespace

std::vector<subject_alt_name> server_names() {
  return {{subject_alt_name::kind::dns, "localhost"}, {subject_alt_name::kind::ipv4, "127.0.0.1"}};
}

// Follows mbedtls's callback contract: 0 with the delivered count on success, an error code
// otherwise. It either fills the whole request or fails, and it may block for as long as the
// device gives too little.
int dev_random_entropy_source(void*, unsigned char* output, std::size_t length,
                              std::size_t* delivered) {
  std::ifstream in("/dev/random", std::ios::binary);
  if (!in) return MBEDTLS_ERR_ENTROPY_SOURCE_FAILED;
  std::size_t done = 0;
  while (done < length) {
    in.read(reinterpret_cast<char*>(output + done), static_cast<std::streamsize>(length - done));
    const std::streamsize got = in.gcount();
    // A short read that brought some bytes is kept and continued; end of file with nothing read
    // counts as failure, since waiting would not help.
    if (in.bad() || (got == 0 && in.eof())) return MBEDTLS_ERR_ENTROPY_SOURCE_FAILED;
    done += static_cast<std::size_t>(got);
    if (done < length) {
      // A short read leaves eofbit and failbit set, and the next read would fetch nothing until
      // they are cleared.
      in.clear();
      std::this_thread::sleep_for(std::chrono::seconds(1));  // the pool is still filling
    }
  }
  *delivered = length;
  return 0;
}

entropy::entropy() {
  mbedtls_entropy_init(&context_);
  // The 32 is the least number of bytes mbedtls must gather from this source before it releases
  // any entropy.
  const int r = mbedtls_entropy_add_source(&context_, dev_random_entropy_source, nullptr, 32,
                                           MBEDTLS_ENTROPY_SOURCE_STRONG);
  if (r != 0) {
    // A constructor that throws never reaches its destructor, so the context is freed here. The
    // other constructors below that can fail after their init call do the same.
    mbedtls_entropy_free(&context_);
    throw vantil::mbedtls::runtime_error(r, "mbedtls_entropy_add_source failed");
  }
}
entropy::~entropy() { mbedtls_entropy_free(&context_); }

random_generator::random_generator(entropy& source, std::string_view personalisation) {
  mbedtls_ctr_drbg_init(&context_);
  // The DRBG keeps the pointer to the entropy context and calls it again when it reseeds, so the
  // entropy object must outlive this one.
  const int r = mbedtls_ctr_drbg_seed(
      &context_, mbedtls_entropy_func, source.get(),
      reinterpret_cast<const unsigned char*>(personalisation.data()), personalisation.size());
  if (r != 0) {
    mbedtls_ctr_drbg_free(&context_);
    throw vantil::mbedtls::runtime_error(r, "Failed to seed the RNG");
  }
}
random_generator::~random_generator() { mbedtls_ctr_drbg_free(&context_); }

certificate_generator::certificate_generator(entropy& source) : random_(source, "VexStr") {
  mbedtls_pk_init(&key_);
  mbedtls_x509write_crt_init(&writer_);
}

certificate_generator::~certificate_generator() {
  mbedtls_x509write_crt_free(&writer_);
  mbedtls_pk_free(&key_);
}

// Call it once per generator: mbedtls_pk_setup refuses a context that is already set up. The setup
// has to come first, because it allocates the RSA context that the generation step fills.
void certificate_generator::generate_key() {
  check(mbedtls_pk_setup(&key_, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)),
        "mbedtls_pk_setup failed");
  check(mbedtls_rsa_gen_key(mbedtls_pk_rsa(key_), mbedtls_ctr_drbg_random, random_.get(), 2048,
                            65537),
        "mbedtls_rsa_gen_key failed");
}

void certificate_generator::set_certificate(const std::vector<subject_alt_name>& names) {
  // The same key serves as subject and issuer, which makes the certificate self-signed. The writer
  // stores pointers to key_, not copies, and the key identifiers below are computed from them, so
  // these calls must precede those.
  mbedtls_x509write_crt_set_subject_key(&writer_, &key_);
  mbedtls_x509write_crt_set_issuer_key(&writer_, &key_);

  std::string dn = "CN=";
  // The first name becomes the common name; an empty list leaves it blank.
  append_dn_value(dn, names.empty() ? std::string_view() : std::string_view(names.front().text));
  const std::pair<const char*, const char*> parts[] = {{",emailAddress=", maker_identity::email},
                                                       {",OU=", organisational_unit},
                                                       {",O=", maker_identity::legal_name},
                                                       {",L=", maker_identity::town},
                                                       {",ST=", "Slovenia"},
                                                       {",C=", "SI"}};
  // The commas in the labels separate the parts and stay bare, while those inside values are
  // escaped. The result has the form CN=localhost, then the maker's values, then ST=Slovenia,C=SI,
  // and is used for both subject and issuer.
  for (const auto& [label, value] : parts) {
    dn += label;
    append_dn_value(dn, value);
  }
  check(mbedtls_x509write_crt_set_subject_name(&writer_, dn.c_str()),
        "mbedtls_x509write_crt_set_subject_name failed");
  check(mbedtls_x509write_crt_set_issuer_name(&writer_, dn.c_str()),
        "mbedtls_x509write_crt_set_issuer_name failed");

  mbedtls_x509write_crt_set_version(&writer_, MBEDTLS_X509_CRT_VERSION_3);
  mbedtls_x509write_crt_set_md_alg(&writer_, MBEDTLS_MD_SHA256);
  set_random_serial(&writer_, random_.get());

  const std::time_t now = std::time(nullptr);
  check(mbedtls_x509write_crt_set_validity(&writer_, utc_text(now).c_str(),
                                           utc_text(now + validity_seconds).c_str()),
        "mbedtls_x509write_crt_set_validity failed");
  // 0 marks the certificate as not being a CA, and -1 means no path length is given.
  check(mbedtls_x509write_crt_set_basic_constraints(&writer_, 0, -1),
        "mbedtls_x509write_crt_set_basic_constraints failed");
  check(mbedtls_x509write_crt_set_subject_key_identifier(&writer_),
        "mbedtls_x509write_crt_set_subject_key_identifier failed");
  check(mbedtls_x509write_crt_set_authority_key_identifier(&writer_),
        "mbedtls_x509write_crt_set_authority_key_identifier failed");
  check(mbedtls_x509write_crt_set_key_usage(
            &writer_, MBEDTLS_X509_KU_DIGITAL_SIGNATURE | MBEDTLS_X509_KU_KEY_ENCIPHERMENT),
        "mbedtls_x509write_crt_set_key_usage failed");

  // Browsers match the host against these names rather than the common name. The 0 in the call
  // marks the extension as not critical; mbedtls copies the bytes, so the local vector may go
  // afterwards.
  const bytes san = subject_alt_name_extension(names);
  check(mbedtls_x509write_crt_set_extension(&writer_, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                            MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0,
                                            san.data(), san.size()),
        "mbedtls_x509write_crt_set_subject_alternative_name failed");
  const bytes eku = server_auth_extension();
  check(mbedtls_x509write_crt_set_extension(&writer_, MBEDTLS_OID_EXTENDED_KEY_USAGE,
                                            MBEDTLS_OID_SIZE(MBEDTLS_OID_EXTENDED_KEY_USAGE), 0,
                                            eku.data(), eku.size()),
        "mbedtls_x509write_crt_set_ext_key_usage failed");
  check(mbedtls_x509write_crt_set_ns_cert_type(&writer_, MBEDTLS_X509_NS_CERT_TYPE_SSL_SERVER),
        "mbedtls_x509write_crt_set_ns_cert_type failed");
}

// Signs anew on each call with the issuer key, so the key and all fields must be set by then.
bytes certificate_generator::certificate_der() {
  return write_der(
      [this](unsigned char* buffer, std::size_t size) {
        return mbedtls_x509write_crt_der(&writer_, buffer, size, mbedtls_ctr_drbg_random,
                                         random_.get());
      },
      "mbedtls_x509write_crt_der failed");
}

// For an RSA key mbedtls writes the plain, unencrypted PKCS#1 structure.
bytes certificate_generator::private_key_der() {
  return write_der(
      [this](unsigned char* buffer, std::size_t size) {
        return mbedtls_pk_write_key_der(&key_, buffer, size);
      },
      "mbedtls_pk_write_key_der failed");
}

void append_dn_value(std::string& text, std::string_view value) {
  const std::size_t commas = static_cast<std::size_t>(std::count(value.begin(), value.end(), ','));
  // The final length is the old text plus the value plus one backslash per comma: "a,b" adds 4
  // characters. Subtracting from max_size instead of adding the sizes keeps the test itself from
  // wrapping.
  if (value.size() > text.max_size() - text.size() - commas)
    throw std::length_error("add overflow");
  for (char c : value) {
    if (c == ',') text += '\\';
    text += c;
  }
}

bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::system_error(errno, std::generic_category(),
                            "Failed to open " + path.string() + " for reading");
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// bytes_ keeps the file exactly as read; the NUL that PEM needs goes only onto the copy handed to
// the parser.
parsed_certificate::parsed_certificate(const fs::path& path) : bytes_(read_file(path)) {
  mbedtls_x509_crt_init(&crt_);
  const bytes input = parser_input(bytes_);
  const int r = mbedtls_x509_crt_parse(&crt_, input.data(), input.size());
  // For PEM input with several certificates mbedtls returns a positive count of those it could not
  // parse, so a partly readable file is refused too.
  if (r != 0) {
    mbedtls_x509_crt_free(&crt_);
    throw vantil::mbedtls::runtime_error(r, "Failed to parse " + path.string());
  }
}
parsed_certificate::~parsed_certificate() { mbedtls_x509_crt_free(&crt_); }

parsed_key::parsed_key(const fs::path& path) {
  mbedtls_pk_init(&pk_);
  bytes input = parser_input(read_file(path));
  // No password is passed, so an encrypted key fails to parse. The input is wiped before the
  // result is looked at, which covers both outcomes.
  const int r = mbedtls_pk_parse_key(&pk_, input.data(), input.size(), nullptr, 0);
  mbedtls_platform_zeroize(input.data(), input.size());
  if (r != 0) {
    mbedtls_pk_free(&pk_);
    throw vantil::mbedtls::runtime_error(r, "Failed to parse " + path.string());
  }
}
parsed_key::~parsed_key() { mbedtls_pk_free(&pk_); }

bool is_der_certificate(const bytes& data) {
  mbedtls_x509_crt crt;
  mbedtls_x509_crt_init(&crt);
  // The parser accepts bytes after the certificate, so the length it consumed is compared with the
  // whole: 900 bytes plus a line feed give 900 against 901, hence false. PEM text already fails in
  // the parser.
  const bool ok = !data.empty() &&
                  mbedtls_x509_crt_parse_der(&crt, data.data(), data.size()) == 0 &&
                  crt.raw.len == data.size();
  mbedtls_x509_crt_free(&crt);
  return ok;
}

std::string certificate_pem(const bytes& der) {
  // Base64 needs four characters for three bytes, plus line feeds and the two marker lines. 900
  // bytes become 1273 characters and a NUL, against a buffer of 1928.
  std::string pem(der.size() * 2 + 128, '\0');
  std::size_t length = 0;
  check(mbedtls_pem_write_buffer("-----BEGIN CERTIFICATE-----\n", "-----END CERTIFICATE-----\n",
                                 der.data(), der.size(),
                                 reinterpret_cast<unsigned char*>(pem.data()), pem.size(), &length),
        "mbedtls_pem_write_buffer failed");
  pem.resize(length > 0 ? length - 1 : 0);  // the length counts the terminating NUL
  return pem;
}

// The order must match the members of subject_fields, as they are filled by position.
subject_fields subject_of(const mbedtls_x509_crt& crt) {
  return {
      name_value(&crt.subject, MBEDTLS_OID_AT_CN, MBEDTLS_OID_SIZE(MBEDTLS_OID_AT_CN)),
      name_value(&crt.subject, MBEDTLS_OID_AT_ORG_UNIT, MBEDTLS_OID_SIZE(MBEDTLS_OID_AT_ORG_UNIT)),
      name_value(&crt.subject, MBEDTLS_OID_AT_ORGANIZATION,
                 MBEDTLS_OID_SIZE(MBEDTLS_OID_AT_ORGANIZATION))};
}

}  // namespace installer
