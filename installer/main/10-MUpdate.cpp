/*
 * Runs the update daemon's removal and exits with its result.
 */
#include "installer/steps.hpp"

int main() { return installer::update_daemon_removal(); }
