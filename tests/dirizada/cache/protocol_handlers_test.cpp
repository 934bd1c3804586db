// Custom protocol handlers: the entry name, the scopes searched in order,
// the one lookup per protocol and process, and the lines an entry or a
// factory that fails leaves on stderr. The lookups' results outlive each
// test, so every test asks for protocols of its own.

#include "dirizada/cache/protocol_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/fs_path.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

// Serves every URL from one local file, and records what it was asked for.
class LocalFileHandler : public ProtocolHandler {
 public:
  explicit LocalFileHandler(std::string fileUrl) : fileUrl_(std::move(fileUrl)) {}
  std::unique_ptr<platform::UrlConnection> openConnection(const std::string& url) const override {
    opened.push_back(url);
    return platform::openFileConnection(fileUrl_);
  }
  mutable std::vector<std::string> opened;

 private:
  std::string fileUrl_;
};

std::shared_ptr<const ProtocolHandler> someHandler() { return std::make_shared<LocalFileHandler>("file:///dev/null"); }

// An entry whose factory gives `handler` and counts the factories made.
HandlerScope::Entry entryGiving(std::shared_ptr<const ProtocolHandler> handler, int* made = nullptr) {
  return [handler, made] {
    if (made) ++*made;
    return [handler](std::string_view) { return handler; };
  };
}

std::shared_ptr<HandlerScope> scopeWith(const std::string& protocol, HandlerScope::Entry entry) {
  auto scope = std::make_shared<HandlerScope>();
  scope->add(handlerEntryName(protocol), std::move(entry));
  return scope;
}

TEST(ProtocolHandlers, EntryNameCapitalisesTheProtocol) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mem", "dirizada.cache.protocol.MemHandler"},
      {"Mem", "dirizada.cache.protocol.MemHandler"},
      {"s3", "dirizada.cache.protocol.S3Handler"},
      {"1x", "dirizada.cache.protocol.1xHandler"},
      {"", "dirizada.cache.protocol.Handler"},
      {"\xC3\xA9t\xC3\xA9", "dirizada.cache.protocol.\xC3\xA9t\xC3\xA9Handler"},
  };
  for (const auto& [protocol, name] : cases) EXPECT_EQ(handlerEntryName(protocol), name) << protocol;
}

TEST(ProtocolHandlers, TheFirstScopeThatKnowsTheNameWins) {
  const auto first = someHandler();
  const auto second = someHandler();
  const auto processWide = someHandler();
  HandlerScope::process().add(handlerEntryName("orderone"), entryGiving(processWide));
  HandlerScope::process().add(handlerEntryName("ordertwo"), entryGiving(processWide));
  const HandlerScopes scopes = {std::make_shared<HandlerScope>(), nullptr, scopeWith("orderone", entryGiving(first)),
                                scopeWith("orderone", entryGiving(second))};
  EXPECT_EQ(handlerFor("orderone://host/x", scopes), first);
  // A name no given scope knows is looked up in the process-wide scope.
  EXPECT_EQ(handlerFor("ordertwo://host/x", scopes), processWide);
  EXPECT_EQ(handlerFor("orderthree://host/x", scopes), nullptr);
}

TEST(ProtocolHandlers, OneLookupPerProtocolDecidesForTheProcess) {
  int made = 0;
  const auto handler = someHandler();
  const HandlerScopes scopes = {scopeWith("once", entryGiving(handler, &made))};
  EXPECT_EQ(handlerFor("once://a", scopes), handler);
  EXPECT_EQ(handlerFor("once:b", {}), handler) << "kept, whatever the scopes";
  EXPECT_EQ(made, 1);

  // No handler is a result too: a scope that knows the name later changes nothing.
  EXPECT_EQ(handlerFor("lateone://a", {}), nullptr);
  EXPECT_EQ(handlerFor("lateone://a", {scopeWith("lateone", entryGiving(handler))}), nullptr);

  // The key is the exact protocol text; "Memx" and "memx" share an entry name only.
  std::vector<std::string> asked;
  const HandlerScopes mem = {scopeWith("memx", [&asked] {
    return [&asked](std::string_view protocol) {
      asked.emplace_back(protocol);
      return someHandler();
    };
  })};
  const auto upper = handlerFor("Memx://a", mem);
  const auto lower = handlerFor("memx://a", mem);
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(asked, (std::vector<std::string>{"Memx", "memx"}));
}

TEST(ProtocolHandlers, EntriesAndFactoriesThatFailLeaveOneLine) {
  struct FailureCase {
    std::string protocol;
    HandlerScope::Entry entry;
    std::string line;
  };
  const std::string entryName = "dirizada.cache.protocol.";
  const std::vector<FailureCase> cases = {
      {"abstractx", []() -> HandlerScope::Factory { throw InstantiationFailure(std::nullopt); },
       "Cannot instantiate " + entryName + "AbstractxHandler: java.lang.InstantiationException\n"},
      {"notfactory",
       []() -> HandlerScope::Factory {
         throw InstantiationFailure("Thing is no handler factory", "java.lang.ClassCastException");
       },
       "Cannot instantiate " + entryName +
           "NotfactoryHandler: java.lang.ClassCastException: Thing is no handler factory (Thing is no handler "
           "factory)\n"},
      {"badfactory",
       [] {
         return
             [](std::string_view) -> std::shared_ptr<const ProtocolHandler> { throw platform::ioFailure("no route"); };
       },
       "Cannot get handler for badfactory from " + entryName +
           "BadfactoryHandler: java.io.IOException: no route (no route)\n"},
  };
  for (const FailureCase& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(handlerFor(c.protocol + "://a", {scopeWith(c.protocol, c.entry)}), nullptr) << c.protocol;
    // The result is kept: the line is printed once per protocol.
    EXPECT_EQ(handlerFor(c.protocol + "://b", {scopeWith(c.protocol, c.entry)}), nullptr) << c.protocol;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    // With no handler a scheme without a built-in one is a malformed URL.
    EXPECT_THROW(url(c.protocol + "://a"), platform::Failure) << c.protocol;
  }
}

TEST(ProtocolHandlers, OtherFailuresOfAnEntryReachTheCallerAndDecideNothing) {
  int attempts = 0;
  const HandlerScopes failing = {scopeWith("brokenx", [&attempts]() -> HandlerScope::Factory {
    ++attempts;
    throw platform::Failure(platform::kIllegalStateException, "static initialiser failed");
  })};
  EXPECT_THROW(handlerFor("brokenx://a", failing), platform::Failure);
  const auto handler = someHandler();
  EXPECT_EQ(handlerFor("brokenx://a", {scopeWith("brokenx", entryGiving(handler))}), handler);
  EXPECT_EQ(attempts, 1);
}

TEST(ProtocolHandlers, UrlValuesOpenThroughTheHandlerFound) {
  testing_support::TempDir dir;
  const auto file = dir.write("served", "served bytes");
  const auto handler = std::make_shared<LocalFileHandler>(platform::FsPath::parse(file.string()).toUri());
  const UrlValue value = url("servex://host/a/b", {scopeWith("servex", entryGiving(handler))});
  auto connection = value.openConnection();
  std::string read;
  char buffer[64];
  for (std::ptrdiff_t count; (count = connection->inputStream().read(buffer, sizeof buffer)) >= 0;) {
    read.append(buffer, static_cast<std::size_t>(count));
  }
  EXPECT_EQ(read, "served bytes");
  EXPECT_EQ(handler->opened, (std::vector<std::string>{"servex://host/a/b"}));

  // Built-in schemes need no handler, and their lookup keeps "none".
  EXPECT_NO_THROW(url("https://example.invalid/x"));
  EXPECT_EQ(handlerFor("https://example.invalid/x", {scopeWith("https", entryGiving(handler))}), nullptr);
  // Without ":" the whole text is the protocol, and no scheme is a malformed URL.
  EXPECT_EQ(handlerFor("plainname", {scopeWith("plainname", entryGiving(handler))}), handler);
  try {
    url("otherplainname");
    ADD_FAILURE() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.typeName(), platform::kMalformedUrlException);
  }
}

}  // namespace
}  // namespace dirizada::cache
