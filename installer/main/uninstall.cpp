/*
 * Passes the command line to uninstall and exits with its result.
 */
#include "installer/steps.hpp"

int main(int argc, char** argv) { return installer::uninstall(argc, argv); }
