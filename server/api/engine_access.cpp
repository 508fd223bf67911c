#include "server/api/engine_access.hpp"

#include "engine/frame/engine.hpp"

namespace VexStr {

void wait_for_engine() {
  if (std::shared_ptr<engine_startup> engine = current_engine()) engine->wait_ready();
  lxt::check_initialized();
}

proofing_settings engine_settings_in_use() {
  std::shared_ptr<engine_startup> engine = current_engine();
  return engine ? engine->settings() : proofing_settings{};
}

}  // namespace VexStr
