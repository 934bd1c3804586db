#pragma once
// The typed keys of the configuration store. A key knows the dotted name its
// value is stored under and how to decode that value's raw JSON text; the
// entry kinds below fix the decoding (string, string list, boolean, password
// option, credential lists).

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dirizada/util/either.h"
#include "platform/failure.h"
#include "quenwick/jsonreader/json_reader_exception.h"
#include "quenwick/jsonreader/json_value_codec.h"
#include "quenwick/jsonreader/read_from.h"
#include "ruvov/cli/commands/specification_level.h"
#include "ruvov/cli/config/credentials.h"
#include "ruvov/cli/config/json_codecs.h"
#include "ruvov/cli/config/password_option.h"
#include "ruvov/cli/config/secret_safe_reading.h"

namespace ruvov::cli::config {

using RawBytes = std::span<const std::uint8_t>;

/// Why a stored value does not decode for its key.
class EntryError : public platform::Failure {
 public:
  enum class Kind { JsonReaderError, MalformedValue, MalformedEntry };
  EntryError(Kind kind, std::string message, std::exception_ptr cause = nullptr);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

template <class T>
class Key {
 public:
  using Value = T;
  Key(std::vector<std::string> prefix, std::string name, commands::SpecificationLevel specificationLevel,
      std::string description)
      : prefix_(std::move(prefix)),
        name_(std::move(name)),
        specificationLevel_(specificationLevel),
        description_(std::move(description)) {}
  virtual ~Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  const std::vector<std::string>& prefix() const { return prefix_; }
  /// The last name segment; it may hold dots itself.
  const std::string& name() const { return name_; }
  commands::SpecificationLevel specificationLevel() const { return specificationLevel_; }
  const std::string& description() const { return description_; }
  /// The prefix segments and the name joined with ".", unescaped.
  std::string fullName() const {
    std::string text;
    for (const std::string& segment : prefix_) text += segment + ".";
    return text + name_;
  }
  /// The value of one stored JSON text. Malformed content is an error value, never raised.
  virtual dirizada::util::Either<EntryError, T> parse(RawBytes raw) const = 0;

 private:
  std::vector<std::string> prefix_;
  std::string name_;
  commands::SpecificationLevel specificationLevel_;
  std::string description_;
};

/// Decodes a whole stored text with `codec`; a reader failure becomes a JsonReaderError.
template <class A>
dirizada::util::Either<EntryError, A> decodeEntry(RawBytes raw, const quenwick::jsonreader::JsonValueCodec<A>& codec) {
  try {
    return dirizada::util::Right(quenwick::jsonreader::readFromArray(raw, codec, secretSafeReading()));
  } catch (const quenwick::jsonreader::JsonReaderException&) {
    return dirizada::util::Left(
        EntryError(EntryError::Kind::JsonReaderError, "Error parsing config JSON", std::current_exception()));
  }
}

/// A key whose whole value is decoded by one shared codec.
template <class T>
class KeyWithJsonCodec : public Key<T> {
 public:
  KeyWithJsonCodec(std::vector<std::string> prefix, std::string name, commands::SpecificationLevel level,
                   std::string description, const quenwick::jsonreader::JsonValueCodec<T>& jsonCodec)
      : Key<T>(std::move(prefix), std::move(name), level, std::move(description)), jsonCodec_(jsonCodec) {}
  const quenwick::jsonreader::JsonValueCodec<T>& jsonCodec() const { return jsonCodec_; }
  dirizada::util::Either<EntryError, T> parse(RawBytes raw) const override { return decodeEntry(raw, jsonCodec_); }

 private:
  const quenwick::jsonreader::JsonValueCodec<T>& jsonCodec_;
};

/// One JSON string (null refused).
class StringEntry : public Key<std::string> {
 public:
  using Key::Key;
  dirizada::util::Either<EntryError, std::string> parse(RawBytes raw) const override;
};

class StringListEntry : public KeyWithJsonCodec<std::vector<std::string>> {
 public:
  StringListEntry(std::vector<std::string> prefix, std::string name, commands::SpecificationLevel level,
                  std::string description)
      : KeyWithJsonCodec(std::move(prefix), std::move(name), level, std::move(description), stringListJsonCodec()) {}
};

class BooleanEntry : public KeyWithJsonCodec<bool> {
 public:
  BooleanEntry(std::vector<std::string> prefix, std::string name, commands::SpecificationLevel level,
               std::string description)
      : KeyWithJsonCodec(std::move(prefix), std::move(name), level, std::move(description), booleanJsonCodec()) {}
};

/// A JSON string holding a password-option reference; a malformed reference
/// is reported with the mask in place of the entry's text.
class PasswordEntry : public Key<PasswordOption> {
 public:
  using Key::Key;
  dirizada::util::Either<EntryError, PasswordOption> parse(RawBytes raw) const override;
};

/// A JSON array of credential objects of the record type `Json`, each
/// converted into its value; the messages of every failing record are
/// gathered into one MalformedEntry.
template <class Json>
class CredentialsEntry : public Key<std::vector<typename decltype(std::declval<Json>().credentials())::RightType>> {
 public:
  using CredentialsValue = typename decltype(std::declval<Json>().credentials())::RightType;
  using Base = Key<std::vector<CredentialsValue>>;
  using Base::Base;

  dirizada::util::Either<EntryError, std::vector<CredentialsValue>> parse(RawBytes raw) const override {
    auto records = decodeEntry(raw, Json::listJsonCodec());
    if (records.isLeft()) return dirizada::util::Left(records.left());
    std::vector<CredentialsValue> values;
    std::vector<std::string> messages;
    for (const Json& record : records.right()) {
      auto converted = record.credentials();
      if (converted.isRight()) {
        values.push_back(converted.right());
      } else {
        messages.insert(messages.end(), converted.left().begin(), converted.left().end());
      }
    }
    if (messages.empty()) return dirizada::util::Right(std::move(values));
    std::string message = "Malformed entry " + this->fullName();
    for (const std::string& text : messages) message += ", " + text;
    return dirizada::util::Left(EntryError(EntryError::Kind::MalformedEntry, std::move(message)));
  }
};

using RepositoryCredentialsEntry = CredentialsEntry<RepositoryCredentialsAsJson>;
using PublishCredentialsEntry = CredentialsEntry<PublishCredentialsAsJson>;

}  // namespace ruvov::cli::config
