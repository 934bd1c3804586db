#pragma once
// The failure raised when no single Gradle variant of a project fits a
// dependency's attributes and the caller gave no extra attributes that
// would make an empty answer expected. It carries the selection error.

#include <utility>

#include "dirizada/core/variant_error.h"
#include "platform/failure.h"

namespace dirizada::maven {

class VariantSelectionFailure : public platform::Failure {
 public:
  explicit VariantSelectionFailure(core::VariantError error)
      : platform::Failure(error.typeName(), error.message()), error_(std::move(error)) {}

  const core::VariantError& error() const { return error_; }

 private:
  core::VariantError error_;
};

}  // namespace dirizada::maven
