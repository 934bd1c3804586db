/*
 * Builds the single table that ties each configuration key to its dotted name, its specification
 * level, its description and, through the entry type, its way of decoding. Callers reach the table
 * through get(), pick a member and hand the raw stored text to that member's parse. The table
 * describes keys only: it holds no configuration values and opens no file.
 */
#include "ruvov/cli/config/keys.h"

namespace ruvov::cli::config {

using commands::SpecificationLevel;

// The strings in each initialiser, not the member name, form the dotted name: {"publish", "user"}
// with "name" gives publish.user.name, and suppressOutdatedDependenciessWarning goes by
// suppress-warning.outdated-dependencies-files. An empty prefix adds no leading dot, so
// java.properties is one name that itself holds a dot. Changing one of these strings changes the
// name a value is stored under, so values saved under the old name no longer match.
// repositoriesMirrors is a reference bound to the repositoryMirrors member of this same object,
// not a second key.
Keys::Keys()
    : userName({"publish", "user"}, "name", SpecificationLevel::EXPERIMENTAL,
               "The 'name' user detail, used for publishing."),
      userEmail({"publish", "user"}, "email", SpecificationLevel::EXPERIMENTAL,
                "The 'email' user detail, used for publishing."),
      userUrl({"publish", "user"}, "url", SpecificationLevel::EXPERIMENTAL,
              "The 'url' user detail, used for publishing."),
      ghToken({"github"}, "token", SpecificationLevel::EXPERIMENTAL, "GitHub token."),
      pgpSecretKey({"pgp"}, "secret-key", SpecificationLevel::EXPERIMENTAL, "The PGP secret key, used for signing."),
      pgpSecretKeyPassword({"pgp"}, "secret-key-password", SpecificationLevel::EXPERIMENTAL,
                           "The PGP secret key password, used for signing."),
      pgpPublicKey({"pgp"}, "public-key", SpecificationLevel::EXPERIMENTAL, "The PGP public key, used for signing."),
      actions({}, "actions", SpecificationLevel::IMPLEMENTATION,
              "Globally enables actionable diagnostics. Enabled by default."),
      interactive({}, "interactive", SpecificationLevel::IMPLEMENTATION,
                  "Globally enables interactive mode (the '--interactive' flag)."),
      power({}, "power", SpecificationLevel::MUST, "Globally enables power mode (the '--power' launcher flag)."),
      suppressDirectivesInMultipleFilesWarning(
          {"suppress-warning"}, "directives-in-multiple-files", SpecificationLevel::IMPLEMENTATION,
          "Globally suppresses warnings about directives declared in multiple source files."),
      suppressOutdatedDependenciessWarning({"suppress-warning"}, "outdated-dependencies-files",
                                           SpecificationLevel::IMPLEMENTATION,
                                           "Globally suppresses warnings about outdated dependencies."),
      suppressExperimentalFeatureWarning({"suppress-warning"}, "experimental-features",
                                         SpecificationLevel::IMPLEMENTATION,
                                         "Globally suppresses warnings about experimental features."),
      suppressDeprecatedFeatureWarning({"suppress-warning"}, "deprecated-features", SpecificationLevel::IMPLEMENTATION,
                                       "Globally suppresses warnings about deprecated features."),
      proxyAddress({"httpProxy"}, "address", SpecificationLevel::RESTRICTED, "HTTP proxy address."),
      proxyUser({"httpProxy"}, "user", SpecificationLevel::RESTRICTED, "HTTP proxy user (used for authentication)."),
      proxyPassword({"httpProxy"}, "password", SpecificationLevel::RESTRICTED,
                    "HTTP proxy password (used for authentication)."),
      repositoryMirrors(
          {"repositories"}, "mirrors", SpecificationLevel::RESTRICTED,
          "Repository mirrors, syntax: repositories.mirrors maven:*=https://repository.example.com/maven2"),
      defaultRepositories({"repositories"}, "default", SpecificationLevel::RESTRICTED,
                          "Default repository, syntax: https://first-repo.example.com/maven2 "
                          "https://second-repo.example.com/maven2"),
      javaProperties({}, "java.properties", SpecificationLevel::SHOULD, "Java properties for Vozaz ODI's execution."),
      repositoriesMirrors(repositoryMirrors),
      globalInteractiveWasSuggested({}, "interactive-was-suggested", SpecificationLevel::IMPLEMENTATION,
                                    "Setting indicating if the global interactive mode was already suggested."),
      repositoryCredentials({"repositories"}, "credentials", SpecificationLevel::RESTRICTED,
                            "Repository credentials, syntax: repositoryAddress value:user value:password [realm]"),
      publishCredentials({"publish"}, "credentials", SpecificationLevel::EXPERIMENTAL,
                         "Publishing credentials, syntax: repositoryAddress value:user value:password [realm]") {}

const Keys& Keys::get() {
  // A function-local static is initialised once, even when several threads make the first call
  // together, and not before that call, so the keys do not depend on the order of static
  // initialisation across source files. Key cannot be copied, so neither can the table, and the
  // alias inside it keeps referring to this one object.
  static const Keys table;
  return table;
}

}  // namespace ruvov::cli::config
