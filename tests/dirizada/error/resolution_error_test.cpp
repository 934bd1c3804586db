/*
 * Checks how several failures become one error. A fetch error lists each failed artifact and
 * carries the first failure as its cause, while ResolutionError::from joins resolution errors into
 * a flat list. The errors are made directly, without a repository or a download. Including the
 * tested header first also shows that it compiles on its own.
 */
#include "dirizada/error/resolution_error.h"

#include <gtest/gtest.h>

#include <string>

#include "dirizada/core/module.h"

namespace dirizada::error {
namespace {

using Error = std::shared_ptr<const ResolutionError>;

std::shared_ptr<const core::Module> module(const std::string& name) {
  return core::Module::apply(core::Organization("org"), core::ModuleName(name));
}

std::shared_ptr<const ResolutionError::CantDownloadModule> cantDownload(const std::string& name,
                                                                        std::vector<std::string> errors) {
  return std::make_shared<const ResolutionError::CantDownloadModule>(
      core::Resolution::apply(), module(name), version::VersionConstraint::apply("1.0"), std::move(errors));
}

TEST(ResolutionError, DownloadingArtifactsListsEachFailureAndIsCausedByTheFirst) {
  const auto first = std::make_shared<const cache::NotFound>("https://repo/a.jar");
  const auto second = std::make_shared<const cache::Forbidden>("https://repo/b.jar");
  // The order of the pairs matters: it sets the order of the lines and decides which failure
  // becomes the cause.
  const FetchError::DownloadingArtifacts error(
      {{util::Artifact::apply("https://repo/a.jar"), first}, {util::Artifact::apply("https://repo/b.jar"), second}});
  EXPECT_EQ(*error.message(), "Error fetching artifacts:\nhttps://repo/a.jar: " + first->description() +
                                  "\nhttps://repo/b.jar: " + second->description() + "\n");
  ASSERT_TRUE(error.cause());
  try {
    // The cause is an exception pointer, so it has to be thrown again to be looked at. The texts
    // are compared, because the caught object may be a copy.
    std::rethrow_exception(error.cause());
  } catch (const platform::Failure& cause) {
    EXPECT_EQ(cause.toString(), first->toString());
  }
}

TEST(ResolutionError, FromJoinsOneLevelAndKeepsASingleErrorAsItIs) {
  const Error a = cantDownload("a", {"x"});
  const Error b = cantDownload("b", {"y"});
  const Error c = std::make_shared<const ResolutionError::MaximumIterationReached>(core::Resolution::apply());
  // Compares pointers: with nothing to add, the same object comes back without a Several around
  // it.
  EXPECT_EQ(ResolutionError::from(a, {}), a);
  const Error ab = ResolutionError::from(a, {b});
  // Here ab already holds a and b. Adding c gives the head a and the tail b, c; a nested result
  // would have a tail of one.
  const Error abc = ResolutionError::from(ab, {c});
  const auto several = std::dynamic_pointer_cast<const ResolutionError::Several>(abc);
  ASSERT_TRUE(several);
  EXPECT_EQ(several->head(), a);
  // Stops the test on a shorter tail, before the index 1 is read.
  ASSERT_EQ(several->tail().size(), 2U);
  EXPECT_EQ(several->tail()[1], c);
  EXPECT_EQ(*abc->message(), *a->message() + "\n" + *b->message() + "\n" + *c->message());
  EXPECT_EQ(abc->typeName(), "dirizada.error.ResolutionError$Several");
  // The joined error reports a resolution equal to that of its head.
  EXPECT_TRUE(abc->resolution() == a->resolution());
  // A Several of one error gives that error back.
  EXPECT_EQ(ResolutionError::from(std::make_shared<const ResolutionError::Several>(
                                      std::static_pointer_cast<const ResolutionError::Simple>(a),
                                      std::vector<std::shared_ptr<const ResolutionError::Simple>>{}),
                                  {}),
            a);
}

}  // namespace
}  // namespace dirizada::error
