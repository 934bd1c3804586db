#include "dirizada/jvm/java_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "jvm_fixture.h"
#include "support/failure_text.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;
using cache::ArchiveType;
using testing_support::failureText;

/// Java home resolution with a JAVA_HOME of the test's choosing and a PATH
/// holding only stub programs.
class JavaHomeTest : public JvmFixture {
 protected:
  void SetUp() override {
    archive_ = samples_.archive(ArchiveType::Tgz);
    originalPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::create_directories(dir_ / "bin");
    setenv("PATH", (dir_ / "bin").c_str(), 1);
  }
  void TearDown() override { setenv("PATH", originalPath_.c_str(), 1); }

  JavaHome javaHome(std::optional<std::string> javaHome = std::nullopt) const {
    JavaHome home = JavaHome::apply();
    home.getEnv = [javaHome](const std::string& name) {
      return name == "JAVA_HOME" ? javaHome : std::optional<std::string>();
    };
    JvmCache cache = jvmCache().withIndex(shortIndex(R"({"temurin": {"17.0.2": "tgz+)" + fileUrl(archive_) + R"("}})"));
    return home.withCache(cache);
  }
  std::string found(const JavaHome& home, const std::string& id) const {
    auto [system, path] = home.getWithIsSystem(id).unsafeRun(context_);
    return (system ? "system " : "cache ") + path.filename().string();
  }

  std::string originalPath_;
  fs::path archive_;
};

TEST_F(JavaHomeTest, SystemIdsTakeTheSystemJvm) {
  EXPECT_EQ(found(javaHome("/no/such/jdk"), "system"), "system jdk");
  EXPECT_EQ(found(javaHome("/no/such/jdk"), "system|17"), "system jdk");
  EXPECT_EQ(found(javaHome(), "system|17"), "cache jdk");
  EXPECT_EQ(failureText([&] { javaHome().get("system").unsafeRun(context_); }),
            "java.lang.Exception: No system JVM found");
  EXPECT_EQ(failureText([&] { javaHome().get("system|system").unsafeRun(context_); }),
            "java.lang.Exception: No system JVM found");
  EXPECT_EQ(failureText([&] { javaHome().get("system|").unsafeRun(context_); }),
            "dirizada.jvm.JvmCache$MalformedJvmId: Malformed JVM id ''");
}

TEST_F(JavaHomeTest, AFailingJavaOnPathIsNoSystemJvm) {
  fs::path java = dir_.write("bin/java", "#!/bin/sh\necho '    java.home = /opt/jdk' >&2\nexit 1\n");
  fs::permissions(java, fs::perms(0755));
  EXPECT_EQ(found(javaHome(), "system|17"), "cache jdk");
  dir_.write("bin/java", "#!/bin/sh\necho '    java.home = /opt/jdk' >&2\n");
  EXPECT_EQ(found(javaHome(), "system|17"), "system jdk");
}

TEST_F(JavaHomeTest, OnlyTheExactWordIsTheSystem) {
  JavaHome noCache = javaHome("/jdk");
  noCache.cache.reset();
  for (const std::string id : {"System", "system ", "temurin:17"}) {
    EXPECT_EQ(failureText([&] { noCache.get(id).unsafeRun(context_); }), "java.lang.Exception: No JVM cache passed")
        << id;
  }
}

TEST_F(JavaHomeTest, WithoutSystemLookupsTheSystemIsNeverAsked) {
  JavaHome home = javaHome("/no/such/jdk");
  home.allowSystem = false;
  EXPECT_EQ(failureText([&] { home.get("system").unsafeRun(context_); }), "java.lang.Exception: No system JVM found");
  EXPECT_EQ(found(home, "system|17"), "cache jdk");
}

TEST_F(JavaHomeTest, InstalledJvmsAreAskedForFirst) {
  JavaHome home = javaHome();
  EXPECT_EQ(home.getWithIsSystemIfInstalled("17").unsafeRun(context_), std::nullopt);
  // Providing downloads and unpacks; after that the installed pass finds it.
  EXPECT_EQ(found(home, "17"), "cache jdk");
  auto installed = home.getWithIsSystemIfInstalled("17").unsafeRun(context_);
  ASSERT_TRUE(installed);
  EXPECT_FALSE(installed->first);

  // The installed pass asks noUpdateCache when there is one; it has nothing, so providing runs.
  JavaHome elsewhere = home;
  JvmCache empty = *home.cache;
  empty.archiveCache.location = dir_ / "other-arc";
  elsewhere.noUpdateCache = empty;
  EXPECT_EQ(elsewhere.getWithIsSystemIfInstalled("17").unsafeRun(context_), std::nullopt);
  EXPECT_EQ(found(elsewhere, "17"), "cache jdk");
  EXPECT_EQ(found(home.withUpdate(true), "17"), "cache jdk");
}

TEST_F(JavaHomeTest, DefaultIds) {
  EXPECT_EQ(JavaHome::defaultJvm(), "temurin:21");
  EXPECT_EQ(JavaHome::defaultId(), "system|temurin:21");
}

}  // namespace
}  // namespace dirizada::jvm
