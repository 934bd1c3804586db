/*
 * Turns the tokens grouped for one argument into a string, an int or a bool, and hands out one
 * shared instance of each reader. Text that does not parse is thrown inside tryEither, which makes
 * it a failed Outcome, so callers check the result instead of catching.
 */
#include "flagwise/tokens_reader.h"

#include "platform/char_class.h"
#include "platform/text.h"

namespace flagwise {
namespace {

std::string forInputString(const std::string& token) { return "For input string: \"" + token + "\""; }

}  // namespace

const std::shared_ptr<const StringRead>& StringRead::instance() {
  static const auto reader = std::make_shared<const StringRead>();
  return reader;
}

Outcome<std::string> StringRead::read(const Tokens& tokens) const {
  // With several tokens the last wins: "a" then "b" reads as "b". The list must not be empty,
  // since back() on an empty vector is undefined.
  return Outcome<std::string>::success(tokens.back());
}

const std::shared_ptr<const IntRead>& IntRead::instance() {
  static const auto reader = std::make_shared<const IntRead>();
  return reader;
}

Outcome<int> IntRead::read(const Tokens& tokens) const {
  return tryEither<int>([&] {
    const std::optional<std::int32_t> value = platform::parseInt(tokens.back());
    if (!value) throw platform::Failure(platform::kNumberFormatException, forInputString(tokens.back()));
    return *value;
  });
}

const std::shared_ptr<const BooleanRead>& BooleanRead::instance() {
  static const auto reader = std::make_shared<const BooleanRead>();
  return reader;
}

Outcome<bool> BooleanRead::read(const Tokens& tokens) const {
  return tryEither<bool>([&] {
    if (platform::equalsIgnoreCaseWord(tokens.back(), u"true")) return true;
    if (platform::equalsIgnoreCaseWord(tokens.back(), u"false")) return false;
    // Any other word fails, so "yes" or "1" is not read as a boolean.
    throw platform::Failure(platform::kIllegalArgumentException, forInputString(tokens.back()));
  });
}

const std::shared_ptr<const FlagRead>& FlagRead::instance() {
  static const auto reader = std::make_shared<const FlagRead>();
  return reader;
}

}  // namespace flagwise
