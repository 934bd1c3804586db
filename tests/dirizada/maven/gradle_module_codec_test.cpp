/*
 * Checks the JSON codec for Gradle module files, both the records it produces and the exact error
 * for malformed input. Builder helpers wrap a fragment in an otherwise valid file, so a table row
 * shows only the part under test. One decoding helper turns the reader's exception into a value,
 * and the failure table and the full-file test both go through it.
 */
#include <gtest/gtest.h>

#include <string>

#include "dirizada/maven/gradle_module.h"
#include "quenwick/jsonreader/json_reader_exception.h"
#include "quenwick/jsonreader/read_from.h"

namespace dirizada::maven {
namespace {

// The module, or the reader's message without its offset and dump.
util::Either<std::string, GradleModule> decode(const std::string& text) {
  // Only the reader's own exception becomes a Left; anything else thrown escapes and fails the
  // test.
  try {
    return util::Right(*quenwick::jsonreader::readFromString(text, GradleModule::codec()));
  } catch (const quenwick::jsonreader::JsonReaderException& error) {
    const std::string message = error.message().value_or("");
    // If the offset marker is missing, find gives npos and substr keeps the whole message.
    return util::Left(message.substr(0, message.find(", offset: 0x")));
  }
}

// The outer object is left open on purpose. Each user adds further members or closes it, and one
// failure row closes it and appends stray text.
const std::string kHead = R"({"formatVersion":"1.1","component":{"group":"org","module":"lib","version":"1.0"})";

// A file whose variants array is `variants`.
std::string withVariants(const std::string& variants) { return kHead + R"(,"variants":)" + variants + "}"; }
// The members follow the name inside the variant object, so a non-empty argument has to begin with
// a comma. The dependency and file helpers below follow the same convention.
std::string withVariant(const std::string& members) { return withVariants(R"([{"name":"v")" + members + "}]"); }
std::string withDependency(const std::string& members) {
  return withVariant(R"(,"dependencies":[{"group":"g","module":"m")" + members + "}]");
}
std::string withFile(const std::string& members) {
  return withVariant(R"(,"files":[{"name":"f","url":"u")" + members + "}]");
}
// The value is inserted as raw JSON, so callers can pass malformed numbers; a string would need
// its own quotes.
std::string withAttribute(const std::string& value) { return withVariant(R"(,"attributes":{"a":)" + value + "}"); }

std::string manyAttributes(int count) {
  std::string members;
  // The comma goes before each member except the first, and the index makes every name distinct: a
  // count of 2 gives a0 and a1, both with the value 1.
  for (int i = 0; i < count; ++i) members += (i ? "," : "") + std::string("\"a") + std::to_string(i) + "\":1";
  return withVariant(R"(,"attributes":{)" + members + "}");
}

TEST(GradleModuleCodecTest, MalformedFilesGiveTheReadersMessage) {
  // Null is accepted in place of the variants array or an attributes object, but not for the
  // component, an array element or a string. Attribute numbers must be whole and fit a 32-bit int,
  // so 2147483648, one above the maximum, fails, while a file size is read as a long. An empty
  // object is reported by its first missing field, formatVersion. A broken value is an error even
  // under an unknown key, because skipping it still requires valid JSON.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"{}", "missing required field \"formatVersion\""},
      {"", "unexpected end of input"},
      {"null", "expected '{'"},
      {kHead + "} x", "expected end of input"},
      {R"({"formatVersion":1.1,"component":{}})", "expected '\"'"},
      {R"({"formatVersion":"1","component":null})", "expected '{'"},
      {R"({"formatVersion":"1","component":{"group":"g","module":"m"}})", "missing required field \"version\""},
      {R"({"formatVersion":"1","formatVersion":"2"})", "duplicated field \"formatVersion\""},
      {R"({"formatVersion" "1"})", "expected ':'"},
      {R"({"formatVersion":"1" "component":{}})", "expected '}' or ','"},
      {R"({"formatVersion":"1",})", "expected '\"'"},
      {withVariants("{}"), "expected '[' or null"},
      {withVariants("[null]"), "expected '{'"},
      {withVariants(R"([{"name":"a"},])"), "expected '{'"},
      {withVariants(R"([{"name":"a"} {"name":"b"}])"), "expected ']' or ','"},
      {withVariants(R"([{"attributes":{}}])"), "missing required field \"name\""},
      {withVariant(R"(,"attributes":[])"), "expected '{' or null"},
      {withAttribute("08"), "illegal number with leading zero"},
      {withAttribute("8.0"), "illegal number"},
      {withAttribute("true"), "illegal number"},
      {withAttribute("2147483648"), "value is too large for int"},
      {manyAttributes(1025), "too many map inserts"},
      {withDependency(R"(,"version":"1.0")"), "expected '{' or null"},
      {withDependency(R"(,"version":{"requires":[1]})"), "expected '\"'"},
      {withDependency(R"(,"version":{"requires":null})"), "expected '\"'"},
      {withDependency(R"(,"endorseStrictVersions":"true")"), "illegal boolean"},
      {withDependency(R"(,"endorseStrictVersions":nul)"), "expected value or null"},
      {withFile(R"(,"size":12.5)"), "illegal number"},
      {withFile(R"(,"size":99999999999999999999)"), "value is too large for long"},
      {withVariant(R"(,"files":[{"url":"u"}])"), "missing required field \"name\""},
      {withVariant(R"(,"available-at":{})"), "missing required field \"url\""},
      {withVariant(R"(,"available-at":{"url":"u","group":"g","module":"m"})"), "missing required field \"version\""},
      {withVariant(R"(,"capabilities":[{"group":"g","name":"n"}])"), "missing required field \"version\""},
      {withVariant(R"(,"unknown":})"), "expected value"},
  };
  for (const auto& c : cases) {
    const auto decoded = decode(c.text);
    // This must stop the test when a row decodes, because the next line reads the error side.
    ASSERT_TRUE(decoded.isLeft()) << c.text;
    EXPECT_EQ(decoded.left(), c.error) << c.text;
  }
}

TEST(GradleModuleCodecTest, AFullFileDecodesIntoItsRecords) {
  // The text mixes in input that must be tolerated: unknown members with nested values, a repeated
  // key inside a version object, an escaped member name, a name in other letter case, and nulls
  // for optional members. The raw literal keeps the escape intact, so it is the JSON reader that
  // decodes it.
  const std::string text = R"({
    "formatVersion": "1.1",
    "component": {"group": "org.acme", "module": "lib", "version": "1.0", "attributes": {"org.gradle.status": "release"}},
    "createdBy": {"gradle": {"version": "8.5", "nested": [1, {"x": [true, false, null]}]}},
    "variants": [
      {
        "name": "runtimeElements",
        "attributes": {"org.gradle.usage": "java-runtime", "org.gradle.jvm.version": 17, "neg": -0},
        "dependencies": [
          {"group": "org.acme", "module": "util", "version": {"requires": "2.0", "prefers": "2.1", "extra": "x", "requires": "2.2"},
           "attributes": {"org.gradle.category": "platform"}, "endorseStrictVersions": true, "reason": "why"}
        ],
        "dependencyConstraints": [{"group": "org.acme", "module": "core", "version": {"strictly": "3.0"}}],
        "files": [{"name": "lib-1.0.jar", "url": "lib-1.0.jar", "size": -1, "sha512": "a", "sha256": "b", "sha1": "c", "md5": null}],
        "capabilities": [{"group": "org.acme", "name": "lib", "version": "1.0"}],
        "Name": "skipped: other letter case"
      },
      {"\u006eame": "escaped", "available-at": null, "dependencies": null},
      {"name": "moved", "available-at": {"url": "../other/1.0/other-1.0.module", "group": "org.acme", "module": "other", "version": "1.0"}}
    ]
  })";
  const auto decoded = decode(text);
  ASSERT_TRUE(decoded.isRight()) << decoded.left();
  const GradleModule& module = decoded.right();
  EXPECT_EQ(module.formatVersion, "1.1");
  EXPECT_EQ(module.component,
            (GradleModule::Component{"org.acme", "lib", "1.0", {{"org.gradle.status", {"release"}}}}));
  // The indexing below needs all three variants, so a wrong count ends the test here.
  ASSERT_EQ(module.variants.size(), 3u);
  const GradleModule::Variant& runtime = module.variants[0];
  EXPECT_EQ(runtime.name, "runtimeElements");
  // The map view gives numbers as text: 17 becomes "17", and -0 becomes "0" because an integer has
  // no negative zero.
  EXPECT_EQ(runtime.attributesMap(),
            (core::VariantAttributeMap{
                {"neg", "0"}, {"org.gradle.jvm.version", "17"}, {"org.gradle.usage", "java-runtime"}}));
  ASSERT_EQ(runtime.dependencies.size(), 1u);
  // The repeated requires key keeps its last value, 2.2, and the unknown extra key stays in the
  // map. This differs from a repeated record field such as formatVersion, which is an error. The
  // reason member leaves no trace in the record.
  EXPECT_EQ(runtime.dependencies[0],
            (GradleModule::ModuleDependency{"org.acme",
                                            "util",
                                            {{"requires", "2.2"}, {"prefers", "2.1"}, {"extra", "x"}},
                                            {{"org.gradle.category", {"platform"}}},
                                            true}));
  // A missing endorseStrictVersions stays unset and is not turned into false.
  EXPECT_EQ(
      runtime.dependencyConstraints,
      (std::vector<GradleModule::ModuleDependency>{{"org.acme", "core", {{"strictly", "3.0"}}, {}, std::nullopt}}));
  // A negative size is passed through unchanged, and a null checksum reads the same as an absent
  // one.
  EXPECT_EQ(runtime.files,
            (std::vector<GradleModule::ModuleFile>{{"lib-1.0.jar", "lib-1.0.jar", -1, "a", "b", "c", std::nullopt}}));
  EXPECT_EQ(runtime.capabilities, (std::vector<GradleModule::Capability>{{"org.acme", "lib", "1.0"}}));
  // The escaped key decodes to name before it is matched. The null members give the same record as
  // if they were absent.
  EXPECT_EQ(module.variants[1], (GradleModule::Variant{"escaped", {}, {}, {}, {}, std::nullopt, {}}));
  EXPECT_EQ(module.variants[2].availableAt,
            (GradleModule::AvailableAt{"../other/1.0/other-1.0.module", "org.acme", "other", "1.0"}));
  // 1024 attributes is the largest accepted number, the counterpart of the failing row with 1025.
  EXPECT_TRUE(decode(manyAttributes(1024)).isRight());
  EXPECT_TRUE(decode(withVariants("null")).right().variants.empty());
}

}  // namespace
}  // namespace dirizada::maven
