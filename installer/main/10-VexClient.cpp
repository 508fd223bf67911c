/*
 * Runs the client's removal and exits with its result.
 */
#include "installer/steps.hpp"

int main() { return installer::client_removal(); }
