#include "dirizada/core/validation.h"

#include <algorithm>
#include <iterator>

#include "platform/failure.h"

namespace dirizada::core {
namespace {

constexpr char kForbidden[] = {'/', '\\'};

}  // namespace

util::Either<std::string, std::string> Validation::validateCoordinate(std::string_view value, std::string_view what) {
  for (char forbidden : kForbidden) {
    if (value.find(forbidden) != std::string_view::npos) {
      return util::Left(std::string(what) + " " + std::string(value) + " contains invalid '" + forbidden + "'");
    }
  }
  return util::Right(std::string(value));
}

std::string_view Validation::assertValid(std::string_view value, std::string_view what) {
  // Every dependency built is checked: a valid value costs no copy.
  if (std::none_of(std::begin(kForbidden), std::end(kForbidden),
                   [&](char forbidden) { return value.find(forbidden) != std::string_view::npos; })) {
    return value;
  }
  throw platform::Failure(platform::kAssertionError, validateCoordinate(value, what).left());
}

}  // namespace dirizada::core
