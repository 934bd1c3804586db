// The proxy set-up: the settings file found and read (one active proxy taken
// whole, entities and DTDs never loaded), the address form, the properties
// written and the credentials callback's answers.

#include "dirizada/proxy/setup_proxy.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/http.h"
#include "platform/properties.h"
#include "support/environment_variables.h"
#include "support/temp_dir.h"

namespace dirizada::proxy {
namespace {

constexpr const char* kProperties[] = {
    "http.proxyProtocol",  "https.proxyProtocol", "http.proxyHost",     "https.proxyHost",
    "http.proxyPort",      "https.proxyPort",     "http.proxyUser",     "https.proxyUser",
    "http.proxyPassword",  "https.proxyPassword", "http.nonProxyHosts", "jdk.http.auth.tunneling.disabledSchemes",
    "dirizada.maven.home", "maven.home"};

std::string settings(std::string_view proxies) {
  return "<?xml version=\"1.0\"?>\n<settings><proxies>" + std::string(proxies) + "</proxies></settings>\n";
}

class SetupProxyTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const char* name : kProperties) platform::Properties::process().remove(name);
    testing_support::unsetVariable("DIRIZADA_MAVEN_HOME");
    testing_support::unsetVariable("MAVEN_HOME");
    platform::setProxyAuthenticator(nullptr);
  }
  static std::optional<std::string> property(std::string_view name) {
    return platform::Properties::process().get(name);
  }
  // Applies a settings file found through DIRIZADA_MAVEN_HOME.
  bool setupFrom(std::string_view content) {
    directory_.write("maven/settings.xml", content);
    testing_support::setVariable("DIRIZADA_MAVEN_HOME", directory_.file("maven"));
    return SetupProxy::setup();
  }

  testing_support::TempDir directory_;
};

TEST_F(SetupProxyTest, SettingsFileDirectoryInOrder) {
  auto& properties = platform::Properties::process();
  properties.set("user.home", "/home/ann");
  EXPECT_EQ(SetupProxy::settingsFile(), "/home/ann/.m2/settings.xml");
  properties.set("maven.home", "/p2");
  EXPECT_EQ(SetupProxy::settingsFile(), "/p2/settings.xml");
  properties.set("dirizada.maven.home", "/p1");
  EXPECT_EQ(SetupProxy::settingsFile(), "/p1/settings.xml");
  testing_support::setVariable("MAVEN_HOME", "/e2");
  EXPECT_EQ(SetupProxy::settingsFile(), "/e2/settings.xml");
  testing_support::setVariable("DIRIZADA_MAVEN_HOME", "");
  EXPECT_EQ(SetupProxy::settingsFile(), "settings.xml");
}

TEST_F(SetupProxyTest, OneActiveProxyIsTakenWhole) {
  EXPECT_TRUE(setupFrom(settings(
      "<proxy><active>false</active><host>off.example</host><username>x</username></proxy>"
      "<proxy><active> true </active><host>blank.example</host></proxy>"
      "<proxy><id>no host</id></proxy>"
      "<proxy><active>TRUE</active><protocol>http</protocol><host>proxy.example</host><port>3128</port>"
      "<username>ann</username><password>s3cret</password><nonProxyHosts>*.corp|localhost</nonProxyHosts></proxy>"
      "<proxy><host>second.example</host><port>1</port><username>bob</username><password>other</password></proxy>")));
  const std::pair<const char*, const char*> expected[] = {{"http.proxyProtocol", "http"},
                                                          {"https.proxyProtocol", "http"},
                                                          {"http.proxyHost", "proxy.example"},
                                                          {"https.proxyHost", "proxy.example"},
                                                          {"http.proxyPort", "3128"},
                                                          {"https.proxyPort", "3128"},
                                                          {"http.proxyUser", "ann"},
                                                          {"https.proxyUser", "ann"},
                                                          {"http.proxyPassword", "s3cret"},
                                                          {"https.proxyPassword", "s3cret"},
                                                          {"http.nonProxyHosts", "*.corp|localhost"},
                                                          {"jdk.http.auth.tunneling.disabledSchemes", ""}};
  for (const auto& [name, value] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(property(name), value);
  }
}

TEST_F(SetupProxyTest, AProxyWithoutProtocolOrPortIsAnHttpProxy) {
  EXPECT_FALSE(setupFrom(settings("<proxy><host>p.example</host></proxy>")));
  EXPECT_EQ(property("http.proxyProtocol"), "http");
  EXPECT_EQ(property("https.proxyProtocol"), "http");
  EXPECT_EQ(property("http.proxyHost"), "p.example");
  EXPECT_FALSE(property("http.proxyPort"));
  EXPECT_FALSE(property("http.nonProxyHosts"));
}

TEST_F(SetupProxyTest, OnlyProxiesInProxiesInSettingsCount) {
  EXPECT_FALSE(
      setupFrom("<settings><proxy><host>a</host></proxy><other><proxies><proxy><host>b</host></proxy></proxies></other>"
                "<proxies><x><proxy><host>c</host></proxy></x><proxy><host>d<b>ignored</b>\n</host></proxy></proxies>"
                "</settings>"));
  EXPECT_EQ(property("http.proxyHost"), "d\n");
}

TEST_F(SetupProxyTest, NoSettingsFileWritesNothing) {
  testing_support::setVariable("DIRIZADA_MAVEN_HOME", directory_.file("absent"));
  testing_support::setVariable("MAVEN_HOME", directory_.path().string());
  directory_.write("settings.xml", settings("<proxy><host>not.used</host></proxy>"));
  EXPECT_FALSE(SetupProxy::setup());
  EXPECT_FALSE(property("http.proxyHost"));
}

TEST_F(SetupProxyTest, AMalformedFileRaisesBeforeWritingAnything) {
  EXPECT_THROW(setupFrom(settings("<proxy><host>p</host></proxy>").substr(0, 60)), platform::Failure);
  EXPECT_FALSE(property("http.proxyHost"));
}

TEST_F(SetupProxyTest, EntitiesAndDtdsNamingFilesAreNeverRead) {
  const std::string secret = directory_.write("secret.txt", "secret-file-content").string();
  const std::string dtd =
      directory_.write("evil.dtd", "<!ENTITY host \"dtd.example\"><!ENTITY user \"dtd-user\">").string();
  const std::string documents[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE settings [<!ENTITY xxe SYSTEM \"file://" + secret +
          "\">]>\n<settings><proxies><proxy><host>h.example</host><username>&xxe;</username></proxy></proxies>"
          "</settings>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE settings SYSTEM \"file://" + dtd +
          "\">\n<settings><proxies><proxy><host>h.example&host;</host><username>&user;</username></proxy>"
          "</proxies></settings>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE settings [<!ENTITY % p SYSTEM \"file://" + dtd +
          "\"> %p;]>\n<settings><proxies><proxy><host>h.example</host><username>u&user;</username></proxy>"
          "</proxies></settings>",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    clear();
    try {
      setupFrom(document);
    } catch (const platform::Failure&) {
      // Refusing the document is as good as reading it without the file.
    }
    for (const char* name : kProperties) {
      const auto value = property(name);
      if (!value) continue;
      EXPECT_EQ(value->find("secret-file-content"), std::string::npos) << name;
      EXPECT_EQ(value->find("dtd"), std::string::npos) << name;
    }
  }
}

TEST_F(SetupProxyTest, AddressForm) {
  const struct {
    const char* address;
    const char* protocol;
    const char* host;
    const char* port;
  } cases[] = {
      {"http://proxy.example:3128", "http", "proxy.example", "3128"},
      {"https://proxy.example", "https", "proxy.example", "443"},
      {"HTTPS://proxy.example", "HTTPS", "proxy.example", "80"},
      {"socks://u:ignored@proxy.example/", "socks", "proxy.example", "80"},
      {"http://[::1]:8080", "http", "[::1]", "8080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    clear();
    SetupProxy::setProxyProperties(std::string(c.address), std::string("ann"), std::nullopt);
    EXPECT_EQ(property("http.proxyProtocol"), c.protocol);
    EXPECT_EQ(property("https.proxyHost"), c.host);
    EXPECT_EQ(property("https.proxyPort"), c.port);
    EXPECT_EQ(property("http.proxyUser"), "ann");
    EXPECT_FALSE(property("http.proxyPassword"));
    EXPECT_EQ(property("http.nonProxyHosts"), "");
  }
  // Nothing for an empty or absent address; a user's non-proxy hosts stay.
  clear();
  SetupProxy::setProxyProperties(std::string(), std::nullopt, std::nullopt);
  SetupProxy::setProxyProperties(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(property("http.proxyHost"));
  platform::Properties::process().set("http.nonProxyHosts", "*.corp");
  SetupProxy::setProxyProperties(std::string("http://p:1"), std::nullopt, std::nullopt);
  EXPECT_EQ(property("http.nonProxyHosts"), "*.corp");
}

TEST_F(SetupProxyTest, UnusableAddressesAreRefusedWithTheirPasswordMasked) {
  const struct {
    const char* address;
    const char* message;
  } cases[] = {
      {"proxy.example:3128", "Proxy address proxy.example:3128 names no host"},
      {"proxy.example", "Proxy address proxy.example names no host"},
      {"http://ann:s3cret@proxy example", "Malformed proxy address http://ann:****@proxy example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    try {
      SetupProxy::setProxyProperties(std::string(c.address), std::nullopt, std::nullopt);
      ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.message(), c.message);
    }
    EXPECT_FALSE(property("http.proxyHost"));
  }
}

TEST(ProxyAuthenticator, AnswersOnlyItsOwnProxy) {
  const ProxyAuthenticator authenticator({"http", "proxy.example", "3128", "ann", "s3cret"},
                                         {"https", "secure.example", "443", "bob", std::nullopt});
  using Answer = std::optional<std::pair<std::string, std::string>>;
  const struct {
    const char* protocol;
    const char* host;
    int port;
    Answer answer;
  } cases[] = {
      {"http", "proxy.example", 3128, std::pair{"ann", "s3cret"}},
      {"https", "secure.example", 443, std::pair{"bob", ""}},
      {"http", "proxy.example", 80, std::nullopt},
      {"http", "PROXY.example", 3128, std::nullopt},
      {"http", "origin.example", 3128, std::nullopt},
      {"https", "proxy.example", 3128, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + "://" + c.host + ":" + std::to_string(c.port));
    EXPECT_EQ(authenticator.getPasswordAuthentication(c.protocol, c.host, c.port), c.answer);
  }
  const ProxyAuthenticator withoutUser({"http", "proxy.example", "80", std::nullopt, "pw"}, {});
  EXPECT_FALSE(withoutUser.getPasswordAuthentication("http", "proxy.example", 80));
}

TEST_F(SetupProxyTest, ACallbackNeedsAHostWithAUser) {
  auto& properties = platform::Properties::process();
  properties.set("https.proxyHost", "p");
  EXPECT_FALSE(SetupProxy::setupAuthenticator());
  EXPECT_FALSE(property("jdk.http.auth.tunneling.disabledSchemes"));
  properties.set("https.proxyUser", "u");
  properties.set("jdk.http.auth.tunneling.disabledSchemes", "Digest");
  EXPECT_TRUE(SetupProxy::setupAuthenticator());
  EXPECT_EQ(property("jdk.http.auth.tunneling.disabledSchemes"), "Digest");
}

TEST_F(SetupProxyTest, DebugLinesNeverShowAPassword) {
  // Earlier tests of this binary have read the property already.
  SetupProxy::setDebug(true);
  ::testing::internal::CaptureStderr();
  setupFrom(
      settings("<proxy><host>p.example</host><port>8</port><username>ann</username><password>s3cret</password>"
               "</proxy>"));
  SetupProxy::setProxyProperties(std::string("http://ann:s3cret@q.example:9"), std::string("ann"),
                                 std::string("s3cret"));
  const std::string output = ::testing::internal::GetCapturedStderr();
  SetupProxy::setDebug(false);
  EXPECT_EQ(output.find("s3cret"), std::string::npos) << output;
  EXPECT_NE(output.find("dirizada-proxy, found " + (directory_ / "maven" / "settings.xml").string() + "\n"),
            std::string::npos);
  EXPECT_NE(output.find("dirizada-proxy, in map:\n  host=p.example\n  password=****\n  port=8\n  username=ann\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("dirizada-proxy: setProperty(http.proxyPassword, ****)\n"), std::string::npos);
  EXPECT_NE(output.find("dirizada-proxy: setProperty(https.proxyHost, q.example)\n"), std::string::npos);
}

}  // namespace
}  // namespace dirizada::proxy
