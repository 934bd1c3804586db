/*
 * Turns shared errors into exceptions and exceptions back into shared errors, copying each time
 * and keeping the concrete type. For resolution errors both directions go through one list of
 * kinds, which is searched by dynamic cast for the type to copy. Fetch errors need no list, since
 * a single catch clause names the one kind that is recovered.
 */
#include "dirizada/failures.h"

#include "dirizada/params/rule/strict.h"
#include "dirizada/params/rule/unsatisfied_rule.h"

namespace dirizada {

namespace {

// Every concrete resolution error there is; a new kind must join the list.
template <class... Kinds>
struct ErrorKinds {
  // Kinds are tried from left to right until one matches, and the result stays null if none does.
  // A dynamic cast also accepts derived classes, so a kind derived from another listed kind must
  // stand before it, or its copy would be cut down to the base.
  static std::exception_ptr failure(const error::ResolutionError& error) {
    std::exception_ptr failure;
    (void)((tryFailure<Kinds>(error, failure)) || ...);
    return failure;
  }
  static std::shared_ptr<const error::ResolutionError> shared(const error::ResolutionError& error) {
    std::shared_ptr<const error::ResolutionError> copy;
    (void)((tryShare<Kinds>(error, copy)) || ...);
    return copy;
  }

 private:
  template <class Kind>
  static bool tryFailure(const error::ResolutionError& error, std::exception_ptr& failure) {
    const auto* kind = dynamic_cast<const Kind*>(&error);
    // The copy is made through the concrete type; made from the base reference, the exception
    // would lose its own type and a handler for it would not match.
    if (kind) failure = std::make_exception_ptr(*kind);
    return kind != nullptr;
  }
  template <class Kind>
  static bool tryShare(const error::ResolutionError& error, std::shared_ptr<const error::ResolutionError>& copy) {
    const auto* kind = dynamic_cast<const Kind*>(&error);
    if (kind) copy = std::make_shared<const Kind>(*kind);
    return kind != nullptr;
  }
};

using AllKinds = ErrorKinds<error::ResolutionError::CantDownloadModule, error::ResolutionError::ConflictingDependencies,
                            error::ResolutionError::MaximumIterationReached, error::ResolutionError::Several,
                            error::conflict::StrictRule, params::rule::Strict::UnsatisfiableRule>;

}  // namespace

// The error must not be null. A kind absent from the list throws here, so the caller never
// receives an empty failure.
std::exception_ptr failureOf(const std::shared_ptr<const error::ResolutionError>& error) {
  std::exception_ptr failure = AllKinds::failure(*error);
  if (!failure) throw std::logic_error("a resolution error of a kind no failure is known for: " + error->toString());
  return failure;
}

// An exception pointer can be examined only by rethrowing it, and it must not be null. Null comes
// back both for a foreign exception and for a resolution error of an unlisted kind, where
// failureOf would throw.
std::shared_ptr<const error::ResolutionError> resolutionErrorOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const error::ResolutionError& error) {
    return AllKinds::shared(error);
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<const error::FetchError> fetchErrorOf(const std::exception_ptr& failure) {
  try {
    // Only DownloadingArtifacts is recovered; another kind of FetchError ends in the general
    // clause and gives null.
    std::rethrow_exception(failure);
  } catch (const error::FetchError::DownloadingArtifacts& error) {
    return std::make_shared<const error::FetchError::DownloadingArtifacts>(error);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace dirizada
