#include "dirizada/core/validation.h"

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
  util::Either<std::string, std::string> checked = validateCoordinate(value, what);
  if (checked.isLeft()) throw platform::Failure(platform::kAssertionError, checked.left());
  return value;
}

}  // namespace dirizada::core
