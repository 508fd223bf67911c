#pragma once
// Every fixed location of the installation, resolved under one root so that tests
// and local runs need no root rights. The root is VESKAL_ROOT (default "/").
#include <filesystem>
#include <string>
#include <string_view>

namespace platx::paths {

namespace fs = std::filesystem;

fs::path root();
fs::path maker_dir();                               // opt/morvik
fs::path support_dir();                             // opt/morvik/veskal
fs::path default_collection_dir();                  // support/Zbirke
fs::path preuninstall_dir();                        // support/preuninstall.d
fs::path system_settings(std::string_view domain);  // etc/veskal/<domain>.plist
fs::path user_settings(std::string_view domain);    // $XDG_CONFIG_HOME/veskal/<domain>.plist
fs::path job_description(std::string_view label);   // etc/veskal/jobs/<label>.plist
fs::path systemd_unit_dir();                        // etc/systemd/system
fs::path resources_dir(std::string_view program);   // usr/share/veskal/<program>
fs::path trust_anchor_dir();                        // usr/local/share/ca-certificates/veskal
fs::path update_dir();                              // var/cache/veskal/update
fs::path receipts_dir();                            // var/lib/veskal/receipts
fs::path home_dir();

}  // namespace platx::paths
