#include "dirizada/core/validation.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/failure.h"

namespace dirizada::core {
namespace {

// The first of the forbidden characters the value holds, in their order.
std::optional<char> forbiddenIn(std::string_view value) {
  for (char forbidden : std::string_view(Validation::kForbidden)) {
    if (value.find(forbidden) != std::string_view::npos) return forbidden;
  }
  return std::nullopt;
}

}  // namespace

util::Either<std::string, std::string> Validation::validateCoordinate(std::string_view value, std::string_view what) {
  if (const std::optional<char> forbidden = forbiddenIn(value)) {
    return util::Left(std::string(what) + " " + std::string(value) + " contains invalid '" + *forbidden + "'");
  }
  return util::Right(std::string(value));
}

bool Validation::isValid(std::string_view value) {
  // Every dependency built is checked: one pass over the value, comparing
  // each character with the few forbidden ones in line.
  return std::none_of(value.begin(), value.end(), [](char c) {
    return std::any_of(std::begin(kForbidden), std::end(kForbidden) - 1,
                       [c](char forbidden) { return c == forbidden; });
  });
}

std::string_view Validation::assertValid(std::string_view value, std::string_view what) {
  // Every dependency built is checked: a valid value costs no copy.
  if (isValid(value)) return value;
  throw platform::Failure(platform::kAssertionError, validateCoordinate(value, what).left());
}

}  // namespace dirizada::core
