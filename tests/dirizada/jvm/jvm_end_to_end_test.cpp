// A real JDK, packed as a tar.gz, listed in an index jar, provisioned by id
// and run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dirizada/jvm/java_home.h"
#include "jvm_fixture.h"
#include "support/run_tool.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;

/// A JDK installed on this machine: a directory of /usr/lib/jvm with bin/java.
std::optional<fs::path> installedJdk() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", error)) {
    if (!entry.is_symlink() && fs::exists(entry.path() / "bin" / "javac")) return entry.path();
  }
  return std::nullopt;
}

class JvmEndToEndTest : public JvmFixture {};

TEST_F(JvmEndToEndTest, AnIndexedJdkIsDownloadedUnpackedAndRuns) {
  std::optional<fs::path> jdk = installedJdk();
  if (!jdk) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  // Links are followed when packing: Debian's JDKs link into /etc, which unpacking refuses.
  fs::path archive = dir_ / "src" / "jdk.tar.gz";
  testing_support::runTool({"sh", "-c", "tar -C \"$0\" -chf - \"$1\" | gzip -1 > \"$2\"", jdk->parent_path().string(),
                            jdk->filename().string(), archive.string()});

  const std::string entry = "dirizada/jvm/indices/v1/linux-amd64.json";
  dir_.write("jar/" + entry, R"({"local": {"1.0.0": "tgz+)" + fileUrl(archive) + R"("}})");
  testing_support::runTool({"zip", "-qr", (dir_ / "index.jar").string(), "dirizada"}, dir_ / "jar");
  util::Task<JvmIndex> index = util::Task<JvmIndex>::delay([jar = dir_ / "index.jar"] {
    auto loaded = JvmIndex::fromFiles({jar}, "linux", "amd64");
    if (loaded.isLeft()) std::rethrow_exception(loaded.left());
    return loaded.right();
  });

  JavaHome resolver = JavaHome::apply().withCache(jvmCache().withIndex(index)).withUpdate(true);
  resolver.allowSystem = false;
  fs::path home = resolver.get("local:1").unsafeRun(context_);
  EXPECT_EQ(home.filename(), jdk->filename());
  EXPECT_THAT(run(home / "bin" / "java", "-version"), ::testing::StartsWith("0:"));
  EXPECT_THAT(run(home / "bin" / "java", "-version"), ::testing::HasSubstr("version"));
  // Found again, installed, on the next resolution.
  EXPECT_EQ(resolver.withUpdate(false).getWithIsSystemIfInstalled("local:1").unsafeRun(context_),
            std::optional(JavaHome::Found{false, home}));
}

}  // namespace
}  // namespace dirizada::jvm
