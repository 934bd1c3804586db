// Mirror files: the properties format (ISO 8859-1, escapes, continuations),
// the N.to / N.from / N.type entries and their error texts.

#include <gtest/gtest.h>

#include "dirizada/paths/mirror.h"
#include "platform/failure.h"
#include "support/temp_dir.h"

namespace dirizada::paths {
namespace {

class MirrorFiles : public ::testing::Test {
 protected:
  // Goes through a real file, so the bytes are decoded by the parser itself. Each call replaces
  // `m.properties`.
  std::vector<Mirror> read(std::string_view content) {
    return Mirror::parse(directory_.write("m.properties", content));
  }
  testing_support::TempDir directory_;
};

TEST_F(MirrorFiles, Entries) {
  const struct {
    const char* content;
    std::vector<Mirror> mirrors;
  } cases[] = {
      {"a.to=https://m/\na.from=https://x/;;https://y/\n", {{{"https://x", "https://y"}, "https://m", "tree"}}},
      {"a.b.to https://m//\na.b.from=https://x\na.b.type=maven\n", {{{"https://x"}, "https://m/", "maven"}}},
      {".to=d\n.from=s\n", {{{"s"}, "d", "tree"}}},
      {"a.to=d\na.from=;;;\n", {{{}, "d", "tree"}}},
      {"orphan.from=x\nother=1\n", {}},
      {"# comment\n! also\n  a.to : https://m\\\n    /path\na.from=https://x\\u0041\n",
       {{{"https://xA"}, "https://m/path", "tree"}}},
      {"a.to=d\na.from=caf\xE9\n", {{{"caf\xC3\xA9"}, "d", "tree"}}},
      {"a.to=first\na.from=s\na.to=second\n", {{{"s"}, "second", "tree"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(read(c.content), c.mirrors);
  }
}

TEST_F(MirrorFiles, BadEntriesFailTheWholeFile) {
  // The valid `good` entry does not rescue the first file, and type names are case-sensitive:
  // "Maven" is refused where "maven" is accepted.
  const struct {
    const char* content;
    const char* cause;
  } cases[] = {
      {"good.to=d\ngood.from=s\nbad.to=d\n", "Property bad.from not found"},
      {"a.to=d\na.from=s\na.type=Maven\n", "Invalid value for property a.type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    try {
      read(c.content);
      ADD_FAILURE() << "no failure";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.typeName(), Mirror::kMirrorPropertiesException);
      EXPECT_EQ(failure.message(), "Parsing " + directory_.file("m.properties"));
      try {
        // The outer failure names the file and only its cause names the property, so the cause is
        // rethrown to read its message.
        std::rethrow_exception(failure.cause());
      } catch (const platform::Failure& cause) {
        EXPECT_EQ(cause.message(), c.cause);
      }
    }
  }
  EXPECT_THROW(read("a.to=\\u12\n"), platform::Failure);
}

TEST_F(MirrorFiles, DefaultFiles) {
  const std::vector<std::filesystem::path> directories = {"/c1", "/c2"};
  using Files = std::vector<std::filesystem::path>;
  EXPECT_EQ(Mirror::defaultConfigFiles(std::nullopt, std::nullopt, directories),
            (Files{"/c1/mirror.properties", "/c2/mirror.properties"}));
  EXPECT_EQ(Mirror::defaultConfigFiles("/e", "/p", directories), Files{"/e"});
  // An empty value counts as unset here, so the next source is asked.
  EXPECT_EQ(Mirror::defaultConfigFiles("", "/p", directories), Files{"/p"});
  EXPECT_EQ(Mirror::defaultConfigFiles("", "", directories).size(), 2u);
  // For the extra file, by contrast, an empty first value still wins over the second.
  EXPECT_EQ(Mirror::extraConfigFile("", "/p"), std::filesystem::path(""));
  EXPECT_EQ(Mirror::extraConfigFile(std::nullopt, "/p"), std::filesystem::path("/p"));
  EXPECT_FALSE(Mirror::extraConfigFile(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace dirizada::paths
