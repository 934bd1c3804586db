// A real JDK, packed as a tar.gz, listed in an index jar, provisioned by id
// and run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dirizada/jvm/java_home.h"
#include "jvm_fixture.h"
#include "support/jdk_archive.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;

class JvmEndToEndTest : public JvmFixture {};

TEST_F(JvmEndToEndTest, AnIndexedJdkIsDownloadedUnpackedAndRuns) {
  std::optional<fs::path> jdk = testing_support::installedJdk();
  if (!jdk) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  fs::path archive = dir_ / "src" / "jdk.tar.gz";
  testing_support::packJdk(*jdk, archive);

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
