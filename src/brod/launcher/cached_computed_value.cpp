#include "brod/launcher/cached_computed_value.h"

#include <optional>

#include "brod/launcher/escaping.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace brod::launcher {
namespace {

constexpr std::string_view kCacheFolder = "brod-launcher";

// The values of a file whose first line is `keyLine`; none for a file that is
// for another key or cannot be decoded. An undecodable file (hand-edited, cut
// short by a crash) is treated like a stale one, so the next write repairs it
// instead of every later run failing on it.
std::optional<CachedValues> readEntry(const std::filesystem::path& file, const std::string& keyLine) {
  std::optional<std::string> bytes = platform::readFileIfExists(file);
  if (!bytes) return std::nullopt;
  std::optional<std::string> content = platform::decodeUtf8Strict(*bytes);
  if (!content) return std::nullopt;
  std::vector<std::string> lines = platform::split(*content, '\n');
  if (lines.empty() || lines.front() != keyLine) return std::nullopt;
  CachedValues values;
  values.reserve(lines.size() - 1);
  try {
    for (std::size_t i = 1; i < lines.size(); ++i) values.push_back(Escaping::unliteralize(lines[i]));
  } catch (const platform::Failure&) {
    return std::nullopt;
  }
  return values;
}

std::string entryContent(const std::string& keyLine, const CachedValues& values) {
  std::string content = keyLine + '\n';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) content += '\n';
    content += Escaping::literalize(values[i], true);
  }
  return content;
}

std::optional<CachedValues> lookUp(const std::filesystem::path& file, const std::string& keyLine,
                                   const CheckValues& check) {
  std::optional<CachedValues> cached = readEntry(file, keyLine);
  if (cached && !check(*cached)) cached.reset();
  return cached;
}

CachedValues lookUpOrCompute(const std::filesystem::path& file, std::string_view key, const ComputeValues& compute,
                             const CheckValues& check) {
  const std::string keyLine = Escaping::literalize(key, true);
  if (std::optional<CachedValues> cached = lookUp(file, keyLine, check)) return *cached;
  CachedValues computed = compute();
  platform::createDirectories(file.parent_path());
  // Through a temporary file: a killed or concurrent launcher never leaves a
  // half-written entry behind.
  platform::replaceFileAtomically(file, entryContent(keyLine, computed));
  return computed;
}

// I/O failures as the launcher reports them (see the header).
template <class Body>
auto reportingIoFailures(Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const platform::IoFailure&) {
    std::exception_ptr cause = std::current_exception();
    throw platform::Failure(platform::kUncheckedIOException, platform::describe(cause), cause);
  }
}

}  // namespace

std::filesystem::path launcherCacheFile(const std::filesystem::path& outputDirectory, std::string_view name) {
  return outputDirectory / kCacheFolder / name;
}

std::optional<CachedValues> cachedValueIn(const std::filesystem::path& outputDirectory, std::string_view name,
                                          std::string_view key, const CheckValues& check) {
  return reportingIoFailures(
      [&] { return lookUp(launcherCacheFile(outputDirectory, name), Escaping::literalize(key, true), check); });
}

CachedValues cachedComputedValueIn(const std::filesystem::path& outputDirectory, std::string_view name,
                                   std::string_view key, const ComputeValues& compute, const CheckValues& check) {
  return reportingIoFailures(
      [&] { return lookUpOrCompute(launcherCacheFile(outputDirectory, name), key, compute, check); });
}

CachedValues cachedComputedValue0(constants::OutFolderMode mode, std::string_view name, std::string_view key,
                                  const ComputeValues& compute, const CheckValues& check) {
  return cachedComputedValueIn(constants::OutFiles::shared().outFor(mode), name, key, compute, check);
}

}  // namespace brod::launcher
