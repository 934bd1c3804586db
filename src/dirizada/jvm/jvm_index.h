#pragma once
// The JVM index: for every OS and CPU architecture, the JVMs by name and
// version, each with the archive type and URL of one downloadable build
// (a descriptor "tgz+https://…"). It is read from JSON in one of two forms:
// the full index (OS → CPU → "jdk@" name → version → descriptor) or the short
// index of one platform (name → version → descriptor).

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirizada/cache/archive_type.h"
#include "dirizada/jvm/jvm_channel.h"
#include "dirizada/jvm/jvm_index_entry.h"
#include "dirizada/util/either.h"
#include "dirizada/util/task.h"
#include "quenwick/jsonreader/json_value_codec.h"

namespace dirizada::cache {
class CacheLogger;
class FileCache;
}  // namespace dirizada::cache

namespace dirizada::core {
class Repository;
}

namespace dirizada::jvm {

/// What loading the index needs of the resolver front end: the module
/// resolved at the constraint and its artifacts downloaded.
struct FetchedModule {
  /// The local files of the downloaded artifacts, in artifact order.
  std::vector<std::filesystem::path> files;
  /// The version the resolution settled on for the module, when it has one.
  std::optional<std::string> pickedVersion;
};
using ModuleFetch = std::function<util::Task<FetchedModule>(const std::shared_ptr<const core::Module>&,
                                                            const version::VersionConstraint&)>;

/// The front end's fetch of a module and what it brings along, on the cache
/// and from the repositories, in their order.
ModuleFetch fetchThrough(const cache::FileCache& cache,
                         std::vector<std::shared_ptr<const core::Repository>> repositories);

class JvmIndex {
 public:
  /// Version text → descriptor.
  using Versions = std::map<std::string, std::string>;
  /// JVM key → its versions.
  using Names = std::map<std::string, Versions>;
  /// OS → CPU architecture → JVM key → version → descriptor.
  using Content = std::map<std::string, std::map<std::string, Names>>;

  Content content;
  /// Put before a JVM name to make its key: "jdk@" for the full form, empty
  /// for the short one; none counts as empty.
  std::optional<std::string> jdkNamePrefix;

  /// The matching entries in ascending version order (never empty), or the
  /// reason there are none. An absent OS or CPU stands for the running one.
  util::Either<std::string, std::vector<JvmIndexEntry>> lookup(
      std::string_view name, std::string_view version, const std::optional<std::string>& os = std::nullopt,
      const std::optional<std::string>& architecture = std::nullopt) const;

  bool operator==(const JvmIndex&) const = default;
  std::int32_t hashCode() const;
  std::string toString() const;

  /// Reads a full index.
  static util::Either<std::exception_ptr, JvmIndex> fromBytes(std::span<const std::uint8_t> bytes);
  /// Reads the short index of one platform, filed under that OS and CPU.
  static util::Either<std::exception_ptr, JvmIndex> shortIndexFromBytes(std::span<const std::uint8_t> bytes,
                                                                        const std::string& os,
                                                                        const std::string& architecture);
  /// The archive type and URL of a descriptor: the type name before the
  /// first "+", the URL after it. Or the reason it is malformed.
  static util::Either<std::string, std::pair<cache::ArchiveType, std::string>> parseDescriptor(std::string_view d);

  /// The index in the first of the jar files that holds one: its entry
  /// "dirizada/jvm/indices/v1/OS-CPU.json" (a short index) or else
  /// "index.json" (a full one), trying the short one first. Files after the
  /// one that holds an entry are not opened. None found gives an error value;
  /// a file that is no zip archive, or an entry that does not parse, throws.
  static util::Either<std::exception_ptr, JvmIndex> fromFiles(const std::vector<std::filesystem::path>& files,
                                                              const std::string& os, const std::string& architecture);

  /// Fetches the channel's module, reports the picked version to `logger`
  /// and reads the index from its files (fromFiles). The OS and CPU default
  /// to the running platform's, read when this is called (which throws when
  /// it has no names).
  static util::Task<util::Either<std::exception_ptr, JvmIndex>> fromModule(
      const ModuleFetch& fetch, const JvmChannel::FromModule& channel, std::shared_ptr<cache::CacheLogger> logger,
      const std::optional<std::string>& os = std::nullopt,
      const std::optional<std::string>& architecture = std::nullopt);
  /// As fromModule; no index in the files fails with "No index found in " and the module.
  static util::Task<JvmIndex> load(const ModuleFetch& fetch, const JvmChannel::FromModule& channel,
                                   std::shared_ptr<cache::CacheLogger> logger,
                                   const std::optional<std::string>& os = std::nullopt,
                                   const std::optional<std::string>& architecture = std::nullopt);

  static const quenwick::jsonreader::JsonValueCodec<Content>& codec();
  static const quenwick::jsonreader::JsonValueCodec<Names>& shortIndexCodec();
};

}  // namespace dirizada::jvm
