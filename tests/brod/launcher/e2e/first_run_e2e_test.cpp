// The first run of a user who has nothing but `brod`: the daemon is resolved
// from Maven repositories and downloaded with progress bars, the default JVM
// is found in the JVM index and provisioned from the archive it names, the
// daemon starts and its output is relayed;
// every later run is warm and never maps the resolver module. The daemon's
// dependencies are real artifacts of Debian's Maven repository, served as a
// default repository over loopback HTTP; the index comes from another one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "brod/client/build_info.h"
#include "brod/client/versions.h"
#include "brod/constants/build_info.h"
#include "brod/launcher/escaping.h"
#include "cold_home.h"
#include "launcher_project.h"
#include "support/forward_proxy.h"
#include "support/http_test_server.h"
#include "support/maven_tree_server.h"
#include "support/pseudo_terminal.h"

namespace brod::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;
using testing_support::kSystemMavenRepository;
using testing_support::mavenTreeHandler;

const std::string kVersion(constants::BuildInfo::brodVersion.value_or(""));

/// The values of a launcher cache file, its key first.
std::vector<std::string> cacheLines(const fs::path& file) {
  std::vector<std::string> values;
  std::stringstream lines(readWhole(file));
  for (std::string line; std::getline(lines, line);) values.push_back(launcher::Escaping::unliteralize(line));
  return values;
}

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kSystemMavenRepository / "junit/junit/4.13.2")) {
      GTEST_SKIP() << "Debian's Maven repository lacks junit 4.13.2 (scripts/install-deps)";
    }
    useHome(project_, home_.path());
    project_.env()["BROD_LOCAL_TEST_REPO"] = localRepository_.path().string();
    project_.env()["DIRIZADA_REPOSITORIES"] = repository_.url("");
  }
  std::vector<std::string> classPathCache() const {
    return cacheLines(project_.path() / "out/brod-launcher/resolve-runner");
  }
  /// Runs brod on a pseudo-terminal until the daemon has answered "ready",
  /// hands `check` the launcher's memory maps and what the terminal showed,
  /// then lets the run end.
  template <class Check>
  void runOnATerminal(Check check) {
    testing_support::PseudoTerminal terminal(
        {LauncherProject::brodExecutable().string(), "out=ready", "cat=2", "out=done"}, project_.launcherEnvironment(),
        project_.path().string());
    ASSERT_TRUE(terminal.waitForOutput("ready\r\n", 120s)) << terminal.output();
    check(readWhole("/proc/" + std::to_string(terminal.pid()) + "/maps"), terminal.output());
    terminal.type("x\n");
    ASSERT_TRUE(terminal.waitForOutput("done\r\n", 30s)) << terminal.output();
    EXPECT_EQ(terminal.waitForExit(30s), 0) << terminal.output();
  }

  HttpTestServer repository_{mavenTreeHandler(kSystemMavenRepository)};
  TempDir home_;
  TempDir localRepository_;
  LauncherProject project_;
};

TEST_F(FirstRun, ResolvesDownloadsAndProvisionsOnceThenRunsWarm) {
  if (!testRuntimeArchive()) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  ASSERT_TRUE(client::BuildInfo::defaultJvmId && client::Versions::dirizadaJvmIndexVersion);
  const std::string defaultId(*client::BuildInfo::defaultJvmId);
  publishTestDaemon(localRepository_.path(), realDaemonDependencies());
  TempDir indexRepository;
  publishTestJvmIndex(indexRepository.path(), std::string(*client::Versions::dirizadaJvmIndexVersion), defaultId);
  HttpTestServer indexServer(mavenTreeHandler(indexRepository.path()));
  project_.env()["DIRIZADA_REPOSITORIES"] = repository_.url("") + "|" + indexServer.url("");
  const std::string junitUrl = repository_.url("/junit/junit/4.13.2/junit-4.13.2.jar");

  runOnATerminal([&](const std::string& maps, const std::string& shown) {
    EXPECT_THAT(maps, HasSubstr("libbrod-resolver.so"));
    // The bars of the downloads, redrawn in place.
    EXPECT_THAT(shown, HasSubstr(junitUrl));
    EXPECT_THAT(shown, HasSubstr("100.0% [##########]"));
    EXPECT_THAT(shown, HasSubstr("\x1b[10000D"));
  });
  std::vector<std::string> classPath = classPathCache();
  ASSERT_GE(classPath.size(), 2u);
  EXPECT_EQ(classPath[0], kVersion);
  const fs::path caches = home_ / ".cache";
  EXPECT_EQ(classPath[1], (localRepository_ / "com/qarvent/brod-runner-daemon_3" / kVersion /
                           ("brod-runner-daemon_3-" + kVersion + ".jar"))
                              .string());
  std::vector<std::string> downloaded;
  for (std::size_t at = 2; at < classPath.size(); ++at) {
    EXPECT_THAT(classPath[at], StartsWith(caches.string() + "/"));
    downloaded.push_back(fs::path(classPath[at]).filename().string());
  }
  EXPECT_THAT(downloaded, UnorderedElementsAre("junit-4.13.2.jar", "hamcrest-debian.jar", "commons-io-2.11.0.jar"));
  std::vector<std::string> javaHome = cacheLines(project_.path() / "out/brod-launcher/java-home");
  ASSERT_EQ(javaHome.size(), 2u);
  EXPECT_EQ(javaHome[0], defaultId);
  EXPECT_THAT(javaHome[1], StartsWith(caches.string() + "/"));
  EXPECT_EQ(fs::path(javaHome[1]).filename(), kTestRuntimeName);
  const std::size_t coldRequests = repository_.requests().size() + indexServer.requests().size();
  EXPECT_THAT(indexServer.requests(), Not(IsEmpty()));

  runOnATerminal([&](const std::string& maps, const std::string& shown) {
    EXPECT_THAT(maps, Not(HasSubstr("libbrod-resolver")));
    EXPECT_THAT(maps, Not(HasSubstr("libcurl")));
    EXPECT_THAT(shown, Not(HasSubstr("\x1b[10000D")));
  });
  EXPECT_EQ(repository_.requests().size() + indexServer.requests().size(), coldRequests);
  EXPECT_THAT(entriesEndingWith(home_.path(), ".part"), IsEmpty());
}

// A new user's first run from local repositories alone: the daemon's files
// are checked against their ".sha1" files while the download cache
// directory the user named does not exist yet, and nothing is downloaded.
TEST_F(FirstRun, ALocalRepositoryWithChecksumFilesBeforeTheCacheDirectoryExists) {
  struct Case {
    std::string name;
    std::string sha1;  // of the daemon's jar; empty: the right one
    int status;
    std::string said;  // on standard error, or on standard output for status 0
  };
  const std::string jar = "brod-runner-daemon_3-" + kVersion + ".jar";
  const Case cases[] = {
      {"right checksums", "", 0, "relayed\n"},
      {"a wrong checksum", std::string(40, '0'), 1,
       "Error fetching artifacts:\n" + fileUrl(localRepository_ / "com/qarvent/brod-runner-daemon_3" / kVersion / jar) +
           ": wrong checksum: "},
  };
  project_.seedJavaHome();
  project_.env()["DIRIZADA_REPOSITORIES"] = fileUrl(kSystemMavenRepository);
  for (const Case& c : cases) {
    TempDir home;
    useHome(project_, home.path());
    const fs::path downloads = home / "not-made-yet/downloads";
    project_.env()["DIRIZADA_CACHE"] = downloads.string();
    fs::remove_all(localRepository_ / "com");
    publishTestDaemon(localRepository_.path(), realDaemonDependencies());
    writeSha1Files(localRepository_.path());
    const fs::path jarFile = localRepository_ / "com/qarvent/brod-runner-daemon_3" / kVersion / jar;
    if (!c.sha1.empty())
      localRepository_.write(fs::relative(jarFile, localRepository_.path()).string() + ".sha1", c.sha1);

    RunResult result = project_.run({"out=relayed"});
    ASSERT_EQ(result.status, c.status) << c.name << ": " << result.err;
    EXPECT_THAT(c.status == 0 ? result.out : result.err, HasSubstr(c.said)) << c.name << ": " << result.err;
    EXPECT_TRUE(fs::exists(jarFile)) << c.name << ": a local repository's file is not the cache's to delete";
    if (c.status != 0) continue;
    std::vector<std::string> classPath = classPathCache();
    ASSERT_EQ(classPath.size(), 5u) << c.name;
    EXPECT_EQ(classPath[1], jarFile.string()) << c.name;
    for (std::size_t at = 2; at < classPath.size(); ++at) {
      EXPECT_THAT(classPath[at], StartsWith(kSystemMavenRepository.string() + "/")) << c.name;
    }
    fs::remove_all(project_.path() / "out/brod-launcher");
  }
}

// With no network, a first run must tell the user where it looked.
TEST_F(FirstRun, WithNoRepositoryReachableTheErrorNamesEachOneTried) {
  project_.seedJavaHome();
  project_.env()["DIRIZADA_REPOSITORIES"] = "http://127.0.0.1:1";
  const std::string pom = "com/qarvent/brod-runner-daemon_3/" + kVersion + "/brod-runner-daemon_3-" + kVersion + ".pom";
  RunResult result = project_.run({"out=never"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Error downloading com.qarvent:brod-runner-daemon_3:" + kVersion +
                                    "\n  not found: " + (localRepository_ / pom).string() + "\n  download error: "));
  EXPECT_THAT(result.err, HasSubstr(" while downloading http://127.0.0.1:1/" + pom + "\n"));
}

TEST_F(FirstRun, TheFirstLocalRepositoryHoldingTheDaemonWins) {
  project_.seedJavaHome();
  TempDir second;
  publishTestDaemon(second.path(), {});
  TempDir third;
  publishTestDaemon(third.path(), {});
  project_.env()["BROD_LOCAL_TEST_REPO"] =
      localRepository_.path().string() + ":" + second.path().string() + ":" + third.path().string() + "::";
  RunResult result = project_.run({"out=relayed"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "relayed\n");
  std::vector<std::string> classPath = classPathCache();
  ASSERT_EQ(classPath.size(), 2u);
  EXPECT_THAT(classPath[1], StartsWith(second.path().string() + "/"));
}

TEST_F(FirstRun, AStaleClassPathIsResolvedAgain) {
  struct Case {
    std::string name;
    std::string key;
    std::string entry;
  };
  const Case cases[] = {
      {"another launcher version", "0.0.1", LauncherProject::daemonJar()},
      {"a file that is gone", kVersion, (localRepository_ / "gone.jar").string()},
  };
  project_.seedJavaHome();
  publishTestDaemon(localRepository_.path(), {});
  for (const Case& c : cases) {
    project_.write("out/brod-launcher/resolve-runner",
                   launcher::Escaping::literalize(c.key, true) + "\n" + launcher::Escaping::literalize(c.entry, true));
    RunResult result = project_.run({"out=relayed"});
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    std::vector<std::string> classPath = classPathCache();
    ASSERT_EQ(classPath.size(), 2u) << c.name;
    EXPECT_EQ(classPath[0], kVersion) << c.name;
    EXPECT_THAT(classPath[1], StartsWith(localRepository_.path().string() + "/")) << c.name;
  }
}

TEST_F(FirstRun, AFailedResolutionEndsTheRunAndLeavesNoCacheHalfWritten) {
  struct Case {
    std::string name;
    std::string localRepository;  // "$REPO" stands for a repository holding the daemon
    std::string defaultRepository;
    std::string report;  // after "Exception in thread "main" "
    // A download cut off keeps its hidden ".part" file to resume from; no
    // file under its final name is ever partial.
    std::vector<std::string> resumable = {};
  };
  HttpTestServer cutOff([](const HttpRequest& request) {
    if (request.target.ends_with("commons-io-2.11.0.jar")) {
      HttpReply reply = HttpReply::ok(std::string(100000, 'j'));
      reply.closeAfter = 1000;
      return reply;
    }
    return mavenTreeHandler(kSystemMavenRepository)(request);
  });
  const std::string daemon = "com.qarvent:brod-runner-daemon_3:" + kVersion;
  const Case cases[] = {
      {"daemon in no repository", "$EMPTY", repository_.url(""),
       "java.lang.Exception: dirizada.error.ResolutionError$CantDownloadModule: Error downloading " + daemon + "\n"},
      {"relative local repository", "relative/repository", repository_.url(""),
       "java.lang.IllegalArgumentException: requirement failed: relative/repository is not an absolute path\n"},
      {"empty local repository", "", repository_.url(""),
       "java.lang.IllegalArgumentException: requirement failed:  is not an absolute path\n"},
      {"unreachable repository", "$REPO", "http://127.0.0.1:1",
       "java.lang.Exception: dirizada.error.ResolutionError$Several: Error downloading "},
      {"download cut off",
       "$REPO",
       cutOff.url(""),
       "java.lang.Exception: dirizada.error.FetchError$DownloadingArtifacts: Error fetching artifacts:\n" +
           cutOff.url("/commons-io/commons-io/2.11.0/commons-io-2.11.0.jar"),
       {".commons-io-2.11.0.jar.part"}},
  };
  for (const Case& c : cases) {
    LauncherProject project;
    project.seedJavaHome();
    TempDir home;
    useHome(project, home.path());
    TempDir repositories;
    publishTestDaemon(repositories / "repo", realDaemonDependencies());
    fs::create_directories(repositories / "empty");
    std::string local = c.localRepository;
    if (local == "$REPO") local = (repositories / "repo").string();
    if (local == "$EMPTY") local = (repositories / "empty").string();
    project.env()["BROD_LOCAL_TEST_REPO"] = local;
    project.env()["DIRIZADA_REPOSITORIES"] = c.defaultRepository;

    RunResult result = project.run({"out=never"});
    EXPECT_EQ(result.status, 1) << c.name;
    // Outside the daemon path's catch-all: the report of an uncaught failure.
    EXPECT_THAT(result.err, HasSubstr("Exception in thread \"main\" " + c.report)) << c.name << ": " << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("Brod launcher failed"))) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_FALSE(fs::exists(project.path() / "out/brod-launcher/resolve-runner")) << c.name;
    EXPECT_FALSE(fs::exists(project.path() / "out/brod-daemon")) << c.name;
    std::vector<std::string> parts;
    for (const std::string& part : entriesEndingWith(home.path(), ".part")) {
      parts.push_back(fs::path(part).filename().string());
    }
    EXPECT_EQ(parts, c.resumable) << c.name;
    EXPECT_THAT(entriesEndingWith(home.path(), "commons-io-2.11.0.jar"), IsEmpty()) << c.name;
  }
}

// The JVM index is asked for while the class path is still being resolved:
// the daemon's artifacts are answered only once it has been (a 404 after a
// bound of 20 s otherwise, which fails the run).
TEST_F(FirstRun, TheJvmIsProvisionedWhileTheClassPathResolves) {
  if (!testRuntimeArchive()) GTEST_SKIP() << "no JDK under /usr/lib/jvm";
  ASSERT_TRUE(client::BuildInfo::defaultJvmId && client::Versions::dirizadaJvmIndexVersion);
  publishTestDaemon(localRepository_.path(), realDaemonDependencies());
  TempDir indexRepository;
  publishTestJvmIndex(indexRepository.path(), std::string(*client::Versions::dirizadaJvmIndexVersion),
                      std::string(*client::BuildInfo::defaultJvmId));
  std::mutex mutex;
  std::condition_variable asked;
  bool indexAsked = false;
  const auto indexFiles = mavenTreeHandler(indexRepository.path());
  HttpTestServer indexServer([&](const HttpRequest& request) {
    {
      std::lock_guard lock(mutex);
      indexAsked = true;
    }
    asked.notify_all();
    return indexFiles(request);
  });
  const auto daemonFiles = mavenTreeHandler(kSystemMavenRepository);
  HttpTestServer daemonServer([&](const HttpRequest& request) {
    // The index is looked up here first; it is not here.
    if (request.target.starts_with("/io/github/dirizada/")) return daemonFiles(request);
    std::unique_lock lock(mutex);
    if (!asked.wait_for(lock, 20s, [&] { return indexAsked; })) return HttpReply::withStatus(404);
    lock.unlock();
    return daemonFiles(request);
  });
  project_.env()["DIRIZADA_REPOSITORIES"] = daemonServer.url("") + "|" + indexServer.url("");

  RunResult result = project_.run({"out=relayed"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "relayed\n");
  EXPECT_TRUE(fs::exists(project_.path() / "out/brod-launcher/java-home"));
  EXPECT_THAT(daemonServer.requests(), Not(IsEmpty()));
}

// With neither the class path nor the JVM cached, the two are resolved at
// once; the run still ends as when they ran in turn: the class path's
// failure first, then the JVM's in the daemon path, and the launcher cache
// files of the steps the run got to, no more.
TEST_F(FirstRun, BothColdStepsAtOnceEndAsInTurn) {
  struct Case {
    std::string name;
    bool daemonPublished;
    std::string report;
    std::string notShown;
    std::vector<std::string> cacheFiles;
  };
  const Case cases[] = {
      {"both fail",
       false,
       "Exception in thread \"main\" java.lang.Exception: dirizada.error.ResolutionError$CantDownloadModule: "
       "Error downloading com.qarvent:brod-runner-daemon_3:" +
           kVersion,
       "corrupt.tar.gz",
       {"proxy-setup"}},
      {"the JVM fails",
       true,
       "Brod launcher failed with unknown exception.\n\nException:\n",
       "Exception in thread",
       {"brod-jvm-index-version", "brod-jvm-version", "brod-opts", "proxy-setup", "resolve-runner"}},
  };
  for (const Case& c : cases) {
    LauncherProject project;
    TempDir home;
    useHome(project, home.path());
    TempDir repository;
    fs::create_directories(repository.path());
    if (c.daemonPublished) publishTestDaemon(repository.path(), realDaemonDependencies());
    project.env()["BROD_LOCAL_TEST_REPO"] = repository.path().string();
    project.env()["DIRIZADA_REPOSITORIES"] = repository_.url("");
    project.write("corrupt.tar.gz", "\x1f\x8b not really gzip");
    // The JVM id from a build file, whose values the launcher cache keeps
    // once the run reads them at the java-home step.
    project.write("build.brod.yaml", "brod-jvm-version: " + fileUrl(project.path() / "corrupt.tar.gz") + "\n");

    RunResult result = project.run({"out=never"});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_THAT(result.err, HasSubstr(c.report)) << c.name << ": " << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr(c.notShown))) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(project.path() / "out/brod-launcher")) {
      files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.cacheFiles) << c.name;
    EXPECT_FALSE(fs::exists(project.path() / "out/brod-daemon")) << c.name;
  }
}

TEST_F(FirstRun, DownloadsGoThroughTheProxyOfTheMavenSettings) {
  project_.seedJavaHome();
  publishTestDaemon(localRepository_.path(), realDaemonDependencies());
  testing_support::ForwardProxy proxy("proxy-user", "proxy-secret-pw");
  // The proxy's own hosts only: loopback hosts are otherwise reached directly.
  home_.write(".m2/settings.xml",
              "<settings><proxies><proxy><id>test</id><active>true</active><protocol>http</protocol>"
              "<host>127.0.0.1</host><port>" +
                  std::to_string(proxy.port()) +
                  "</port><username>proxy-user</username><password>proxy-secret-pw</password>"
                  "<nonProxyHosts>proxy.invalid</nonProxyHosts></proxy></proxies></settings>\n");

  RunResult result = project_.run({"echo"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string pom = repository_.url("/junit/junit/4.13.2/junit-4.13.2.pom");
  bool throughProxy = false;
  for (const auto& seen : proxy.requests()) throughProxy = throughProxy || (seen.target == pom && seen.authorized);
  EXPECT_TRUE(throughProxy) << "the proxy saw no authorized request for " << pom;
  EXPECT_THAT(linesWith(result.out, "prop:http.proxyHost="), ElementsAre("127.0.0.1"));
  EXPECT_THAT(linesWith(result.out, "prop:http.proxyPort="), ElementsAre(std::to_string(proxy.port())));
  EXPECT_THAT(linesWith(result.out, "prop:http.proxyUser="), ElementsAre("proxy-user"));
  // The password stays in the settings file alone.
  for (const fs::path& root : {project_.path() / "out", home_ / ".cache"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      EXPECT_THAT(readWhole(entry.path()), Not(HasSubstr("proxy-secret-pw"))) << entry.path();
    }
  }
}

}  // namespace
}  // namespace brod::e2e
