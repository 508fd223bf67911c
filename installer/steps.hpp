#pragma once
// The install and removal steps; each returns its program's exit status.
namespace installer {

int server_setup();              // 50-VexStr
int server_removal();            // 10-VexStr
int update_daemon_setup();       // 90-MUpdate
int update_daemon_removal();     // 10-MUpdate
int spelling_service_setup();    // 50-VexOSX
int spelling_service_removal();  // 10-VexOSX
int client_removal();            // 10-VexClient
int uninstall(int argc, char** argv);

}  // namespace installer
