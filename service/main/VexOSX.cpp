// VexOSX: the spelling and grammar service.
#include "service/service_main.hpp"

int main() { return VexOSX::service_main(); }
