#pragma once
// A JVM cache over a temporary archive cache whose download cache copies
// file: URLs in, with the sample archives and a way to make index tasks.

#include <gtest/gtest.h>

#include <string>

#include "dirizada/cache/archive_cache.h"
#include "dirizada/jvm/jvm_cache.h"
#include "local_file_cache.h"
#include "platform/concurrency.h"
#include "platform/process.h"
#include "sample_archives.h"
#include "support/file_url.h"
#include "support/temp_dir.h"

namespace dirizada::jvm {

class JvmFixture : public ::testing::Test {
 protected:
  JvmFixture() : samples_(dir_ / "src") {}

  static std::string fileUrl(const std::filesystem::path& path) { return testing_support::fileUrl(path); }
  /// A cache for linux on amd64 without an index.
  JvmCache jvmCache() const {
    auto downloads =
        std::make_shared<cache::FileCacheProvider>(cache::archive_testing::localFileCache(dir_ / "downloads", true));
    return JvmCache{"linux",       "amd64",
                    std::string(), std::string("[1,)"),
                    std::nullopt,  cache::ArchiveCache::apply(dir_ / "arc", downloads)};
  }
  /// An index task reading a short index for linux on amd64 on every run.
  static util::Task<JvmIndex> shortIndex(std::string json) {
    return util::Task<JvmIndex>::delay([json] {
      auto index = JvmIndex::shortIndexFromBytes(
          std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), "linux", "amd64");
      if (index.isLeft()) std::rethrow_exception(index.left());
      return index.right();
    });
  }
  static std::string run(const std::filesystem::path& program, const std::string& argument) {
    platform::ProcessSpec spec;
    spec.command = {program.string(), argument};
    spec.stdErr = platform::Redirect::output();
    platform::CapturedRun result = platform::runAndCapture(spec);
    return std::to_string(result.exitStatus) + ":" + result.output;
  }

  testing_support::TempDir dir_;
  cache::archive_testing::SampleArchives samples_;
  const platform::ExecutionContext& context_ = platform::ExecutionContext::global();
};

}  // namespace dirizada::jvm
