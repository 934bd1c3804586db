/*
 * Runs runCall against a launcher state built by hand and checks what crosses back. Inside each
 * call the lambda reads and writes through the ordinary platform accessors, which then answer from
 * the passed state and not from the test process. Afterwards the outcome carries two separate
 * parts: a variant holding either the returned value or a FailureValue, and the property changes,
 * which are reported in both cases.
 */
#include "brod/resolver_module/module_call.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/properties.h"

namespace brod::resolver_module {
namespace {

using resolver_interface::FailureValue;
using resolver_interface::ProcessState;
using resolver_interface::PropertyEntry;
using ::testing::ElementsAre;
using ::testing::Field;

// A launcher's state that differs from this process's in every part.
ProcessState launcherState() {
  // The three properties have different fates in the first test: test.given is overwritten,
  // test.dropped is removed, and file.separator is left alone, so it must not turn up among the
  // changes.
  ProcessState state;
  state.properties = {{"file.separator", "/", false}, {"test.given", "1", true}, {"test.dropped", "2", true}};
  state.workingDirectory = "/launcher/project";
  state.executablePath = "/launcher/bin/brod";
  state.environment = {{"FROM_LAUNCHER", "yes"}};
  return state;
}

TEST(ModuleCall, TheCallSeesTheLaunchersStateAndReturnsWhatItChanged) {
  ProcessState state = launcherState();
  auto outcome = runCall<std::string>(state, [] {
    platform::Properties& properties = platform::Properties::process();
    // The fallbacks to empty text make a missing value show up as a gap in the joined string. The
    // trailing environment size must be 1, for FROM_LAUNCHER alone: a larger number would mean
    // that variables of the test process are mixed in.
    std::string seen = properties.getOr("test.given", "") + " " + platform::workingDirectory() + " " +
                       platform::executablePath() + " " + platform::getEnv("FROM_LAUNCHER").value_or("") + " " +
                       std::to_string(platform::environment().size());
    properties.set("test.given", "changed");
    properties.set("test.new", "3");
    properties.remove("test.dropped");
    return seen;
  });
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome.result));
  EXPECT_EQ(std::get<std::string>(outcome.result), "1 /launcher/project /launcher/bin/brod yes 1");
  // ElementsAre fixes the full list and its order, so an untouched property reported as set would
  // fail here too.
  EXPECT_THAT(outcome.changes.set,
              ElementsAre(PropertyEntry{"test.given", "changed", true}, PropertyEntry{"test.new", "3", true}));
  EXPECT_THAT(outcome.changes.removed, ElementsAre("test.dropped"));
  EXPECT_EQ(platform::Properties::process().get("os.name"), std::nullopt) << "the launcher's store, not a seeded one";
}

TEST(ModuleCall, WhateverTheCallThrowsBecomesAFailureValue) {
  struct Case {
    std::exception_ptr thrown;
    std::string typeName;
    std::optional<std::string> message;
    std::vector<std::string> causeTypes;
  };
  // The first case nests three levels. The outermost becomes the failure itself and the other two
  // become its causes, from the outside in. A C++ standard exception is named std::exception
  // whatever its class, and a thrown int has neither a message nor causes.
  const Case cases[] = {
      {std::make_exception_ptr(platform::ioFailure(
           "outer", std::make_exception_ptr(platform::Failure(platform::kRuntimeException, std::nullopt,
                                                              std::make_exception_ptr(std::runtime_error("root")))))),
       "java.io.IOException",
       "outer",
       {"java.lang.RuntimeException", "std::exception"}},
      {std::make_exception_ptr(std::bad_alloc()), "std::exception", "std::bad_alloc", {}},
      {std::make_exception_ptr(42), "unknown exception", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    auto outcome = runCall<int>(launcherState(), [&]() -> int {
      // Set before the throw, so that there is a change that could get lost when the call fails.
      platform::Properties::process().set("test.before.failing", "x");
      std::rethrow_exception(c.thrown);
    });
    ASSERT_TRUE(std::holds_alternative<FailureValue>(outcome.result)) << c.typeName;
    const FailureValue& failure = std::get<FailureValue>(outcome.result);
    EXPECT_EQ(failure.failure.typeName, c.typeName);
    EXPECT_EQ(failure.failure.message, c.message);
    std::vector<std::string> causeTypes;
    for (const auto& cause : failure.causes) causeTypes.push_back(cause.typeName);
    EXPECT_EQ(causeTypes, c.causeTypes);
    EXPECT_THAT(outcome.changes.set, ElementsAre(Field(&PropertyEntry::name, "test.before.failing")))
        << "changes made before the failure still cross";
  }
}

}  // namespace
}  // namespace brod::resolver_module
