#pragma once
// System-wide trust of the server certificate: PEM copies in a folder of the system's CA
// store (update-ca-certificates picks them up). A certificate is present when a file of
// the folder holds the same DER bytes.
#include <filesystem>

#include "installer/certificate.hpp"

namespace installer {

class trust_store {
 public:
  // Creates the folder; std::system_error "Failed to open System keychain" when it cannot.
  explicit trust_store(fs::path folder);

  bool contains(const bytes& der) const;
  // Deletes every certificate whose common name, organisational unit and organisation
  // equal these (ASCII case ignored). std::system_error "Failed to search for certificates".
  void remove_matching(const subject_fields& subject) const;
  // Adds the certificate ("Failed to add cerificate to the System keychain") and has the
  // system's CA store rebuilt ("Failed to mark certificate trusted").
  void install_trusted(const bytes& der) const;
  // Removes the certificates remove_matching would, then the folder when it is empty, and
  // has the system's CA store rebuilt ("Failed to remove certificate trust").
  void remove_trusted(const subject_fields& subject) const;

 private:
  fs::path folder_;
};

}  // namespace installer
