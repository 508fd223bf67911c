#pragma once
// Accounts the install steps hand files and processes to: the service account the server
// runs as (VESKAL_SERVICE_USER / VESKAL_SERVICE_GROUP, default "nobody" / "nogroup": Debian
// has no group "nobody"), the owner of system files, and the user at the console.
#include <sys/types.h>

#include <optional>
#include <string>

namespace platx::account {

struct ids {
  uid_t uid = 0;
  gid_t gid = 0;
};

std::string service_user();
std::string service_group();

// The service account's ids; std::system_error "Failed to get nobody UID" / "... GID"
// when the user or the group does not exist.
ids service_ids();

// Owner of installed system files and of the programs the uninstaller may run: root, or
// the installing user when the steps run without root rights (tests, local runs).
ids system_owner();

// The user of the active session on seat0 (VESKAL_CONSOLE_USER, a user name or id,
// stands in for it); none when nobody is logged in there.
std::optional<uid_t> console_user();

}  // namespace platx::account
