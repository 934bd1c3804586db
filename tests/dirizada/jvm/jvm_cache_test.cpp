#include "dirizada/jvm/jvm_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "dirizada/cache/file_cache.h"
#include "dirizada/jvm/jvm_cache_errors.h"
#include "hand_made_archives.h"
#include "jvm_fixture.h"
#include "platform/process.h"
#include "platform/properties.h"
#include "sample_archives.h"
#include "support/failure_text.h"
#include "support/http_test_server.h"
#include "support/test_pki.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;
using cache::ArchiveType;
using cache::archive_testing::kReleaseText;
using testing_support::failureText;
using testing_support::readWhole;

class JvmCacheTest : public JvmFixture {
 protected:
  JvmCacheTest() {
    // Two builds of 17 with different content, so tests can tell them apart.
    fs::path newer = dir_ / "src" / "jdk-17.0.2.tar.gz";
    fs::copy_file(samples_.archive(ArchiveType::Txz), dir_ / "src" / "jdk-17.0.1.tar.xz");
    fs::copy_file(samples_.archive(ArchiveType::Tgz), newer);
    indexJson_ = R"({"temurin": {"17.0.1": "txz+)" + fileUrl(dir_ / "src" / "jdk-17.0.1.tar.xz") +
                 R"(", "17.0.2": "tgz+)" + fileUrl(newer) + R"(", "21-SNAPSHOT": "tgz+https://h/21.tgz"}})";
  }
  JvmCache indexed() const { return jvmCache().withIndex(shortIndex(indexJson_)); }

  std::string indexJson_;
};

TEST_F(JvmCacheTest, AnIdBecomesTheHomeOfItsHighestEntry) {
  fs::path home = indexed().get("17").unsafeRun(context_);
  EXPECT_EQ(home.filename(), "jdk");
  EXPECT_THAT(home.string(), ::testing::HasSubstr("jdk-17.0.2.tar.gz"));
  EXPECT_EQ(run(home / "bin" / "java", "-version"), "0:sample java -version\n");
  EXPECT_EQ(indexed().get("temurin@17.0.1").unsafeRun(context_).parent_path().filename(), "jdk-17.0.1.tar.xz");
}

TEST_F(JvmCacheTest, Failures) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "dirizada.jvm.JvmCache$MalformedJvmId: Malformed JVM id ''"},
      {"_x", "dirizada.jvm.JvmCache$MalformedJvmId: Malformed JVM id '_x'"},
      {"temurin:18",
       "dirizada.jvm.JvmCache$JvmNotFoundInIndex: JVM temurin:18 not found in index: No temurin version matching '18' "
       "found"},
      {"zulu", "dirizada.jvm.JvmCache$JvmNotFoundInIndex: JVM zulu not found in index: JVM zulu not found"},
      {"http://h/jdk.tar.gz",
       "dirizada.jvm.JvmCache$UnsafeJvmArchiveUrl: JVM archives are only taken from https: or file: URLs, not "
       "http://h/jdk.tar.gz"},
  };
  for (const auto& [id, expected] : cases) {
    EXPECT_EQ(failureText([&] { indexed().get(id).unsafeRun(context_); }), expected) << id;
  }
  EXPECT_EQ(failureText([&] { jvmCache().get("system").unsafeRun(context_); }),
            "dirizada.jvm.JvmCache$NoIndexSpecified: No index specified");
  std::string missing = fileUrl(dir_ / "src" / "missing.tar.gz");
  EXPECT_EQ(failureText([&] { jvmCache().get(missing).unsafeRun(context_); }),
            "dirizada.cache.ArtifactError: not found: " + (dir_ / "src" / "missing.tar.gz").string() +
                " (No such file or directory)");
}

TEST_F(JvmCacheTest, UrlIdsNeedNoIndex) {
  fs::path home = jvmCache().get(fileUrl(samples_.archive(ArchiveType::Zip))).unsafeRun(context_);
  EXPECT_EQ(readWhole(home / "release"), kReleaseText);
}

TEST_F(JvmCacheTest, GetIfInstalledUnpacksNothingAndTriesTheHighestFirst) {
  EXPECT_EQ(indexed().getIfInstalled("17").unsafeRun(context_), std::nullopt);
  EXPECT_FALSE(fs::exists(dir_ / "arc"));
  fs::path older = indexed().get("17.0.1").unsafeRun(context_);
  EXPECT_EQ(indexed().getIfInstalled("17").unsafeRun(context_), older);
  fs::path newer = indexed().get("17").unsafeRun(context_);
  EXPECT_EQ(indexed().getIfInstalled("17").unsafeRun(context_), newer);
  EXPECT_THAT(failureText([&] { indexed().getIfInstalled("temurin:18").unsafeRun(context_); }),
              ::testing::HasSubstr("JvmNotFoundInIndex"));
}

TEST_F(JvmCacheTest, MacOsHomesInContentsHome) {
  using cache::archive_testing::TarEntry;
  fs::path archive = dir_.write("src/mac.tar", cache::archive_testing::tarOf({
                                                   TarEntry::file("._jdk-17.jdk", "resource fork"),
                                                   TarEntry::file("jdk-17.jdk/Contents/Home/release", "mac"),
                                                   TarEntry::file("jdk-17.jdk/Contents/Info.plist", "<plist/>"),
                                               }));
  JvmCache mac = jvmCache();
  mac.os = "darwin";
  fs::path home = mac.get(fileUrl(archive)).unsafeRun(context_);
  EXPECT_EQ(readWhole(home / "release"), "mac");
  EXPECT_EQ(home.filename(), "Home");
  EXPECT_EQ(jvmCache().get(fileUrl(archive)).unsafeRun(context_).filename(), "jdk-17.jdk");
}

/// The download cache fetching from a loopback HTTPS server whose CA the
/// trust store holds.
class JvmOverHttpsTest : public JvmFixture {
 protected:
  void SetUp() override {
    platform::Properties::process().set("javax.net.ssl.trustStore",
                                        pki_.trustStore("PKCS12", pki_.caCertificate(), "changeit"));
    platform::Properties::process().set("javax.net.ssl.trustStorePassword", "changeit");
  }
  void TearDown() override {
    platform::Properties::process().remove("javax.net.ssl.trustStore");
    platform::Properties::process().remove("javax.net.ssl.trustStorePassword");
  }
  JvmCache overHttps() const {
    cache::FileCache files = cache::FileCache::apply(dir_ / "downloads");
    files.cachePolicies = {cache::CachePolicy::FetchMissing};
    files.checksums = {std::nullopt};
    files.credentials = {};
    JvmCache jvms = jvmCache();
    jvms.archiveCache = jvms.archiveCache.withCache(std::make_shared<cache::FileCacheProvider>(files));
    return jvms;
  }

  testing_support::TestPki pki_;
};

TEST_F(JvmOverHttpsTest, AnIndexedArchiveIsDownloadedOnceAndRuns) {
  std::string archive = readWhole(samples_.archive(ArchiveType::Tgz));
  std::atomic<int> gets = 0;
  testing_support::HttpTestServer server(
      [&](const testing_support::HttpRequest& request) {
        if (request.target != "/jdk.tar.gz") return testing_support::HttpReply::withStatus(404);
        // The first answer is cut short, as a broken download would be.
        return testing_support::HttpReply::ok(++gets == 1 ? archive.substr(0, archive.size() / 2) : archive);
      },
      pki_.serverIdentity());
  JvmCache jvms =
      overHttps().withIndex(shortIndex(R"({"temurin": {"17.0.9": "tgz+)" + server.url("/jdk.tar.gz") + R"("}})"));
  fs::path home = jvms.get("17").unsafeRun(context_);
  EXPECT_EQ(run(home / "bin" / "java", "-version"), "0:sample java -version\n");
  EXPECT_EQ(gets.load(), 2) << "the corrupt download is fetched again once";
  EXPECT_EQ(jvms.get("17").unsafeRun(context_), home);
  EXPECT_EQ(gets.load(), 2) << "found again without a download";
  EXPECT_EQ(jvms.getIfInstalled("17").unsafeRun(context_), home);
}

TEST_F(JvmOverHttpsTest, PlainHttpArchivesAreRefused) {
  testing_support::HttpTestServer server(
      [](const testing_support::HttpRequest&) { return testing_support::HttpReply::ok("never asked"); });
  EXPECT_THAT(failureText([&] { overHttps().get(server.url("/jdk.tar.gz")).unsafeRun(context_); }),
              ::testing::HasSubstr("UnsafeJvmArchiveUrl"));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace dirizada::jvm
