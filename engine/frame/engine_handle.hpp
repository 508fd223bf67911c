#pragma once
// A counted use of the engine. Front objects and pooled objects hold one for their whole
// life, so that the engine's release waits for the last of them; while a start-up or a
// release runs, new uses wait. A handle is no lock: it may be copied, moved and dropped on
// any thread, and one thread may hold any number of them.
#include <cstddef>
#include <functional>

namespace lxt {

class engine_handle {
 public:
  // Holds nothing.
  engine_handle() noexcept = default;
  // A new use; waits while a start-up or a release runs.
  static engine_handle acquire();

  engine_handle(const engine_handle& other) noexcept;
  engine_handle(engine_handle&& other) noexcept;
  engine_handle& operator=(engine_handle other) noexcept;
  ~engine_handle();

  bool held() const noexcept { return held_; }
  void reset() noexcept;

 private:
  bool held_ = false;
};

// Start-up or release: waits until no handle is held and no other start-up or release
// runs, then keeps new handles waiting for its life. While it waits, `between_waits` is
// called every few milliseconds; what it throws ends the wait.
class engine_exclusive {
 public:
  explicit engine_exclusive(const std::function<void()>& between_waits = {});
  ~engine_exclusive();
  engine_exclusive(const engine_exclusive&) = delete;
  engine_exclusive& operator=(const engine_exclusive&) = delete;
};

// Handles held now, and start-ups or releases waiting for them; for tests and diagnostics.
std::size_t engine_handles_held();
std::size_t engine_exclusives_waiting();

}  // namespace lxt
