#pragma once
// A process-wide shared object behind a mutex. Replacing it releases the replaced object
// after the lock is given up, so its destructor may wait for threads that read the holder.
#include <memory>
#include <mutex>
#include <utility>

namespace VexStr {

template <class T>
class shared_holder {
 public:
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    return object_;
  }

  void set(std::shared_ptr<T> object) {
    std::shared_ptr<T> replaced;
    {
      std::lock_guard lock(mutex_);
      replaced = std::exchange(object_, std::move(object));
    }
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> object_;
};

}  // namespace VexStr
