#pragma once
// The spelling service's process: settings, engine start-up, language registration, serving
// and the exit status.
namespace VexOSX {

// 0 when serving ends, 1 after a failure it logs.
int service_main();

}  // namespace VexOSX
