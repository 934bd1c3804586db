#pragma once
// Resolver errors travel as shared values and as the failures of tasks. A
// task fails with an exception of the error's own type, so callers that
// catch a ResolutionError or a FetchError see the whole error; these turn a
// shared error into such a failure and back.

#include <exception>
#include <memory>

#include "dirizada/error/dirizada_error.h"
#include "dirizada/error/resolution_error.h"

namespace dirizada {

/// A failure holding a copy of the error, of its own type.
std::exception_ptr failureOf(const std::shared_ptr<const error::ResolutionError>& error);
/// The error a failure holds, or null when it holds none.
std::shared_ptr<const error::ResolutionError> resolutionErrorOf(const std::exception_ptr& failure);
std::shared_ptr<const error::FetchError> fetchErrorOf(const std::exception_ptr& failure);

}  // namespace dirizada
