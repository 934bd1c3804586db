#pragma once
// Every key of the shared configuration file. The resolver reads the
// repository, mirror, credential and proxy keys; the others belong to the
// command-line tool that shares the file.

#include "ruvov/cli/config/key.h"

namespace ruvov::cli::config {

struct Keys {
  StringEntry userName;
  StringEntry userEmail;
  StringEntry userUrl;
  PasswordEntry ghToken;
  PasswordEntry pgpSecretKey;
  PasswordEntry pgpSecretKeyPassword;
  PasswordEntry pgpPublicKey;
  BooleanEntry actions;
  BooleanEntry interactive;
  BooleanEntry power;
  BooleanEntry suppressDirectivesInMultipleFilesWarning;
  BooleanEntry suppressOutdatedDependenciessWarning;
  BooleanEntry suppressExperimentalFeatureWarning;
  BooleanEntry suppressDeprecatedFeatureWarning;
  StringEntry proxyAddress;
  PasswordEntry proxyUser;
  PasswordEntry proxyPassword;
  StringListEntry repositoryMirrors;
  StringListEntry defaultRepositories;
  StringListEntry javaProperties;
  /// The very same key object as repositoryMirrors.
  const StringListEntry& repositoriesMirrors;
  BooleanEntry globalInteractiveWasSuggested;
  RepositoryCredentialsEntry repositoryCredentials;
  PublishCredentialsEntry publishCredentials;

  /// The one table, built in member order on first use.
  static const Keys& get();

 private:
  Keys();
};

}  // namespace ruvov::cli::config
