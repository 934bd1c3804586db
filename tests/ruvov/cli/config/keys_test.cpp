/*
 * Pins the public spelling and specification level of configuration keys, then checks object
 * identity. Each table row reads a key's values from the shared Keys object beside the literals
 * expected of them, and one loop compares the pairs. A renamed key or changed level therefore
 * fails here.
 */
#include "ruvov/cli/config/keys.h"

#include <gtest/gtest.h>

namespace ruvov::cli::config {
namespace {

using commands::SpecificationLevel;

TEST(Keys, FullNamesAndLevels) {
  const Keys& k = Keys::get();
  // The actual values are read while the table is built, so the loop needs only plain comparisons
  // and no common key type.
  struct Case {
    std::string fullName;
    std::string expected;
    SpecificationLevel level;
    SpecificationLevel expectedLevel;
  } cases[] = {
      {k.userName.fullName(), "publish.user.name", k.userName.specificationLevel(), SpecificationLevel::EXPERIMENTAL},
      {k.ghToken.fullName(), "github.token", k.ghToken.specificationLevel(), SpecificationLevel::EXPERIMENTAL},
      {k.pgpSecretKeyPassword.fullName(), "pgp.secret-key-password", k.pgpSecretKeyPassword.specificationLevel(),
       SpecificationLevel::EXPERIMENTAL},
      {k.power.fullName(), "power", k.power.specificationLevel(), SpecificationLevel::MUST},
      {k.suppressOutdatedDependenciessWarning.fullName(), "suppress-warning.outdated-dependencies-files",
       k.suppressOutdatedDependenciessWarning.specificationLevel(), SpecificationLevel::IMPLEMENTATION},
      {k.proxyAddress.fullName(), "httpProxy.address", k.proxyAddress.specificationLevel(),
       SpecificationLevel::RESTRICTED},
      {k.proxyUser.fullName(), "httpProxy.user", k.proxyUser.specificationLevel(), SpecificationLevel::RESTRICTED},
      {k.proxyPassword.fullName(), "httpProxy.password", k.proxyPassword.specificationLevel(),
       SpecificationLevel::RESTRICTED},
      {k.defaultRepositories.fullName(), "repositories.default", k.defaultRepositories.specificationLevel(),
       SpecificationLevel::RESTRICTED},
      {k.javaProperties.fullName(), "java.properties", k.javaProperties.specificationLevel(),
       SpecificationLevel::SHOULD},
      {k.globalInteractiveWasSuggested.fullName(), "interactive-was-suggested",
       k.globalInteractiveWasSuggested.specificationLevel(), SpecificationLevel::IMPLEMENTATION},
      {k.repositoryCredentials.fullName(), "repositories.credentials", k.repositoryCredentials.specificationLevel(),
       SpecificationLevel::RESTRICTED},
      {k.publishCredentials.fullName(), "publish.credentials", k.publishCredentials.specificationLevel(),
       SpecificationLevel::EXPERIMENTAL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.fullName, c.expected);
    // Levels alone do not tell which row failed, so the expected name is added to the message.
    EXPECT_EQ(c.level, c.expectedLevel) << c.expected;
  }
  // The full name cannot show where prefix and name divide. Here the prefix is empty and the dot
  // belongs to the name itself, so a split into "java" and "properties" would fail.
  EXPECT_TRUE(k.javaProperties.prefix().empty());
  EXPECT_EQ(k.javaProperties.name(), "java.properties");
  EXPECT_EQ(commands::toString(SpecificationLevel::RESTRICTED), "RESTRICTED");
}

TEST(Keys, MirrorAliasIsTheSameObject) {
  const Keys& k = Keys::get();
  // Addresses are compared because two separate keys with equal contents would not prove an alias.
  EXPECT_EQ(&k.repositoriesMirrors, &k.repositoryMirrors);
  EXPECT_EQ(&Keys::get(), &k);
}

}  // namespace
}  // namespace ruvov::cli::config
