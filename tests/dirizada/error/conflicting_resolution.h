/*
 * Builds and resolves a small diamond-shaped graph that ends in a version conflict, for the tests
 * that check how such a conflict is worded. The function is inline so that more than one test
 * source can include it.
 */
#pragma once
// top wants left and right; left wants bottom [1.0,2.0), right [3.0,4.0):
// no version of bottom meets both.

#include "dirizada/core/resolution_process.h"
#include "support/memory_repository.h"

namespace dirizada::error {

inline core::Resolution conflicting() {
  using testing_support::compileEntry;
  using testing_support::dependency;
  using testing_support::pom;
  auto repository = std::make_shared<testing_support::MemoryRepository>("memory");
  repository->add(pom("top", "1", {compileEntry(dependency("left", "1")), compileEntry(dependency("right", "1"))}));
  repository->add(pom("left", "1", {compileEntry(dependency("bottom", "[1.0,2.0)"))}));
  repository->add(pom("right", "1", {compileEntry(dependency("bottom", "[3.0,4.0)"))}));
  core::Versions listing;
  // Each range has a match of its own, 1.5 for left and 3.5 for right, so the conflict comes from
  // the ranges not meeting and not from a version that is lacking.
  listing.available0 = {version::Version("1.5"), version::Version("3.5")};
  repository->setListing(testing_support::module("bottom"), listing);
  repository->add(pom("bottom", "1.5"));
  repository->add(pom("bottom", "3.5"));
  return testing_support::resolveThrough(repository,
                                         core::Resolution::apply().withRootDependencies({dependency("top", "1")}));
}

}  // namespace dirizada::error
