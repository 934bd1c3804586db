#pragma once
// Reading the JSON configuration file for settings: a store error becomes an
// exception whose message is the error's text and whose cause is the error.

#include <exception>
#include <filesystem>
#include <optional>

#include "platform/failure.h"
#include "ruvov/cli/config/config_db.h"

namespace dirizada::internal {

[[noreturn]] inline void raiseStoreError(const ruvov::cli::config::ConfigDbFormatError& error) {
  throw platform::Failure(platform::kException, error.message(), std::make_exception_ptr(error));
}

/// The store of the file; a missing file is an empty store.
inline ruvov::cli::config::ConfigDb openConfigFile(const std::filesystem::path& file) {
  auto store = ruvov::cli::config::ConfigDb::open(file);
  if (store.isLeft()) raiseStoreError(store.left());
  return std::move(store.right());
}

/// The key's value; none when the store lacks it.
template <class T>
std::optional<T> configValue(const ruvov::cli::config::ConfigDb& store, const ruvov::cli::config::Key<T>& key) {
  auto value = store.get(key);
  if (value.isLeft()) raiseStoreError(value.left());
  return std::move(value.right());
}

}  // namespace dirizada::internal
