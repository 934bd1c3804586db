#pragma once
// What the engine asks about one project before completing it: which of its
// parent projects are already fetched, nearest first, and which of its
// profiles are active. A user's profile choices, when given, replace the
// profiles' own defaults; the activation condition decides the rest.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/core/activation.h"
#include "dirizada/core/module_version.h"
#include "dirizada/core/profile.h"
#include "dirizada/core/project.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"
#include "platform/once.h"

namespace dirizada::core {

/// The fetched project under (module, version constraint), or null.
using ProjectLookup = std::function<std::shared_ptr<const Project>(const std::shared_ptr<const Module>&,
                                                                   const version::VersionConstraint&)>;

/// The parents of a project, nearest first, looked up one at a time as they
/// are reached and kept. The chain ends at a project without parent, at a
/// parent the lookup does not have, or at a parent already met further down
/// (a cycle of parent references among fetched projects).
class ParentChain {
  struct BuildToken {
    explicit BuildToken() = default;
  };

 public:
  /// Looks up the project's own parent at once.
  static std::shared_ptr<const ParentChain> of(const Project& project, ProjectLookup lookup);

  /// A project or parent reference met on the way up, and those met before
  /// it: shared by the links, each adding its own.
  struct Met {
    std::shared_ptr<const Module> module;
    version::Version version;
    std::shared_ptr<const Met> before;
  };
  ParentChain(BuildToken, std::shared_ptr<const Project> head, bool parentMissing,
              std::shared_ptr<const ProjectLookup> lookup, std::shared_ptr<const Met> met);

  bool isEmpty() const { return !head_; }
  /// The nearest parent; only on a non-empty chain.
  const Project& head() const { return *head_; }
  /// The parents of the head, looked up on first use.
  const std::shared_ptr<const ParentChain>& tail() const;
  /// Every parent, nearest first.
  std::vector<std::shared_ptr<const Project>> toVector() const;
  /// On an empty chain, whether it ended at a parent the lookup did not have.
  bool parentMissing() const { return parentMissing_; }

 private:
  static std::shared_ptr<const ParentChain> above(const Project& project, std::shared_ptr<const ProjectLookup> lookup,
                                                  std::shared_ptr<const Met> met);

  std::shared_ptr<const Project> head_;
  bool parentMissing_ = false;
  // Shared by every link, so reaching a parent copies neither.
  std::shared_ptr<const ProjectLookup> lookup_;
  std::shared_ptr<const Met> met_;
  mutable platform::OnceFlag tailOnce_;
  mutable std::shared_ptr<const ParentChain> tail_;
};

using UserActivations = std::optional<std::map<std::string, bool>>;

/// `ParentChain::of`.
std::shared_ptr<const ParentChain> parents(const Project& project, ProjectLookup lookup);
/// Every parent the chain of the project reaches, nearest first, all looked
/// up at once: the chain's `toVector` without its links.
std::vector<std::shared_ptr<const Project>> parentProjects(const Project& project, const ProjectLookup& lookup);
/// The active profiles, in declaration order.
std::vector<Profile> profiles0(const Project& project, const std::map<std::string, std::string>& properties,
                               const Activation::Os& osInfo, const std::optional<version::Version>& jdkVersion,
                               const UserActivations& userActivations);
/// The user's choice for the profile when given; else, without user choices,
/// `activeByDefault`; else its activation.
bool profileIsActive0(const Profile& profile, const std::map<std::string, std::string>& properties,
                      const Activation::Os& osInfo, const std::optional<version::Version>& jdkVersion,
                      const UserActivations& userActivations);

}  // namespace dirizada::core
