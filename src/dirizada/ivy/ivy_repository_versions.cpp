// Version listing: the module's revisions are the subdirectories of the
// directory the metadata pattern names up to "[revision]".

#include <algorithm>
#include <utility>

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_complete.h"
#include "dirizada/util/secret_mask.h"
#include "dirizada/version/version_parse.h"
#include "platform/once.h"

namespace dirizada::ivy {
namespace {

using version::Version;

// An entry naming anything but a directory inside the listed one: it could
// send the revision's URLs elsewhere.
bool leavesTheDirectory(std::string_view name) {
  // Dots are refused only as the whole name, so "1.0" passes while "a/b" does not.
  return name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos;
}

// Returns a reference into the list or to the fallback, so both must outlive its use. Among
// versions that compare equal the first one stays. A list holding nothing but snapshots gives the
// fallback when only releases count.
const Version& greatest(const std::vector<Version>& versions, const Version& none, bool releasesOnly) {
  const Version* best = nullptr;
  for (const Version& candidate : versions) {
    if (releasesOnly && IvyRepository::isSnapshot(candidate)) continue;
    if (!best || candidate.compare(*best) > 0) best = &candidate;
  }
  return best ? *best : none;
}

}  // namespace

// For "[organisation]/[module]/[revision]/ivy.xml" and the revision variable this gives
// "[organisation]/[module]/". If the chunk comes first, the result is an empty pattern, which is
// not the same as none.
std::optional<Pattern> IvyRepository::patternUpTo(const Pattern::Chunk& chunk) const {
  const Pattern::Chunks& chunks = metadataPattern().chunks();
  const auto found = std::find(chunks.begin(), chunks.end(), chunk);
  if (found == chunks.end()) return std::nullopt;
  return Pattern(Pattern::Chunks(chunks.begin(), found));
}

const std::optional<Pattern>& IvyRepository::revisionListingPatternOpt() const {
  // The once flag lets concurrent callers of this const method share one computation. The returned
  // reference points into the repository and lives as long as it does.
  platform::callOnce(revisionListingOnce_,
                     [this] { revisionListingPatternOpt_ = patternUpTo(Pattern::Chunk::Var{"revision"}); });
  return revisionListingPatternOpt_;
}

util::EitherT<std::string, std::optional<IvyRepository::Entries>> IvyRepository::listing(
    const std::optional<Pattern>& pattern, std::string_view what, const Pattern::Variables& variables,
    const CacheFetch& fetch) const {
  using Result = util::EitherT<std::string, std::optional<Entries>>;
  // No pattern is a success without a value, and nothing is fetched.
  if (!pattern) return Result::point(std::nullopt);
  const auto url = pattern->substituteVariables(variables);
  if (url.isLeft()) return Result::fromEither(util::Left(url.left()));
  // Only a whole directory can be listed: a layout with "[module]/[revision]" leaves a URL ending
  // in a slash, while "[module]-[revision]" leaves one that ends in a dash and is refused.
  if (!url.right().ends_with('/')) {
    return Result::fromEither(util::Left("Don't know how to list " + std::string(what) + " of " +
                                         util::maskUrlUserInfo(metadataPattern().string())));
  }
  // The listing is marked as changing whatever changingOpt says, because new revisions add entries
  // to it. The directory is copied into the continuation, as the local URL is gone once this
  // method returns.
  return fetch(artifactFor(url.right() + ".links", true, true)).map([directory = url.right()](const std::string& text) {
    std::vector<std::string> names;
    for (std::string& name : maven::MavenComplete::split0(text, '\n', "")) {
      if (!leavesTheDirectory(name)) names.push_back(std::move(name));
    }
    return std::optional<Entries>(Entries{directory, std::move(names)});
  });
}

util::EitherT<std::string, std::optional<std::pair<std::string, std::vector<Version>>>>
IvyRepository::availableVersions(const std::shared_ptr<const core::Module>& module, const CacheFetch& fetch) const {
  // The revision is left out because the pattern was cut before it; the other values match those
  // of find0, so both resolve to the same directory.
  const auto names = variables(*module, std::nullopt, "ivy", "ivy", "xml", std::nullopt);
  return listing(revisionListingPatternOpt(), "revisions", names, fetch)
      .map([](const std::optional<Entries>& entries) -> std::optional<std::pair<std::string, std::vector<Version>>> {
        if (!entries) return std::nullopt;
        std::vector<Version> versions;
        for (const std::string& name : entries->second) {
          // Names that are not versions are skipped without an error.
          if (auto parsed = version::VersionParse::version(name)) versions.push_back(std::move(*parsed));
        }
        return std::pair(entries->first, std::move(versions));
      });
}

IvyRepository::Listing IvyRepository::versions(const std::shared_ptr<const core::Module>& module,
                                               const CacheFetch& fetch) const {
  return availableVersions(module, fetch).map([](const auto& available) {
    if (!available) return std::pair(core::Versions::empty(), std::string());
    const auto& [directory, versions] = *available;
    // The directory is still reported when no listed name parsed as a version.
    if (versions.empty()) return std::pair(core::Versions::empty(), directory);
    // Static because greatest may return a reference to it; it becomes the release when all listed
    // versions are snapshots.
    static const Version none("");
    core::Versions listed;
    listed.latest0 = greatest(versions, none, false);
    listed.release0 = greatest(versions, none, true);
    listed.available0 = versions;
    return std::pair(std::move(listed), directory);
  });
}

}  // namespace dirizada::ivy
