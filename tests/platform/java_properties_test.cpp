#include "platform/java_properties.h"

#include <gtest/gtest.h>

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
  for (const char* text : {"a=\\u00", "a=\\u00zz", "\\u12=x"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseJavaProperties(text), Failure);
  }
}

}  // namespace
}  // namespace platform
