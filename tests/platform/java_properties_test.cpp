/*
 * Checks parseJavaProperties for the entries it returns, for its failure on broken Unicode
 * escapes, and for how its key comparisons grow with the number of keys.
 */
#include "platform/java_properties.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/failure.h"

namespace platform {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(JavaProperties, SeparatorsCommentsAndContinuations) {
  const std::string text =
      "# comment\n"
      "! also a comment\n"
      "\n"
      "a=1\n"
      "  b : two words  \r\n"
      "c 3\r"
      "d\\\n"
      "   e=continued\n"
      "f=line\\\n"
      "    two\n"
      "g\\=h=escaped key\n"
      "u=\\u0041\\t\\n\n"
      "a=replaced\n"
      "empty=\n"
      "last";
  // The comparison includes order: "a" keeps its first place although its value comes from a later
  // line. Spaces after a value stay, as in "two words  ", while those that open a continued line
  // go, so "d\" and "   e" join to "de". A lone carriage return ends a line too, and a key without
  // a separator gets an empty value.
  EXPECT_EQ(parseJavaProperties(text), (Entries{{"a", "replaced"},
                                                {"b", "two words  "},
                                                {"c", "3"},
                                                {"de", "continued"},
                                                {"f", "linetwo"},
                                                {"g=h", "escaped key"},
                                                {"u", "A\t\n"},
                                                {"empty", ""},
                                                {"last", ""}}));
}

TEST(JavaProperties, MalformedUnicodeEscapeFails) {
  // In turn: too few digits at the end of the text, digits that are not hexadecimal, and an escape
  // in a key that meets "=" after two digits.
  for (const char* text : {"a=\\u00", "a=\\u00zz", "\\u12=x"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseJavaProperties(text), Failure);
  }
}

// Credentials and mirror files come from outside: n keys must cost about
// n log n key comparisons, not one scan of the earlier keys per key.
TEST(JavaProperties, KeyLookupsGrowAsNLogN) {
  struct Case {
    const char* name;
    std::string (*line)(int);
  } cases[] = {
      {"distinct keys", [](int i) { return "key" + std::to_string(i) + "=v\n"; }},
      {"each key twice", [](int i) { return "key" + std::to_string(i / 2) + "=v" + std::to_string(i) + "\n"; }},
      {"one shared prefix", [](int i) { return std::string(64, 'p') + std::to_string(i) + ": v\n"; }},
  };
  constexpr int kKeys = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t comparisons[2] = {0, 0};
    for (int scale : {0, 1}) {
      const int keys = scale == 0 ? kKeys : 10 * kKeys;
      std::string text;
      for (int i = 0; i < keys; ++i) text += c.line(i);
      // Only the count of comparisons matters here; the entries are dropped.
      parseJavaProperties(text, comparisons[scale]);
    }
    // From 2000 to 20000 keys the logarithm grows by about 1.30, so the bound is 1.5 * 10 * 1.30,
    // or about 19.5 times the smaller count. Scanning the earlier keys for each key would grow
    // about a hundredfold.
    const double logFactor = std::log(10.0 * kKeys) / std::log(static_cast<double>(kKeys));
    EXPECT_LE(static_cast<double>(comparisons[1]), 1.5 * 10 * logFactor * static_cast<double>(comparisons[0]))
        << comparisons[0] << " comparisons for " << kKeys << " keys, " << comparisons[1] << " for ten times as many";
  }
}

}  // namespace
}  // namespace platform
