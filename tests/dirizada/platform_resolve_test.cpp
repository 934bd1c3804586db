// The proxy set-up end to end: from a settings file or the configuration
// store to real downloads through a forward proxy that demands credentials.
// The proxy's password goes to that proxy alone, never to an origin server.

#include "dirizada/platform_resolve.h"

#include <gtest/gtest.h>

#include "dirizada/cache/file_cache.h"
#include "dirizada/cache/internal/thread_util.h"
#include "platform/base64.h"
#include "platform/http.h"
#include "platform/properties.h"
#include "support/environment_variables.h"
#include "support/forward_proxy.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace dirizada {
namespace {

using testing_support::HttpReply;
using testing_support::HttpRequest;
using testing_support::HttpTestServer;

constexpr const char* kProperties[] = {
    "http.proxyProtocol", "https.proxyProtocol", "http.proxyHost",     "https.proxyHost",
    "http.proxyPort",     "https.proxyPort",     "http.proxyUser",     "https.proxyUser",
    "http.proxyPassword", "https.proxyPassword", "http.nonProxyHosts", "jdk.http.auth.tunneling.disabledSchemes"};

// Gives each test its own directory for settings, configuration and cache, and its own proxy. The
// proxy properties and the authenticator are process-wide, so tests of this fixture cannot run
// side by side in one process.
class ProxySetupDownloads : public ::testing::Test {
 protected:
  // Clearing first drops proxy properties the process may have started with. Both variables point
  // into directory_, where neither file exists until a test writes it.
  void SetUp() override {
    clear();
    testing_support::setVariable("DIRIZADA_MAVEN_HOME", directory_.file("maven"));
    testing_support::setVariable("VOZAZ_ODI_CONFIG", directory_.file("config.json"));
  }
  void TearDown() override {
    clear();
    testing_support::unsetVariable("DIRIZADA_MAVEN_HOME");
    testing_support::unsetVariable("VOZAZ_ODI_CONFIG");
  }
  static void clear() {
    for (const char* name : kProperties) platform::Properties::process().remove(name);
    // The authenticator is held apart from the properties; left in place, it could offer one
    // test's credentials in the next.
    platform::setProxyAuthenticator(nullptr);
  }

  // A settings file naming the test proxy with these credentials.
  void settingsWith(std::string_view user, std::string_view password) {
    // The credentials are pasted in without XML escaping, so they must not contain & or <.
    // nonProxyHosts names a host the tests do not use, so the origin server is not exempted from
    // the proxy.
    directory_.write("maven/settings.xml",
                     "<settings><proxies><proxy><host>127.0.0.1</host><port>" + std::to_string(proxy_.port()) +
                         "</port><username>" + std::string(user) + "</username><password>" + std::string(password) +
                         "</password><nonProxyHosts>none.invalid</nonProxyHosts></proxy></proxies></settings>");
  }

  util::Either<cache::ArtifactErrorPtr, std::filesystem::path> download(const std::string& url) {
    cache::FileCache cache = cache::FileCache::apply(directory_ / "cache");
    cache.cachePolicies = {cache::CachePolicy::FetchMissing};
    cache.checksums = {std::nullopt};
    // With no credentials in the cache itself, a user name and password can come from the proxy
    // set-up alone.
    cache.credentials = {};
    cache.pool = cache::internal::ThreadUtil::fixedThreadPool(2);
    return cache.file(util::Artifact::apply(url)).computation().unsafeRun(cache.ec());
  }

  testing_support::TempDir directory_;
  testing_support::ForwardProxy proxy_{"proxy-user", "proxy-pw"};
};

// No request to the origin carries the proxy's credentials.
void expectNoProxySecret(const HttpTestServer& origin) {
  const std::string pair = "proxy-user:proxy-pw";
  const std::string proxyAuthorization =
      "Basic " + platform::base64Encode(std::vector<std::uint8_t>(pair.begin(), pair.end()));
  // The loop passes when the origin saw no request, so a test in which that would hide a failure
  // must first assert that there was one. An absent Authorization header passes too, as it differs
  // from the encoded pair.
  for (const HttpRequest& request : origin.requests()) {
    EXPECT_FALSE(request.header("Proxy-Authorization"));
    EXPECT_NE(request.header("Authorization"), proxyAuthorization);
  }
}

TEST_F(ProxySetupDownloads, TheRightCredentialsFromTheSettingsFileGetThrough) {
  HttpTestServer origin([](const HttpRequest&) { return HttpReply::ok("through the proxy"); });
  settingsWith("proxy-user", "proxy-pw");
  // Must follow the writing of the settings file, which it reads, and come before the download
  // that relies on the result.
  PlatformResolve::proxySetup();
  const auto file = download(origin.url("/a/file.txt"));
  ASSERT_TRUE(file.isRight()) << file.left()->description();
  EXPECT_EQ(testing_support::readWhole(file.right()), "through the proxy");
  const auto seen = proxy_.requests();
  ASSERT_FALSE(seen.empty());
  // The first request goes out without credentials and is refused; they are sent once the proxy
  // has asked for them.
  EXPECT_FALSE(seen.front().authorized);
  EXPECT_TRUE(seen.back().authorized);
  // A forward proxy receives the full URL as the request target, not just the path.
  EXPECT_EQ(seen.back().target, origin.url("/a/file.txt"));
  expectNoProxySecret(origin);
}

TEST_F(ProxySetupDownloads, WrongCredentialsFailWithTheProxysAnswer) {
  HttpTestServer origin([](const HttpRequest&) { return HttpReply::ok("never"); });
  settingsWith("proxy-user", "wrong");
  PlatformResolve::proxySetup();
  const auto file = download(origin.url("/a/file.txt"));
  ASSERT_TRUE(file.isLeft());
  EXPECT_NE(file.left()->description().find("407"), std::string::npos) << file.left()->description();
  // The proxy refuses the request itself, so nothing may reach the origin.
  EXPECT_TRUE(origin.requests().empty());
}

TEST_F(ProxySetupDownloads, AnOriginsChallengeNeverGetsTheProxyPassword) {
  // The origin asks for Basic credentials just as a proxy can, so an authenticator that ignored
  // who is asking would answer with the proxy's pair.
  HttpTestServer origin([](const HttpRequest&) {
    return HttpReply::withStatus(401).header("WWW-Authenticate", "Basic realm=\"origin\"");
  });
  settingsWith("proxy-user", "proxy-pw");
  PlatformResolve::proxySetup();
  const auto file = download(origin.url("/secret/file.txt"));
  ASSERT_TRUE(file.isLeft());
  ASSERT_FALSE(origin.requests().empty());
  expectNoProxySecret(origin);
}

TEST_F(ProxySetupDownloads, TheConfigurationStoreWhenTheSettingsFileHasNoCredentials) {
  HttpTestServer origin([](const HttpRequest&) { return HttpReply::ok("via the store's proxy"); });
  // No settings.xml is written here, so the store has to supply the proxy. The proxy accepts the
  // pair without the value: prefix, which is therefore not part of what is sent.
  directory_.write("config.json", R"({"httpProxy": {"address": "http://127.0.0.1:)" + std::to_string(proxy_.port()) +
                                      R"(", "user": "value:proxy-user", "password": "value:proxy-pw"}})");
  PlatformResolve::proxySetup();
  // The port is taken out of the address and stored as a property of its own.
  EXPECT_EQ(platform::Properties::process().get("http.proxyPort"), std::to_string(proxy_.port()));
  const auto file = download(origin.url("/b.txt"));
  ASSERT_TRUE(file.isRight()) << file.left()->description();
  EXPECT_EQ(testing_support::readWhole(file.right()), "via the store's proxy");
  EXPECT_TRUE(proxy_.requests().back().authorized);
}

TEST_F(ProxySetupDownloads, InputsAreTheSettingsFileAndTheConfigurationFile) {
  // Neither file exists in this test: the paths follow from the two variables set in SetUp, with
  // the settings file first.
  EXPECT_EQ(PlatformResolve::proxySetupInputs(),
            (std::vector<std::filesystem::path>{directory_ / "maven/settings.xml", directory_ / "config.json"}));
}

}  // namespace
}  // namespace dirizada
