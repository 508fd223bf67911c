/*
 * Keeps one type-erased shared pointer per type under a reader-writer lock, so lookups run side by
 * side while registering and withdrawing have the map to themselves.
 */
#include "server/core/component_registry.hpp"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace VexStr::detail {
namespace {

std::shared_mutex registry_mutex;

std::map<std::type_index, std::shared_ptr<void>>& registry() {
  static std::map<std::type_index, std::shared_ptr<void>> r;
  return r;
}

}  // namespace

void register_component(std::type_index type, std::shared_ptr<void> object) {
  std::unique_lock lock(registry_mutex);
  // emplace leaves an existing entry untouched, so a refused duplicate does not displace the first
  // object.
  if (!registry().emplace(type, std::move(object)).second)
    throw std::logic_error(std::string("component registered twice: ") + type.name());
}

void withdraw_component(std::type_index type) noexcept {
  std::unique_lock lock(registry_mutex);
  registry().erase(type);
}

std::shared_ptr<void> find_component(std::type_index type) {
  std::shared_lock lock(registry_mutex);
  auto it = registry().find(type);
  return it == registry().end() ? nullptr : it->second;
}

}  // namespace VexStr::detail
