#pragma once
// Checking every element of a sequence: stopping at the first error
// (eitherTraverse) or collecting every error (validationNelTraverse).

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "dirizada/util/either.h"
#include "dirizada/util/validation_nel.h"

namespace dirizada::util {

/// The first error, or every result in element order; f is not called after an error.
template <class Elements, class F>
auto eitherTraverse(const Elements& elements, F f) {
  using Element = decltype(*std::begin(elements));
  using Step = std::decay_t<std::invoke_result_t<F&, Element>>;
  using L = typename Step::LeftType;
  using R = typename Step::RightType;
  std::vector<R> results;
  for (const auto& element : elements) {
    Step step = f(element);
    if (step.isLeft()) return Either<L, std::vector<R>>(Left(step.left()));
    results.push_back(step.right());
  }
  return Either<L, std::vector<R>>(Right(std::move(results)));
}

/// Every result in element order, or every error grouped by element in
/// element order; f is called for every element.
template <class Elements, class F>
auto validationNelTraverse(const Elements& elements, F f) {
  using Element = decltype(*std::begin(elements));
  using Step = std::decay_t<std::invoke_result_t<F&, Element>>;
  using E = typename Step::Result::LeftType::value_type;
  using R = typename Step::Result::RightType;
  using Traversed = ValidationNel<E, std::vector<R>>;
  std::vector<R> results;
  std::vector<E> errors;
  for (const auto& element : elements) {
    Step step = f(element);
    if (step.isSuccess()) {
      if (errors.empty()) results.push_back(step.result().right());
    } else {
      const std::vector<E>& more = step.result().left();
      errors.insert(errors.end(), more.begin(), more.end());
    }
  }
  if (!errors.empty()) {
    E first = std::move(errors.front());
    errors.erase(errors.begin());
    return Traversed::failures(std::move(first), std::move(errors));
  }
  return Traversed::success(std::move(results));
}

}  // namespace dirizada::util
