/*
 * Feeds command lines to filterStartupArguments and checks its three results: the arguments left
 * over, an optional error line, and the properties it writes into the store passed in. Cases get a
 * store of their own, since settings from one would show up in the next one's userSet.
 */
#include "platform/startup.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/properties.h"

namespace platform {
namespace {

// One command line with what must remain of it, in order, and the user-set properties it must
// leave behind.
struct FilterCase {
  const char* description;
  std::vector<std::string> arguments;
  std::vector<std::string> remaining;
  std::map<std::string, std::string> properties;
};

TEST(StartupFilter, TakesOutPropertiesAndTuningArgumentsWhereverTheyStand) {
  // A property splits at its first equals sign, so -Dx.y=k=v sets x.y to "k=v". Sizes are digits
  // with at most one unit letter: -Xmx2g is taken out, -Xmx2gb stays.
  const FilterCase cases[] = {
      {"nothing", {}, {}, {}},
      {"plain arguments stay in order", {"compile", "-i", "--", "x"}, {"compile", "-i", "--", "x"}, {}},
      {"property before and behind the task", {"-Da=1", "compile", "-Db=2"}, {"compile"}, {{"a", "1"}, {"b", "2"}}},
      {"value holds further equals signs", {"-Dx.y=k=v"}, {}, {{"x.y", "k=v"}}},
      {"empty value", {"-Dempty="}, {}, {{"empty", ""}}},
      {"a later -D wins", {"-Da=1", "-Da=2"}, {}, {{"a", "2"}}},
      {"-D without equals is an ordinary argument", {"-Dflag", "-D"}, {"-Dflag", "-D"}, {}},
      {"non-ASCII name and value", {"-D\xC3\xA9=\xF0\x9F\x98\x80"}, {}, {{"\xC3\xA9", "\xF0\x9F\x98\x80"}}},
      {"well-formed -XX: forms", {"-XX:+UseG1GC", "a", "-XX:-Inline", "-XX:MaxRAM=1g", "-XX:Empty="}, {"a"}, {}},
      {"sizes with and without unit", {"-Xmx2g", "-Xms512M", "-Xss1024k", "-Xmn10", "-Xmx1T"}, {}, {}},
      {"not a size: kept",
       {"-Xmx", "-Xmxfoo", "-Xmx2gb", "-Xmx-1", "-Xfoo", "-X", "-xmx2g"},
       {"-Xmx", "-Xmxfoo", "-Xmx2gb", "-Xmx-1", "-Xfoo", "-X", "-xmx2g"},
       {}},
      {"-XX without colon is an ordinary argument", {"-XX"}, {"-XX"}, {}},
  };
  for (const FilterCase& c : cases) {
    Properties store;
    const std::map<std::string, std::string> seeded = store.all();
    const StartupArguments result = filterStartupArguments(c.arguments, store);
    EXPECT_FALSE(result.error) << c.description;
    EXPECT_EQ(result.arguments, c.remaining) << c.description;
    EXPECT_EQ(store.userSet(), c.properties) << c.description;
  }
}

TEST(StartupFilter, MalformedXXIsAnErrorLine) {
  // A valid form has either a sign and a name or a name and an equals sign. UseG1GC has neither
  // sign nor equals, =1 lacks the name, and +A=b mixes both.
  for (const char* argument : {"-XX:", "-XX:UseG1GC", "-XX:+", "-XX:-", "-XX:=1", "-XX:+A=b"}) {
    Properties store;
    const StartupArguments result = filterStartupArguments({"-Da=1", argument, "task"}, store);
    // Stops here when there is no error, because the next check dereferences it.
    ASSERT_TRUE(result.error) << argument;
    EXPECT_EQ(*result.error, std::string("error: Invalid runtime option '") + argument +
                                 "': expected -XX:+Name, -XX:-Name or -XX:Name=value");
  }
}

TEST(StartupFilter, PropertiesMaySetSeededEntries) {
  Properties store;
  // The result is ignored: what counts is that the seed 23.0.1 gives way in the store.
  filterStartupArguments({"-Djava.version=17.0.2"}, store);
  EXPECT_EQ(store.get("java.version"), "17.0.2");
}

}  // namespace
}  // namespace platform
