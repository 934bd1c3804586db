#pragma once
// The progress events of the download cache: every step of each URL's life
// (found locally, checked for updates, length known, bytes moved, done).
// Every event does nothing unless an implementation overrides it; `init` and
// `stop` bracket a batch of work. Called concurrently for different URLs.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dirizada/util/artifact.h"
#include "dirizada/util/task.h"

namespace dirizada::cache {

class CacheLogger : public std::enable_shared_from_this<CacheLogger> {
 public:
  virtual ~CacheLogger() = default;

  virtual void checkInitialized() {}
  virtual void checkingArtifact(const std::string& /*url*/, const util::Artifact& /*artifact*/) {}
  virtual void checkingUpdates(const std::string& /*url*/, std::optional<std::int64_t> /*currentTime*/) {}
  virtual void checkingUpdatesResult(const std::string& /*url*/, std::optional<std::int64_t> /*currentTime*/,
                                     std::optional<std::int64_t> /*remoteTime*/) {}
  virtual void downloadLength(const std::string& /*url*/, std::int64_t /*total*/, std::int64_t /*alreadyDownloaded*/,
                              bool /*watching*/) {}
  virtual void downloadProgress(const std::string& /*url*/, std::int64_t /*downloaded*/) {}
  virtual void downloadedArtifact(const std::string& /*url*/, bool /*success*/) {}
  virtual void downloadingArtifact(const std::string& /*url*/, const util::Artifact& /*artifact*/) {}
  virtual void foundLocally(const std::string& /*url*/) {}
  virtual void gettingLength(const std::string& /*url*/) {}
  virtual void gettingLengthResult(const std::string& /*url*/, std::optional<std::int64_t> /*length*/) {}
  virtual void init(std::optional<int> /*hint*/ = std::nullopt) {}
  virtual void pickedModuleVersion(const std::string& /*module*/, const std::string& /*version*/) {}
  virtual void removedCorruptFile(const std::string& /*url*/, std::optional<std::string> /*reason*/) {}
  virtual void stop() {}
  /// The logger's kind, for the text forms of the records that hold one.
  virtual std::string toString() const { return "CacheLogger"; }

  /// Runs the block between init and stop; stop also runs when it fails.
  void use(const std::function<void()>& block);

  /// Wraps tasks so that each run calls init before and stop after them.
  /// The wrapped tasks keep the logger alive.
  class Using {
   public:
    explicit Using(std::shared_ptr<CacheLogger> logger) : logger_(std::move(logger)) {}
    template <class T>
    util::Task<T> apply(const util::Task<T>& task) const {
      return util::Task<std::monostate>::delay([logger = logger_] {
               logger->init();
               return std::monostate{};
             })
          .flatMap([task](std::monostate) { return task.attempt(); })
          .flatMap([logger = logger_](const util::Either<std::exception_ptr, T>& outcome) {
            return util::Task<T>::delay([logger, outcome]() -> T {
              logger->stop();
              if (outcome.isLeft()) std::rethrow_exception(outcome.left());
              return outcome.right();
            });
          });
    }

   private:
    std::shared_ptr<CacheLogger> logger_;
  };
  /// For a logger held by a std::shared_ptr, as every file cache holds its own.
  Using using_() { return Using(shared_from_this()); }
};

/// The logger of a file cache that nobody watches.
class NopCacheLogger final : public CacheLogger {
 public:
  std::string toString() const override { return "NopCacheLogger"; }
};

}  // namespace dirizada::cache
