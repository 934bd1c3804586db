/*
 * Turns raw JSON text into the value of a string or password key and builds the errors for text
 * that does not fit. Both parse methods first decode one JSON string; the password one then
 * interprets that string as a reference, so it can fail at either stage, with a different error
 * kind for each.
 */
#include "ruvov/cli/config/key.h"

namespace ruvov::cli::config {
namespace {

std::string_view typeNameOf(EntryError::Kind kind) {
  switch (kind) {
    case EntryError::Kind::JsonReaderError:
      return "vozaz.odi.config.Key$JsonReaderError";
    case EntryError::Kind::MalformedValue:
      return "vozaz.odi.config.Key$MalformedValue";
    case EntryError::Kind::MalformedEntry:
      return "vozaz.odi.config.Key$MalformedEntry";
  }
  return {};
}

}  // namespace

EntryError::EntryError(Kind kind, std::string message, std::exception_ptr cause)
    : platform::Failure(typeNameOf(kind), std::move(message), cause), kind_(kind) {}

dirizada::util::Either<EntryError, std::string> StringEntry::parse(RawBytes raw) const {
  // The string codec refuses null, so a decoded value is always present.
  return decodeEntry(raw, stringJsonCodec()).map([](const std::optional<std::string>& text) { return *text; });
}

dirizada::util::Either<EntryError, PasswordOption> PasswordEntry::parse(RawBytes raw) const {
  auto text = decodeEntry(raw, stringJsonCodec());
  // A JSON failure is passed on unchanged as a JsonReaderError; only a string that decodes goes on
  // to PasswordOption::parse.
  if (text.isLeft()) return dirizada::util::Left(text.left());
  auto option = PasswordOption::parse(*text.right());
  if (option.isRight()) return dirizada::util::Right(option.right());
  return dirizada::util::Left(EntryError(
      EntryError::Kind::MalformedValue,
      "Malformed value '" + std::string(kSecretMask) + "' for the '" + fullName() + "' entry. " + option.left()));
}

}  // namespace ruvov::cli::config
