#pragma once
// Progress reporting and cancellation for long operations, and the adapters
// that compose progress: a share of a host's range, a share installed for the
// length of a batch, and the sum of several workers.
#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantil {

template <typename T>
class progress {
 public:
  virtual ~progress() = default;
  virtual void set_text(std::string_view text) = 0;
  virtual void set_range(T start, T end) = 0;
  virtual void set(T value) = 0;
  virtual void show(bool flag) = 0;
  // True when the operation is to stop; callers then throw user_cancelled.
  virtual bool cancel() = 0;
};

class user_cancelled : public std::runtime_error {
 public:
  user_cancelled() : std::runtime_error("operation cancelled") {}
  explicit user_cancelled(const std::string& message) : std::runtime_error(message) {}
};

// Maps its own (local) range onto the share [share start, share end) of the host's range.
template <typename T>
class global_progress : public progress<T> {
 public:
  explicit global_progress(progress<T>* host = nullptr) noexcept : host_(host) {}

  void set_text(std::string_view text) override {
    if (host_) host_->set_text(text);
  }
  void set_range(T start, T end) override {
    local_start_ = start;
    local_end_ = end;
  }
  void set(T value) override {
    if (!host_ || !(local_start_ < local_end_)) return;
    const T share = share_end_ < share_start_ ? T{0} : share_end_ - share_start_;
    const double fraction =
        static_cast<double>(value - local_start_) / static_cast<double>(local_end_ - local_start_);
    const double product = static_cast<double>(share) * fraction;
    // A value below the local start wraps to a huge fraction; saturate rather
    // than convert an out-of-range double.
    constexpr double limit = static_cast<double>(std::numeric_limits<T>::max());
    const T offset = product >= limit ? std::numeric_limits<T>::max() : static_cast<T>(product);
    host_->set(static_cast<T>(share_start_ + offset));
  }
  void show(bool flag) override {
    if (host_) host_->show(flag);
  }
  bool cancel() override { return host_ ? host_->cancel() : false; }

  progress<T>* host() const noexcept { return host_; }
  void set_host(progress<T>* host) noexcept { host_ = host; }
  void set_share(T start, T end) noexcept {
    share_start_ = start;
    share_end_ = end;
  }
  // The whole range the owner announced to the host; kept for the owner only.
  void set_global(T start, T end) noexcept {
    global_start_ = start;
    global_end_ = end;
  }
  T local_start() const noexcept { return local_start_; }
  T local_end() const noexcept { return local_end_; }
  T global_start() const noexcept { return global_start_; }
  T global_end() const noexcept { return global_end_; }
  T share_start() const noexcept { return share_start_; }
  T share_end() const noexcept { return share_end_; }

 private:
  progress<T>* host_;
  T local_start_ = 1;  // empty until set_range
  T local_end_ = 0;
  T global_start_ = 0;
  T global_end_ = 0;
  T share_start_ = 0;
  T share_end_ = 0;
};

// Takes the place of the progress pointer `place` for its own lifetime, with the
// previous progress as host; the host is told the range [0, range_end). The
// owner sets a share per item (for batches, item i gets [100 i, 100 i + 100)).
template <typename T>
class progress_switcher : public global_progress<T> {
 public:
  progress_switcher(progress<T>*& place, T range_end) : global_progress<T>(place), place_(&place) {
    place = this;
    this->set_global(0, range_end);
    if (this->host()) this->host()->set_range(0, range_end);
  }
  progress_switcher(const progress_switcher&) = delete;
  progress_switcher& operator=(const progress_switcher&) = delete;
  ~progress_switcher() override { *place_ = this->host(); }

  // Item i of a batch reports into the host's units [100 i, 100 i + 100).
  void begin_item(T index) noexcept { this->set_share(index * 100, index * 100 + 100); }

 private:
  progress<T>** place_;
};

// Sums the ranges and positions of several workers into one parent.
template <typename T>
class aggregate_progress {
 public:
  class worker_progress : public progress<T> {
   public:
    explicit worker_progress(aggregate_progress& owner) noexcept : owner_(owner) {}

    void set_text(std::string_view text) override {
      std::shared_lock lock(owner_.mutex_);
      if (owner_.parent_) owner_.parent_->set_text(text);
    }
    void set_range(T start, T end) override {
      const T start_diff = static_cast<T>(start - start_);
      const T end_diff = static_cast<T>(end - end_);
      start_ = start;
      end_ = end;
      const T start_sum = static_cast<T>(owner_.start_sum_.fetch_add(start_diff) + start_diff);
      const T end_sum = static_cast<T>(owner_.end_sum_.fetch_add(end_diff) + end_diff);
      std::shared_lock lock(owner_.mutex_);
      if (owner_.parent_) owner_.parent_->set_range(start_sum, end_sum);
    }
    void set(T value) override {
      const T diff = static_cast<T>(value - value_);
      value_ = value;
      const T sum = static_cast<T>(owner_.value_sum_.fetch_add(diff) + diff);
      std::shared_lock lock(owner_.mutex_);
      if (owner_.parent_) owner_.parent_->set(sum);
    }
    void show(bool flag) override {
      std::shared_lock lock(owner_.mutex_);
      if (owner_.parent_) owner_.parent_->show(flag);
    }
    bool cancel() override {
      std::shared_lock lock(owner_.mutex_);
      return owner_.parent_ ? owner_.parent_->cancel() : false;
    }

   private:
    aggregate_progress& owner_;
    T start_ = 0;
    T end_ = 0;
    T value_ = 0;
  };

  aggregate_progress(std::size_t count, progress<T>* parent) : parent_(parent) {
    children_.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      children_.push_back(std::make_unique<worker_progress>(*this));
    if (parent_) {
      parent_->set_range(0, 0);
      parent_->set(0);
    }
  }
  aggregate_progress(const aggregate_progress&) = delete;
  aggregate_progress& operator=(const aggregate_progress&) = delete;

  std::size_t size() const noexcept { return children_.size(); }
  worker_progress& child(std::size_t index) { return *children_.at(index); }

 private:
  progress<T>* parent_;
  std::atomic<T> start_sum_{0};
  std::atomic<T> end_sum_{0};
  std::atomic<T> value_sum_{0};
  std::vector<std::unique_ptr<worker_progress>> children_;
  mutable std::shared_mutex mutex_;
};

}  // namespace vantil
