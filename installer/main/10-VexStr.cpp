/*
 * Runs the server's removal and exits with its result.
 */
#include "installer/steps.hpp"

int main() { return installer::server_removal(); }
