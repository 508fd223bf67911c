#pragma once
// The server's job description and the systemd units made from it: one service and one
// socket unit per socket name, whose descriptors the server finds by name.
#include <plist/plist.h>

#include <string>
#include <vector>

#include "installer/units.hpp"

namespace installer {

inline constexpr const char* server_label = "si.morvik.Veskal.VexStr";
inline constexpr const char* server_socket_names[] = {"http", "https"};

// Sets the job's keys (Label, ProgramArguments, UserName, GroupName, RunAtLoad, KeepAlive;
// Sockets only when absent); every other key stays.
void set_server_job_keys(plist_t job);

std::string server_socket_unit(const char* socket_name);  // "si.morvik.Veskal.VexStr-http.socket"

// The service unit and a socket unit for each name whose entries resolve to an address.
std::vector<unit_file> server_units(plist_t job);

}  // namespace installer
