#pragma once
// The process-wide registry of the server's long-lived objects, keyed by type. Requests look
// what they need up on every call; a registration withdraws its entry when destroyed.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>

namespace VexStr {

namespace detail {
void register_component(std::type_index type, std::shared_ptr<void> object);
void withdraw_component(std::type_index type) noexcept;
std::shared_ptr<void> find_component(std::type_index type);
}  // namespace detail

// Raises std::runtime_error when no component of the type is registered.
template <class T>
std::shared_ptr<T> get_component() {
  std::shared_ptr<void> found = detail::find_component(typeid(T));
  if (!found)
    throw std::runtime_error(std::string("component not registered: ") + typeid(T).name());
  return std::static_pointer_cast<T>(found);
}

// Holds one registered component. A second registration of a type raises std::logic_error.
template <class T>
class component {
 public:
  explicit component(std::shared_ptr<T> object) : object_(std::move(object)), type_(typeid(T)) {
    detail::register_component(type_, object_);
  }
  // Registers a polymorphic object under its own dynamic type.
  component(std::shared_ptr<T> object,
            std::type_index dynamic_type) requires std::is_polymorphic_v<T>
      : object_(std::move(object)), type_(dynamic_type) {
    detail::register_component(type_,
                               std::shared_ptr<void>(object_, dynamic_cast<void*>(object_.get())));
  }
  ~component() { detail::withdraw_component(type_); }
  component(const component&) = delete;
  component& operator=(const component&) = delete;

  const std::shared_ptr<T>& get() const { return object_; }

 private:
  std::shared_ptr<T> object_;
  std::type_index type_;
};

}  // namespace VexStr
