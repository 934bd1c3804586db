/*
 * Reads a mirror file through paths::Mirror::parse and turns its entries into mirrors, with every
 * type other than "maven" becoming a TreeMirror.
 */
#include "dirizada/params/mirror_conf_file.h"

#include <filesystem>

#include "dirizada/params/maven_mirror.h"
#include "dirizada/params/tree_mirror.h"
#include "dirizada/paths/mirror.h"
#include "platform/failure.h"

namespace dirizada::params {

std::vector<Mirror::MirrorPtr> MirrorConfFile::mirrors() const {
  std::error_code error;
  // The error_code overload answers false instead of raising, so a directory or a path that cannot
  // be examined is handled like a missing file.
  if (!std::filesystem::is_regular_file(path, error)) {
    if (optional) return {};
    throw platform::Failure(platform::kException, "Mirror file " + path + " not found");
  }
  std::vector<Mirror::MirrorPtr> mirrors;
  for (auto& entry : paths::Mirror::parse(path)) {
    if (entry.type == "maven") {
      mirrors.push_back(std::make_shared<MavenMirror>(std::move(entry.from), std::move(entry.to)));
    } else {
      mirrors.push_back(std::make_shared<TreeMirror>(std::move(entry.from), std::move(entry.to)));
    }
  }
  return mirrors;
}

std::string MirrorConfFile::toString() const {
  return "MirrorConfFile(" + path + ", " + (optional ? "true" : "false") + ")";
}

}  // namespace dirizada::params
