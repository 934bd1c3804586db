#pragma once
// The read-only view of the JSON configuration file: nested objects are
// flattened into dotted names, each mapped to the raw JSON text of its leaf
// value, and a typed key decodes its value only when asked.

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/util/either.h"
#include "platform/failure.h"
#include "quenwick/jsonreader/json_value_codec.h"
#include "ruvov/cli/config/key.h"

namespace ruvov::cli::config {

/// The raw text of one JSON value, exactly as written (leading whitespace included).
class RawJson {
 public:
  explicit RawJson(std::vector<std::uint8_t> value = {}) : value_(std::move(value)) {}
  RawJson(const RawJson& other) : value_(other.value_) {}
  RawJson& operator=(const RawJson& other);

  const std::vector<std::uint8_t>& value() const { return value_; }
  bool operator==(const RawJson& other) const { return value_ == other.value_; }
  /// A hash of the bytes alone, computed once.
  std::int32_t hashCode() const;
  /// The bytes as UTF-8, malformed sequences replaced.
  std::string toString() const;
  /// The shared codec: the next value of any kind, kept raw.
  static const quenwick::jsonreader::JsonValueCodec<RawJson>& codec();

 private:
  std::vector<std::uint8_t> value_;
  mutable std::atomic<std::int64_t> hash_{kNoHash};
  static constexpr std::int64_t kNoHash = INT64_MIN;
};

class ConfigDbFormatError : public platform::Failure {
 public:
  explicit ConfigDbFormatError(std::string message, std::exception_ptr cause = nullptr);
};

class ConfigDb {
 public:
  /// The store of a file; a missing file is an empty store. Read errors of an
  /// existing path are raised as the platform's input/output failure.
  static dirizada::util::Either<ConfigDbFormatError, ConfigDb> open(const std::filesystem::path& path);
  /// The store of a file's content; `path` only names the file in the error.
  static dirizada::util::Either<ConfigDbFormatError, ConfigDb> apply(std::span<const std::uint8_t> content,
                                                                     std::optional<std::string> path = std::nullopt);
  static ConfigDb empty() { return ConfigDb({}); }

  /// The shared codec of one JSON object as a map of member name to raw value (at most 1024 members).
  static const quenwick::jsonreader::JsonValueCodec<std::map<std::string, RawJson>>& objectCodec();

  /// The decoded value stored under the key's full name; none when absent.
  template <class T>
  dirizada::util::Either<ConfigDbFormatError, std::optional<T>> get(const Key<T>& key) const {
    std::string fullName = key.fullName();
    auto found = rawEntries_.find(fullName);
    if (found == rawEntries_.end()) return dirizada::util::Right(std::optional<T>());
    auto value = key.parse(found->second);
    if (value.isLeft()) {
      return dirizada::util::Left(
          ConfigDbFormatError("Error parsing " + fullName + " value", std::make_exception_ptr(value.left())));
    }
    return dirizada::util::Right(std::optional<T>(value.right()));
  }

  const std::map<std::string, std::vector<std::uint8_t>>& rawEntries() const { return rawEntries_; }

 private:
  explicit ConfigDb(std::map<std::string, std::vector<std::uint8_t>> rawEntries) : rawEntries_(std::move(rawEntries)) {}

  std::map<std::string, std::vector<std::uint8_t>> rawEntries_;
};

}  // namespace ruvov::cli::config
