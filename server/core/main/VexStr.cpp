#include "server/core/server_main.hpp"

int main() { return VexStr::server_main({}); }
