/*
 * Answers which JVMs of a loaded index match a name and a version on a platform. The lookup
 * narrows the index by OS, then CPU, then prefixed name, and hands the remaining version table to
 * candidatesOf, which picks the keys by exact match, latest or range. The chosen descriptors are
 * then parsed into entries, lowest version first. Failures on the way come back as a Left with a
 * message.
 */
#include "dirizada/jvm/jvm_channel.h"
#include "dirizada/jvm/jvm_index.h"
#include "dirizada/version/latest.h"
#include "dirizada/version/stable_sort.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_interval.h"
#include "dirizada/version/version_parse.h"

namespace dirizada::jvm {
namespace {

using Candidate = std::pair<std::string, std::string>;  // version key, descriptor
using Answer = util::Either<std::string, std::vector<JvmIndexEntry>>;

/// A plain version is read as the versions that continue it ("17" as "17+");
/// intervals and texts already ending in "+" are taken as they are.
std::optional<version::VersionConstraint> rangeOf(const std::string& text) {
  // The text is tried as written first. "17" parses to a preferred version rather than a pure
  // interval, so it is passed over and "17+" is used.
  for (const std::string& candidate : {text, text + "+"}) {
    version::VersionConstraint constraint = version::VersionParse::eagerVersionConstraint(candidate);
    if (constraint.isValid() && !constraint.preferred()) return constraint;
  }
  return std::nullopt;
}

/// Indexes that only know "1.x" versions are asked "8" as "1.8".
std::string withOldStylePrefix(const JvmIndex::Versions& versions, std::string_view asked) {
  // One key without "1." is enough to leave the request as it is.
  for (const auto& [key, descriptor] : versions) {
    if (!key.starts_with("1.")) return std::string(asked);
  }
  // These requests already speak the old style; a second prefix would turn "1.8" into "1.1.8".
  if (asked.starts_with("1.") || asked == "1" || asked == "1+") return std::string(asked);
  return "1." + std::string(asked);
}

// An exact key wins over any range reading, so a key "17" is returned alone even when "17.0.2" is
// also listed.
util::Either<std::string, std::vector<Candidate>> candidatesOf(const JvmIndex::Versions& versions,
                                                               std::string_view name, const std::string& v) {
  if (auto exact = versions.find(v); exact != versions.end()) return util::Right(std::vector<Candidate>{*exact});
  std::vector<Candidate> candidates;
  if (version::Latest::apply(v)) {
    candidates.assign(versions.begin(), versions.end());
  } else {
    std::optional<version::VersionConstraint> constraint = rangeOf(v);
    if (!constraint) return util::Left("Invalid version constraint '" + v + "'");
    for (const auto& candidate : versions) {
      // Keys are compared as versions: asked for "1.8+", a key "1.8.0" falls inside the interval
      // and "1.7.0" does not.
      if (constraint->interval().contains(version::Version(candidate.first))) candidates.push_back(candidate);
    }
    if (candidates.empty()) return util::Left("No " + std::string(name) + " version matching '" + v + "' found");
  }
  // Orders by version rather than by key text, so "9" comes before "10" and the highest version
  // ends up last.
  version::stableMergeSort(candidates, [](const Candidate& a, const Candidate& b) {
    return version::Version(a.first).compare(version::Version(b.first));
  });
  return util::Right(std::move(candidates));
}

}  // namespace

Answer JvmIndex::lookup(std::string_view name, std::string_view version, const std::optional<std::string>& os,
                        const std::optional<std::string>& architecture) const {
  // The running machine's platform is consulted only for a name that was not given; failing to
  // recognise it ends the lookup with that message.
  PlatformName osName = os ? PlatformName(util::Right(*os)) : JvmChannel::currentOs();
  if (osName.isLeft()) return util::Left(osName.left());
  PlatformName cpuName = architecture ? PlatformName(util::Right(*architecture)) : JvmChannel::currentArchitecture();
  if (cpuName.isLeft()) return util::Left(cpuName.left());
  const std::string& osText = osName.right();
  const std::string& cpuText = cpuName.right();

  auto platform = content.find(osText);
  if (platform == content.end()) return util::Left("No JVM found for OS " + osText);
  auto names = platform->second.find(cpuText);
  if (names == platform->second.end()) {
    return util::Left("No JVM found for OS " + osText + " and CPU architecture " + cpuText);
  }
  // The prefix belongs to the index's keys only. Messages and entries carry the bare name.
  auto versions = names->second.find(jdkNamePrefix.value_or("") + std::string(name));
  if (versions == names->second.end()) return util::Left("JVM " + std::string(name) + " not found");

  util::Either<std::string, std::vector<Candidate>> candidates =
      candidatesOf(versions->second, name, withOldStylePrefix(versions->second, version));
  if (candidates.isLeft()) return util::Left(candidates.left());
  std::vector<JvmIndexEntry> entries;
  for (const auto& [key, descriptor] : candidates.right()) {
    auto parsed = parseDescriptor(descriptor);
    // One descriptor that cannot be parsed fails the whole lookup, even if other candidates were
    // fine.
    if (parsed.isLeft()) return util::Left(parsed.left());
    entries.push_back({osText, cpuText, std::string(name), key, parsed.right().first, parsed.right().second});
  }
  return util::Right(std::move(entries));
}

}  // namespace dirizada::jvm
