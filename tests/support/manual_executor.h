#pragma once
// An executor that only queues jobs; the test runs them when it chooses, on
// its own thread. Shows what was submitted rather than run inline.

#include <deque>
#include <memory>
#include <mutex>

#include "platform/concurrency.h"

namespace testing_support {

class ManualExecutor final : public platform::ExecutorService {
 public:
  void submit(platform::Job job) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  void shutdown() override {}

  std::size_t pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }
  /// Runs queued jobs, including those they submit, until none is left.
  std::size_t runAll() {
    std::size_t ran = 0;
    for (;;) {
      platform::Job job;
      {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return ran;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
      ++ran;
    }
  }

 private:
  mutable std::mutex mutex_;
  std::deque<platform::Job> jobs_;
};

}  // namespace testing_support
