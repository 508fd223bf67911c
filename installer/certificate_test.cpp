// The server's certificate step (the first half of 50-VexStr): a new pair read back with
// openssl, reuse on a second run, and a new pair whenever the old one cannot be used.
#include <sys/stat.h>

#include "installer/certificate.hpp"
#include "installer/installer_test_support.hpp"

namespace {

using namespace installer::testing;

// A failing command is recorded but does not stop the test; the caller goes on with whatever was
// printed.
std::string openssl(const std::vector<std::string>& arguments) {
  const platx::tools::result r = platx::tools::run("/usr/bin/openssl", arguments);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  return r.output;
}

// Runs the step in the fixture's own directory tree and reads the results back from there. The
// members are public, dir_ included, because the damage functions below are plain functions that
// reach them through a reference.
class certificate_step : public installer_test {
 public:
  fs::path certificate() const { return support() / "VexStr.cer"; }
  fs::path key() const { return support() / "VexStr.key"; }
  fs::path trust_folder() const { return root() / "usr/local/share/ca-certificates/veskal"; }

  std::string describe() const {
    return openssl({"x509", "-inform", "DER", "-in", certificate().string(), "-noout", "-subject",
                    "-serial", "-ext", "subjectAltName,extendedKeyUsage,basicConstraints"});
  }
  // Returns the printed line as it is, with "serial=" in front and the line feed at the end.
  std::string serial() const {
    return openssl({"x509", "-inform", "DER", "-in", certificate().string(), "-noout", "-serial"});
  }

  // The order of a directory listing is unspecified, so callers check for exactly one file before
  // they use the first. A missing folder throws.
  std::vector<fs::path> trusted_files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(trust_folder())) out.push_back(e.path());
    return out;
  }

  // A failed ASSERT leaves only this helper; the calling test carries on.
  void install() { ASSERT_EQ(run_step("50-VexStr"), 0) << log(); }
  using installer_test::dir_;
};

TEST_F(certificate_step, MakesATrustedSelfSignedServerCertificate) {
  install();
  const std::string text = describe();
  EXPECT_NE(
      text.find(
          "subject=CN = localhost, emailAddress = info@morvik.si, OU = Morvik Veskal Server, O = " +
          std::string(VESKAL_MAKER_LEGAL_NAME)),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("DNS:localhost, IP Address:127.0.0.1"), std::string::npos) << text;
  EXPECT_NE(text.find("TLS Web Server Authentication"), std::string::npos) << text;
  EXPECT_NE(text.find("CA:FALSE"), std::string::npos) << text;
  // A random positive 128-bit serial: 16 bytes at most, the first below 0x80.
  const std::string hex = serial().substr(std::string("serial=").size());
  EXPECT_GE(hex.size(), 20u) << hex;  // 128 random bits: far more than a counter's few digits
  // 16 bytes print as 32 hex digits, and the line feed makes 33.
  EXPECT_LE(hex.size(), 33u) << hex;
  // Only at full length is the first digit the top half of byte 16: 7F passes, 80 would not. A
  // shorter serial has a zero top byte and is positive anyway.
  if (hex.size() == 33) {
    EXPECT_LT(std::stoi(hex.substr(0, 1), nullptr, 16), 8) << hex;
  }

  // The key is private before it holds anything and pairs with the certificate.
  struct stat st {};
  ASSERT_EQ(::stat(key().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  // Both commands print the public key in the same PEM form, so equal text means that key and
  // certificate belong together.
  EXPECT_EQ(
      openssl({"pkey", "-inform", "DER", "-in", key().string(), "-pubout"}),
      openssl({"x509", "-inform", "DER", "-in", certificate().string(), "-noout", "-pubkey"}));

  // The system trusts it: a PEM copy in the CA folder and the CA store rebuilt.
  const std::vector<fs::path> trusted = trusted_files();
  ASSERT_EQ(trusted.size(), 1u);
  // Turned back into DER, the trusted copy must equal the server's certificate byte for byte.
  EXPECT_EQ(openssl({"x509", "-in", trusted[0].string(), "-outform", "DER"}),
            read_text(certificate()));
  EXPECT_EQ(recorded().front(), "update-ca-certificates");
}

TEST_F(certificate_step, ASecondRunReusesThePair) {
  install();
  const std::string cer = read_text(certificate()), k = read_text(key());
  // The mode is changed on purpose: reuse must also put the key back to owner read and write.
  // Removing the record leaves only the second run's commands in it, so the loop at the end can
  // show that the CA store was not rebuilt.
  fs::permissions(key(), fs::perms::owner_read | fs::perms::group_read);
  std::filesystem::remove(record_file());
  install();
  EXPECT_EQ(read_text(certificate()), cer);
  EXPECT_EQ(read_text(key()), k);
  EXPECT_NE(log().find("Reusing VexStr HTTPS certificate"), std::string::npos) << log();
  EXPECT_EQ((fs::status(key()).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
  for (const std::string& line : recorded()) EXPECT_NE(line, "update-ca-certificates");
}

// Each damage makes the step replace both files and the trusted copy.
struct damage_case {
  // Also the suffix of the test's name, so it may hold only letters and digits.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they get all
  // they need from the fixture.
  void (*damage)(certificate_step&);
  const char* reason;  // logged before the new pair is made
};

class damaged_pair : public certificate_step, public ::testing::WithParamInterface<damage_case> {};

TEST_P(damaged_pair, GetsANewPair) {
  install();
  // Both are read before the damage, since one case rewrites the certificate as PEM and serial()
  // expects DER.
  const std::string old_cer = read_text(certificate()), old_serial = serial();
  GetParam().damage(*this);
  install();
  EXPECT_NE(log().find(GetParam().reason), std::string::npos) << log();
  EXPECT_NE(log().find("Creating a new VexStr HTTPS certificate"), std::string::npos);
  EXPECT_NE(read_text(certificate()), old_cer);
  EXPECT_NE(serial(), old_serial);
  EXPECT_EQ(
      openssl({"pkey", "-inform", "DER", "-in", key().string(), "-pubout"}),
      openssl({"x509", "-inform", "DER", "-in", certificate().string(), "-noout", "-pubkey"}));
  // The old certificate of the same identity is no longer trusted; only the new one is.
  const std::vector<fs::path> trusted = trusted_files();
  ASSERT_EQ(trusted.size(), 1u);
  EXPECT_EQ(openssl({"x509", "-in", trusted[0].string(), "-outform", "DER"}),
            read_text(certificate()));
}

// GarbageKey and TruncatedKey must fail in the parser, MissingKey already when the file is opened.
// The remaining cases leave files that parse, so the step has to notice the mismatch, the encoding
// or the lost trust by itself.
INSTANTIATE_TEST_SUITE_P(
    cases, damaged_pair,
    ::testing::Values(
        damage_case{"GarbageKey", [](certificate_step& t) { write_text(t.key(), "not a key"); },
                    "Failed to parse"},
        damage_case{
            "TruncatedKey",
            [](certificate_step& t) { write_text(t.key(), read_text(t.key()).substr(0, 100)); },
            "Failed to parse"},
        damage_case{"KeyOfAnotherPair",
                    [](certificate_step& t) {
                      // The foreign key is a valid one in DER form, so parsing succeeds and only
                      // the comparison with the certificate can reject it.
                      openssl({"genrsa", "-out", (t.dir_.path() / "other.pem").string(), "2048"});
                      openssl({"rsa", "-in", (t.dir_.path() / "other.pem").string(), "-outform",
                               "DER", "-out", t.key().string()});
                    },
                    "Certificate and private key do not match"},
        damage_case{"MissingKey", [](certificate_step& t) { fs::remove(t.key()); }, "for reading"},
        damage_case{"PemCertificate",
                    [](certificate_step& t) {
                      // The certificate stays the same and only its encoding changes.
                      // parsed_certificate would accept it, so a separate check for DER is what
                      // this case exercises.
                      write_text(t.certificate(), openssl({"x509", "-inform", "DER", "-in",
                                                           t.certificate().string()}));
                    },
                    "Certificate is not DER encoded"},
        damage_case{"NotTrusted",
                    [](certificate_step& t) {
                      // The system no longer trusts it; an older certificate of the same identity is there.
                      for (const fs::path& p : t.trusted_files()) fs::remove(p);
                      // The common name is in capitals, unlike the step's own localhost. As the
                      // test expects a single trusted file afterwards, the step must ignore case
                      // when it looks for older certificates of its identity.
                      openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                               (t.dir_.path() / "old.pem").string(), "-out",
                               (t.trust_folder() / "VexStr-old.crt").string(), "-days", "1",
                               "-subj",
                               "/CN=LOCALHOST/OU=Morvik Veskal Server/O=" +
                                   std::string(VESKAL_MAKER_LEGAL_NAME)});
                    },
                    "Certificate not found in System keychain"}),
    [](const ::testing::TestParamInfo<damage_case>& info) { return std::string(info.param.name); });

// Each comma is escaped on its own, so ",," grows from two to four characters, and an empty value
// adds nothing. The text starts as "O=" to show that what was there before is kept.
TEST(certificate_names, DistinguishedNameValuesEscapeCommas) {
  const struct {
    const char* value;
    const char* written;
  } cases[] = {{"Morvik d.o.o.", "Morvik d.o.o."},
               {"Morvik, d.o.o.", "Morvik\\, d.o.o."},
               {",,", "\\,\\,"},
               {"", ""}};
  for (const auto& c : cases) {
    std::string text = "O=";
    installer::append_dn_value(text, c.value);
    EXPECT_EQ(text, std::string("O=") + c.written) << c.value;
  }
}

TEST_F(certificate_step, AnUnknownServiceAccountFailsBeforeTheKeyHoldsAByte) {
  ::setenv("VESKAL_SERVICE_USER", "no-such-user-veskal", 1);
  EXPECT_EQ(run_step("50-VexStr"), 1);
  EXPECT_NE(log().find("Failed to get nobody UID"), std::string::npos) << log();
  // file_size throws for a missing file, so this also requires that the key file was already
  // created, empty, when the step gave up.
  EXPECT_EQ(fs::file_size(key()), 0u);
}

}  // namespace
