#pragma once
// The launcher cache: results of expensive steps (the daemon class path, the
// JVM home, settings from the build header) kept as small files under
// "<output directory>/brod-launcher/<name>", so that a warm run recomputes
// nothing. Line 1 of a file is the key, each further line one value text, all
// as quoted literals (escaping.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brod/constants/out_files.h"

namespace brod::launcher {

using CachedValues = std::vector<std::string>;
using ComputeValues = std::function<CachedValues()>;
using CheckValues = std::function<bool(const CachedValues&)>;

/// The values stored under `name` when the file's key is exactly `key`, its
/// lines decode and `check` accepts them; otherwise `compute` runs and its
/// result replaces the file. The output directory is the mode's (OutFiles).
/// I/O failures come back as a java.io.UncheckedIOException caused by them.
CachedValues cachedComputedValue0(constants::OutFolderMode mode, std::string_view name, std::string_view key,
                                  const ComputeValues& compute, const CheckValues& check);

/// The values stored under `name` for `key` when `check` accepts them, and
/// nothing is computed or written otherwise.
std::optional<CachedValues> cachedValueIn(const std::filesystem::path& outputDirectory, std::string_view name,
                                          std::string_view key, const CheckValues& check);

/// The same, under an explicit output directory.
CachedValues cachedComputedValueIn(const std::filesystem::path& outputDirectory, std::string_view name,
                                   std::string_view key, const ComputeValues& compute, const CheckValues& check);

/// The file an entry lives in.
std::filesystem::path launcherCacheFile(const std::filesystem::path& outputDirectory, std::string_view name);

}  // namespace brod::launcher
