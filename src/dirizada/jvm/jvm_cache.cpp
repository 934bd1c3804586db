/*
 * Finds JVM homes from ids, index entries or archive artifacts. An id containing "://" is used
 * directly as an archive URL; any other is split into name and version and looked up in the index
 * for the configured OS and architecture. Getting takes the last matching entry and has the
 * archive cache provide it, while the installed-only route tries the entries from last to first
 * and accepts what is already there. Both routes end in finalDirectory, and problems found here
 * travel as failed tasks, not as exceptions thrown at the caller.
 */
#include "dirizada/jvm/jvm_cache.h"

#include "dirizada/jvm/final_directory.h"
#include "dirizada/jvm/jvm_cache_errors.h"
#include "dirizada/jvm/jvm_channel.h"
#include "dirizada/jvm/jvm_id.h"

namespace dirizada::jvm {
namespace {

namespace fs = std::filesystem;
using Home = util::Task<fs::path>;
using MaybeHome = util::Task<std::optional<fs::path>>;

// The error is taken by its own type, so the stored exception keeps that type and can be caught
// as, say, MalformedJvmId.
template <class T, class Error>
util::Task<T> failWith(Error error) {
  return util::Task<T>::fail(std::make_exception_ptr(std::move(error)));
}

bool isUrlId(const std::string& id) { return id.find("://") != std::string::npos; }

util::Artifact artifactOf(const JvmIndexEntry& entry) {
  // A version such as "1.0-SNAPSHOT" marks the artifact as changing, while "21.0.2" does not.
  // Artifacts made from a URL id do not pass through here.
  return util::Artifact::apply(entry.url).withChanging(entry.version.ends_with("SNAPSHOT"));
}

}  // namespace

JvmCache JvmCache::apply(cache::ArchiveCache archiveCache) {
  std::string os = JvmChannel::defaultOs();
  // The index starts out unset. Ids that need a lookup fail with NoIndexSpecified until withIndex
  // supplies one; URL ids work without it.
  JvmCache cache{std::move(os), JvmChannel::defaultArchitecture(),
                 std::string(), std::string("[1,)"),
                 std::nullopt,  std::move(archiveCache)};
  return cache;
}

JvmCache JvmCache::withIndex(util::Task<JvmIndex> value) const {
  JvmCache copy = *this;
  copy.index = std::move(value);
  return copy;
}

JvmCache JvmCache::withArchiveCache(cache::ArchiveCache value) const {
  JvmCache copy = *this;
  copy.archiveCache = std::move(value);
  return copy;
}

// Three cases: no name stays none, an empty name selects the default for this OS and architecture,
// and any other name is used as it stands.
std::optional<std::string> JvmCache::effectiveDefaultJdkName() const {
  if (!defaultJdkNameOpt) return std::nullopt;
  return defaultJdkNameOpt->empty() ? defaultJdkNameFor(os, architecture) : *defaultJdkNameOpt;
}

util::Task<JvmCache::Entries> JvmCache::entries(const std::string& id) const {
  auto nameVersion = idToNameVersion(id, effectiveDefaultJdkName(), defaultVersionOpt);
  // The id is checked before the index, so a malformed id is reported as such even when no index
  // is set.
  if (!nameVersion) return failWith<Entries>(MalformedJvmId(id));
  if (!index) return failWith<Entries>(NoIndexSpecified());
  return index->map([nameVersion = *nameVersion, os = os, architecture = architecture](const JvmIndex& loaded) {
    return loaded.lookup(nameVersion.first, nameVersion.second, os, architecture);
  });
}

Home JvmCache::get(const std::string& id) const {
  if (isUrlId(id)) return get(util::Artifact::fromUrl(id));
  JvmCache self = *this;
  return entries(id).flatMap([self, id](const Entries& found) -> Home {
    if (found.isLeft()) return failWith<fs::path>(JvmNotFoundInIndex(id, found.left()));
    // Takes the last entry, so the order of the lookup result decides which JVM is chosen; back()
    // needs that result to hold at least one.
    return self.get(found.right().back());
  });
}

Home JvmCache::get(const JvmIndexEntry& entry) const { return get(artifactOf(entry)); }

Home JvmCache::get(const util::Artifact& artifact) const {
  // Other schemes, plain http included, fail here before the archive cache is asked for anything.
  // The comparison is case-sensitive.
  if (!artifact.url.starts_with("https://") && !artifact.url.starts_with("file:")) {
    return failWith<fs::path>(UnsafeJvmArchiveUrl(artifact.url));
  }
  std::string os = this->os;
  return archiveCache.get(artifact).computation().flatMap(
      [url = artifact.url, os](const util::Either<cache::ArtifactErrorPtr, fs::path>& unpacked) -> Home {
        if (unpacked.isLeft()) return failWith<fs::path>(ArchiveFailure(unpacked.left()));
        return finalDirectory(url, unpacked.right(), os);
      });
}

MaybeHome JvmCache::getIfInstalled(const std::string& id) const {
  if (isUrlId(id)) return getIfInstalled(util::Artifact::fromUrl(id));
  JvmCache self = *this;
  return entries(id).flatMap([self, id](const Entries& found) -> MaybeHome {
    if (found.isLeft()) return failWith<std::optional<fs::path>>(JvmNotFoundInIndex(id, found.left()));
    return self.firstInstalled(found.right(), found.right().size());
  });
}

// Tries entries[count - 1] and moves down by one at each miss. With a, b and c where only b is
// installed, count 3 asks for c, count 2 finds b, and a is not asked for. A count of 0 means that
// all were tried or that there were none.
MaybeHome JvmCache::firstInstalled(std::vector<JvmIndexEntry> entries, std::size_t count) const {
  if (count == 0) return MaybeHome::point(std::nullopt);
  JvmCache self = *this;
  // Copied out because the vector itself is moved into the lambda below.
  JvmIndexEntry last = entries[count - 1];
  return getIfInstalled(last).flatMap(
      [self, entries = std::move(entries), count](const std::optional<fs::path>& home) -> MaybeHome {
        if (home) return MaybeHome::point(home);
        return self.firstInstalled(entries, count - 1);
      });
}

MaybeHome JvmCache::getIfInstalled(const JvmIndexEntry& entry) const { return getIfInstalled(artifactOf(entry)); }

MaybeHome JvmCache::getIfInstalled(const util::Artifact& artifact) const {
  std::string os = this->os;
  return archiveCache.getIfExists(artifact).computation().flatMap(
      [url = artifact.url,
       os](const util::Either<cache::ArtifactErrorPtr, std::optional<fs::path>>& found) -> MaybeHome {
        if (found.isLeft()) return failWith<std::optional<fs::path>>(ArchiveFailure(found.left()));
        // An absent archive is an empty success, which lets firstInstalled go on to the next
        // entry; an archive error above is a failure instead.
        if (!found.right()) return MaybeHome::point(std::nullopt);
        // An archive that is present but lacks a usable home directory fails here and is not
        // treated as missing.
        return finalDirectory(url, *found.right(), os).map([](const fs::path& home) {
          return std::optional<fs::path>(home);
        });
      });
}

std::string JvmCache::toString() const {
  auto text = [](const std::optional<std::string>& value) { return value ? "Some(" + *value + ")" : "None"; };
  return "JvmCache(" + os + ", " + architecture + ", " + text(defaultJdkNameOpt) + ", " + text(defaultVersionOpt) +
         ", " + (index ? "Some(" + index->toString() + ")" : "None") + ", " + archiveCache.toString() + ")";
}

}  // namespace dirizada::jvm
