#pragma once
// The JVM cache: a JVM id ("17", "temurin:21", "zulu@17", or an archive's
// URL) becomes the home of a JVM that it looks up in the JVM index,
// downloads and keeps unpacked in the archive cache. getIfInstalled answers
// the same without downloading or unpacking anything.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dirizada/cache/archive_cache.h"
#include "dirizada/jvm/jvm_index.h"
#include "dirizada/util/artifact.h"
#include "dirizada/util/either.h"
#include "dirizada/util/task.h"

namespace dirizada::jvm {

class JvmCache {
 public:
  using Entries = util::Either<std::string, std::vector<JvmIndexEntry>>;

  /// The platform the index is asked for; "darwin" also looks for Contents/Home.
  std::string os;
  std::string architecture;
  /// The JVM name of a bare version id; the empty text stands for the
  /// platform's default JDK, none makes bare versions malformed.
  std::optional<std::string> defaultJdkNameOpt = std::string();
  /// The version of a bare name id; none makes bare names malformed.
  std::optional<std::string> defaultVersionOpt = std::string("[1,)");
  /// Loads the index; none resolves only URL ids.
  std::optional<util::Task<JvmIndex>> index;
  cache::ArchiveCache archiveCache;

  /// The running platform's cache over `archiveCache`; throws when the
  /// platform has no OS or CPU name.
  static JvmCache apply(cache::ArchiveCache archiveCache);

  JvmCache withIndex(util::Task<JvmIndex> value) const;
  JvmCache withArchiveCache(cache::ArchiveCache value) const;

  /// The index's entries for the id, or its reason for having none.
  util::Task<Entries> entries(const std::string& id) const;
  /// The JVM home of the id, downloading and unpacking its archive (the
  /// last, highest entry of the lookup) when needed.
  util::Task<std::filesystem::path> get(const std::string& id) const;
  util::Task<std::filesystem::path> get(const JvmIndexEntry& entry) const;
  /// Only archives from https: or file: URLs are taken: what they hold is run.
  util::Task<std::filesystem::path> get(const util::Artifact& artifact) const;
  /// The home when an entry's archive is unpacked already, trying the
  /// highest entry first; none otherwise. Downloads at most the index.
  util::Task<std::optional<std::filesystem::path>> getIfInstalled(const std::string& id) const;
  util::Task<std::optional<std::filesystem::path>> getIfInstalled(const JvmIndexEntry& entry) const;
  util::Task<std::optional<std::filesystem::path>> getIfInstalled(const util::Artifact& artifact) const;

  std::string toString() const;

 private:
  /// The JVM name a bare version takes here.
  std::optional<std::string> effectiveDefaultJdkName() const;
  util::Task<std::optional<std::filesystem::path>> firstInstalled(std::vector<JvmIndexEntry> entries,
                                                                  std::size_t count) const;
};

}  // namespace dirizada::jvm
