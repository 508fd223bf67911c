/*
 * Runs the spelling service's removal and exits with its result.
 */
#include "installer/steps.hpp"

int main() { return installer::spelling_service_removal(); }
