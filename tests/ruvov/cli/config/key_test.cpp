/*
 * Checks how typed configuration keys build their dotted names and decode raw JSON bytes. A key's
 * parse returns either the typed value or an entry error, whose kind separates JSON the reader
 * refused from well-formed text with an unacceptable meaning. Reader failures share one general
 * message and keep the reader's exception as cause; malformed values explain themselves in the
 * message, with the secret masked.
 */
#include "ruvov/cli/config/key.h"

#include <gtest/gtest.h>

#include "quenwick/jsonreader/json_reader_exception.h"

namespace ruvov::cli::config {
namespace {

using commands::SpecificationLevel;

RawBytes bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

// Checks the kind and the general message, then rethrows the cause to learn its type. The empty
// catch is the passing path. ASSERT_TRUE leaves only this helper, so a caller's loop goes on to
// its next input.
template <class T>
void expectReaderError(const Key<T>& key, std::string_view raw) {
  auto result = key.parse(bytes(raw));
  ASSERT_TRUE(result.isLeft()) << raw;
  EXPECT_EQ(result.left().kind(), EntryError::Kind::JsonReaderError) << raw;
  EXPECT_EQ(result.left().message(), "Error parsing config JSON");
  try {
    std::rethrow_exception(result.left().cause());
  } catch (const quenwick::jsonreader::JsonReaderException&) {
  } catch (...) {
    ADD_FAILURE() << "cause is not the reader's error for " << raw;
  }
}

TEST(KeyFullName, JoinsPrefixAndName) {
  // An empty prefix adds no leading dot, and dots already inside a name are kept. A nested key and
  // a flat one with a dotted name can thus have the same full name.
  StringEntry nested({"publish", "user"}, "name", SpecificationLevel::EXPERIMENTAL, "");
  BooleanEntry flat({}, "power", SpecificationLevel::MUST, "");
  StringListEntry dotted({}, "java.properties", SpecificationLevel::SHOULD, "");
  EXPECT_EQ(nested.fullName(), "publish.user.name");
  EXPECT_EQ(flat.fullName(), "power");
  EXPECT_EQ(dotted.fullName(), "java.properties");
}

TEST(KeyParse, PlainKinds) {
  StringEntry text({}, "s", SpecificationLevel::MUST, "");
  StringListEntry list({}, "l", SpecificationLevel::MUST, "");
  BooleanEntry flag({}, "b", SpecificationLevel::MUST, "");

  EXPECT_EQ(text.parse(bytes(R"( "a\nb" )")).right(), "a\nb");
  EXPECT_EQ(list.parse(bytes("[]")).right(), std::vector<std::string>{});
  // Null reads as an empty list, whereas the string and boolean keys refuse it below.
  EXPECT_EQ(list.parse(bytes("null")).right(), std::vector<std::string>{});
  // Order, duplicates and empty strings are kept; the list is not treated as a set.
  EXPECT_EQ(list.parse(bytes(R"([ "b", "a", "", "b" ])")).right(), (std::vector<std::string>{"b", "a", "", "b"}));
  EXPECT_FALSE(flag.parse(bytes(" false")).right());
  EXPECT_TRUE(flag.parse(bytes("true")).right());

  // Whitespace around a value is allowed, but anything else after it is an error, as is a trailing
  // comma in a list.
  for (std::string_view raw : {"1", "[\"a\"]", "null", "\"a\" x"}) expectReaderError(text, raw);
  for (std::string_view raw : {"[\"a\", 1]", "[\"a\", null]", "\"a\"", "[\"a\",]"}) expectReaderError(list, raw);
  for (std::string_view raw : {"\"true\"", "null", "1"}) expectReaderError(flag, raw);
}

TEST(KeyParse, PasswordEntryMasksTheMalformedText) {
  PasswordEntry key({"github"}, "token", SpecificationLevel::EXPERIMENTAL, "");
  EXPECT_EQ(key.parse(bytes(R"("value:tok")")).right(), PasswordOption(PasswordOption::Value{Secret("tok")}));

  // The text is a valid JSON string, so the reader accepts it and only the password parser
  // objects. The message names the key and shows **** in place of the text, and no exception
  // stands behind it.
  auto malformed = key.parse(bytes(R"("ghp_topsecret")"));
  ASSERT_TRUE(malformed.isLeft());
  EXPECT_EQ(malformed.left().kind(), EntryError::Kind::MalformedValue);
  EXPECT_EQ(
      malformed.left().message(),
      "Malformed value '****' for the 'github.token' entry. Malformed password value (expected \"value:password\")");
  EXPECT_EQ(malformed.left().cause(), nullptr);
  // A number is not a JSON string, so it fails earlier, in the reader, and has the other error
  // kind.
  expectReaderError(key, "3");
}

TEST(KeyParse, CredentialsEntryGathersEveryMessage) {
  RepositoryCredentialsEntry key({"repositories"}, "credentials", SpecificationLevel::RESTRICTED, "");
  EXPECT_TRUE(key.parse(bytes("[]")).right().empty());

  auto values = key.parse(bytes(R"([{"host":"a","user":"value:u"},{"host":"b"}])"));
  ASSERT_TRUE(values.isRight());
  ASSERT_EQ(values.right().size(), 2u);
  EXPECT_EQ(values.right()[0].host, "a");
  EXPECT_EQ(values.right()[1].host, "b");

  // One bad record makes the whole list fail, but the remaining ones are still converted. The two
  // messages are joined with ", " and are identical, since they do not name the host.
  auto malformed = key.parse(bytes(R"([{"host":"a","password":"p1"},{"host":"b"},{"host":"c","password":"p2"}])"));
  ASSERT_TRUE(malformed.isLeft());
  EXPECT_EQ(malformed.left().kind(), EntryError::Kind::MalformedEntry);
  const std::string message =
      "Malformed repository credentials password value (expected 'value:\u2026', or "
      "'file:/path', or 'env:ENV_VAR_NAME'): Malformed password value (expected \"value:password\")";
  EXPECT_EQ(malformed.left().message(), "Malformed entry repositories.credentials, " + message + ", " + message);
  // A missing host is detected while the JSON is being read, so it counts as a reader error, not a
  // malformed entry.
  expectReaderError(key, "[{}]");
}

}  // namespace
}  // namespace ruvov::cli::config
