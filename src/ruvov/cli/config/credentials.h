#pragma once
// Host credentials as the configuration file lists them: the JSON records of
// repository and publishing credentials, their list codecs, and their
// conversion into values whose user and password are password options.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dirizada/util/either.h"
#include "quenwick/jsonreader/json_value_codec.h"
#include "ruvov/cli/config/password_option.h"

namespace ruvov::cli::config {

struct RepositoryCredentials {
  std::string host;
  std::optional<PasswordOption> user{};
  std::optional<PasswordOption> password{};
  std::optional<std::string> realm{};
  std::optional<bool> optional{};
  std::optional<bool> matchHost{};
  std::optional<bool> httpsOnly{};
  std::optional<bool> passOnRedirect{};

  bool operator==(const RepositoryCredentials&) const = default;
  /// The record's fields in order; the password shows only as "****".
  std::string toString() const;
};

struct PublishCredentials {
  std::string host;
  std::optional<PasswordOption> user{};
  std::optional<PasswordOption> password{};
  std::optional<std::string> realm{};
  std::optional<bool> httpsOnly{};

  bool operator==(const PublishCredentials&) const = default;
  /// The record's fields in order; the password shows only as "****".
  std::string toString() const;
};

/// One repository credential object as written; user and password are reference texts.
struct RepositoryCredentialsAsJson {
  static constexpr std::string_view kCredentialsType = "repository";
  std::string host;
  std::optional<std::string> user{};
  std::optional<std::string> password{};
  std::optional<std::string> realm{};
  std::optional<bool> optional{};
  std::optional<bool> matchHost{};
  std::optional<bool> httpsOnly{};
  std::optional<bool> passOnRedirect{};

  /// The shared codec of a JSON array of these objects.
  static const quenwick::jsonreader::JsonValueCodec<std::vector<RepositoryCredentialsAsJson>>& listJsonCodec();
  /// The value, or every message (user's first) of a user or password that is no reference.
  dirizada::util::Either<std::vector<std::string>, RepositoryCredentials> credentials() const;
  RepositoryCredentials toCredentialsValue(std::optional<PasswordOption> parsedUser,
                                           std::optional<PasswordOption> parsedPassword) const;
  bool operator==(const RepositoryCredentialsAsJson&) const = default;
};

/// One publishing credential object as written.
struct PublishCredentialsAsJson {
  static constexpr std::string_view kCredentialsType = "publish";
  std::string host;
  std::optional<std::string> user{};
  std::optional<std::string> password{};
  std::optional<std::string> realm{};
  std::optional<bool> httpsOnly{};

  static const quenwick::jsonreader::JsonValueCodec<std::vector<PublishCredentialsAsJson>>& listJsonCodec();
  dirizada::util::Either<std::vector<std::string>, PublishCredentials> credentials() const;
  PublishCredentials toCredentialsValue(std::optional<PasswordOption> parsedUser,
                                        std::optional<PasswordOption> parsedPassword) const;
  bool operator==(const PublishCredentialsAsJson&) const = default;
};

/// The head of the message for a malformed user or password text of a record of `credentialsType`.
std::string malformedMessage(std::string_view credentialsType, std::string_view userOrPassword);

}  // namespace ruvov::cli::config
