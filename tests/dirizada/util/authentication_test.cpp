#include "dirizada/util/authentication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dirizada::util {
namespace {

using Headers = std::vector<Authentication::Header>;

Authentication::HeaderSource sourceOf(std::function<Headers()> produce) {
  return std::make_shared<const std::function<Headers()>>(std::move(produce));
}

TEST(Authentication, TextNeverShowsThePasswordOrHeaderValues) {
  auto source = std::make_shared<const std::function<std::vector<Authentication::Header>()>>([] {
    return std::vector<Authentication::Header>{{"X-Lazy", "lazy-secret"}};
  });
  Authentication auth(std::string("u"), std::nullopt, {{"A", "1"}, {"B", "2"}}, true, std::string("realm"), false, true,
                      {source});
  EXPECT_EQ(auth.toString(),
            "Authentication(Some(u), ****, List((A,****), (B,****)), List([lazy]), true, Some(realm), false, true)");
  EXPECT_EQ(Authentication("u").toString(), "Authentication(Some(u), ****, List(), List(), false, None, true, false)");
}

TEST(Authentication, HeadersStartWithBasicAuthorizationWhenUserAndPasswordAreSet) {
  auto source = std::make_shared<const std::function<std::vector<Authentication::Header>()>>([] {
    return std::vector<Authentication::Header>{{"X-Lazy", "v"}};
  });
  Authentication full(std::string("Aladdin"), std::string("open sesame"), {{"X-A", "a"}}, false, std::nullopt, true,
                      false, {source});
  EXPECT_EQ(full.allHttpHeaders(),
            (std::vector<Authentication::Header>{
                {"Authorization", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}, {"X-A", "a"}, {"X-Lazy", "v"}}));
  EXPECT_TRUE(Authentication("Aladdin").allHttpHeaders().empty());
  EXPECT_EQ(Authentication::basicAuthenticationEncode("j\xc3\xb6rg", "a:b"), "asO2cmc6YTpi");
}

TEST(Authentication, UserOnly) {
  EXPECT_TRUE(Authentication("u").userOnly());
  EXPECT_TRUE(Authentication(std::nullopt, std::string("p"), {}, false, std::nullopt, true, false, {}).userOnly());
  EXPECT_FALSE(Authentication("u", std::string("p")).userOnly());
  EXPECT_FALSE(Authentication(std::string("u"), std::nullopt, {}, false, std::nullopt, false, false, {}).userOnly());
}

TEST(Authentication, DisplayMasksThePasswordEvenWhenAbsent) {
  const Authentication withHeader(std::string("user1"), std::string("pw"), {{"X-Token", "tok"}}, false, std::nullopt,
                                  true, false, {});
  EXPECT_EQ(withHeader.toString(),
            "Authentication(Some(user1), ****, List((X-Token,****)), List(), false, None, true, false)");
  const Authentication noUser(std::nullopt, std::nullopt, {}, false, std::nullopt, true, false, {});
  EXPECT_EQ(noUser.toString(), "Authentication(None, ****, List(), List(), false, None, true, false)");
}

TEST(Authentication, BasicAuthorizationNeedsBothUserAndPassword) {
  const Authentication passwordOnly(std::nullopt, std::string("p"), {}, false, std::nullopt, true, false, {});
  EXPECT_TRUE(passwordOnly.allHttpHeaders().empty());
  EXPECT_EQ(Authentication("a:b", std::string("c:d")).allHttpHeaders(),
            (Headers{{"Authorization", "Basic " + Authentication::basicAuthenticationEncode("a:b", "c:d")}}));
  EXPECT_EQ(Authentication::basicAuthenticationEncode("a:b", "c:d"), "YTpiOmM6ZA==");
  EXPECT_EQ(Authentication::basicAuthenticationEncode("", ""), "Og==");
  // A plain "Authorization" header is sent besides the computed one.
  const Authentication both(std::string("u"), std::string("p"), {{"Authorization", "Bearer t"}}, false, std::nullopt,
                            true, false, {});
  EXPECT_EQ(both.allHttpHeaders(), (Headers{{"Authorization", "Basic dTpw"}, {"Authorization", "Bearer t"}}));
}

TEST(Authentication, HeaderSourcesAreCalledOnEveryRequest) {
  int calls = 0;
  const Authentication auth(std::string("u"), std::nullopt, {}, false, std::nullopt, true, false, {sourceOf([&calls] {
                              return Headers{{"X-Call", std::to_string(++calls)}};
                            })});
  EXPECT_EQ(auth.allHttpHeaders(), (Headers{{"X-Call", "1"}}));
  EXPECT_EQ(auth.allHttpHeaders(), (Headers{{"X-Call", "2"}}));
  auth.toString();
  EXPECT_EQ(calls, 2);
}

TEST(Authentication, EqualityIsByFieldsInOrderAndSourcesByIdentity) {
  const Headers ab{{"A", "1"}, {"B", "2"}};
  const Headers ba{{"B", "2"}, {"A", "1"}};
  auto make = [](Headers headers, std::vector<Authentication::HeaderSource> sources) {
    return Authentication(std::string("u"), std::string("p"), std::move(headers), false, std::nullopt, true, false,
                          std::move(sources));
  };
  EXPECT_EQ(make(ab, {}), make(ab, {}));
  EXPECT_EQ(make(ab, {}).hashCode(), make(ab, {}).hashCode());
  EXPECT_NE(make(ab, {}), make(ba, {}));
  const auto source = sourceOf([] { return Headers{}; });
  EXPECT_EQ(make({}, {source}), make({}, {source}));
  EXPECT_NE(make({}, {sourceOf([] { return Headers{}; })}), make({}, {sourceOf([] { return Headers{}; })}));
  EXPECT_NE(Authentication("u"), Authentication("u").withOptional(true));
}

}  // namespace
}  // namespace dirizada::util
