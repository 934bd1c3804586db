/*
 * Walks from a project up through its parent references, either link by link on demand or in one
 * loop that fills a vector, and decides which profiles of a project are active. Both walks look a
 * parent up by its child's parent key and stop at a missing reference, a reference already met, or
 * a null lookup result. Each link of the lazy chain passes the shared lookup and the record of
 * what was met on to the next. The profile functions do not depend on the walks.
 */
#include "dirizada/core/resolution_parents.h"

#include "dirizada/core/module.h"
#include "platform/once.h"

namespace dirizada::core {

namespace {

// Whether the reference names the project met on the way up: its module
// and version text.
bool names(const Project::Parent& reference, const Module* module, const version::Version& version) {
  // Modules are interned, so comparing pointers is enough; versions match only when their texts
  // are equal.
  return reference.first.get() == module && reference.second.repr() == version.repr();
}

bool wasMet(const ParentChain::Met* met, const Project::Parent& reference) {
  for (; met != nullptr; met = met->before.get()) {
    if (names(reference, met->module.get(), met->version)) return true;
  }
  return false;
}

}  // namespace

ParentChain::ParentChain(BuildToken, std::shared_ptr<const Project> head, bool parentMissing,
                         std::shared_ptr<const ProjectLookup> lookup, std::shared_ptr<const Met> met)
    : head_(std::move(head)), parentMissing_(parentMissing), lookup_(std::move(lookup)), met_(std::move(met)) {}

std::shared_ptr<const ParentChain> ParentChain::of(const Project& project, ProjectLookup lookup) {
  // The project itself counts as met from the start, so a parent reference back to it ends the
  // chain.
  return above(project, std::make_shared<const ProjectLookup>(std::move(lookup)),
               std::make_shared<const Met>(Met{project.module(), project.version0(), nullptr}));
}

std::shared_ptr<const ParentChain> ParentChain::above(const Project& project,
                                                      std::shared_ptr<const ProjectLookup> lookup,
                                                      std::shared_ptr<const Met> met) {
  std::shared_ptr<const Project> parent;
  bool parentMissing = false;
  // If A has parent B and B has parent A, the chain of A holds B; B's reference to A is already
  // met, so the next link is empty with `parentMissing` false.
  if (const auto& reference = project.parent0(); reference && !wasMet(met.get(), *reference)) {
    // Recorded only after the check above, since a reference added earlier would match itself and
    // end every chain at once.
    met = std::make_shared<const Met>(Met{reference->first, reference->second, std::move(met)});
    const ModuleVersion& key = project.parentKey();
    parent = (*lookup)(key.first, key.second);
    parentMissing = !parent;
  }
  return std::make_shared<const ParentChain>(BuildToken{}, std::move(parent), parentMissing, std::move(lookup),
                                             std::move(met));
}

const std::shared_ptr<const ParentChain>& ParentChain::tail() const {
  // Dereferences the head, so the chain must not be empty. The once flag keeps concurrent readers
  // of a shared link from building its tail twice.
  platform::callOnce(tailOnce_, [this] { tail_ = above(*head_, lookup_, met_); });
  return tail_;
}

std::vector<std::shared_ptr<const Project>> ParentChain::toVector() const {
  std::vector<std::shared_ptr<const Project>> projects;
  for (const ParentChain* chain = this; !chain->isEmpty(); chain = chain->tail().get()) {
    projects.push_back(chain->head_);
  }
  return projects;
}

std::shared_ptr<const ParentChain> parents(const Project& project, ProjectLookup lookup) {
  return ParentChain::of(project, std::move(lookup));
}

std::vector<std::shared_ptr<const Project>> parentProjects(const Project& project, const ProjectLookup& lookup) {
  // Chains are short: room for a few parents is taken once, at the first.
  constexpr std::size_t kUsualDepth = 4;
  std::vector<std::shared_ptr<const Project>> found;
  // What was met on the way up is the project itself and the references
  // followed before the current one, read in place from the projects
  // holding them: the project, then each parent found but the last.
  const auto metBefore = [&](const Project::Parent& reference) {
    if (names(reference, project.module().get(), project.version0())) return true;
    for (std::size_t holder = 0; holder < found.size(); ++holder) {
      // With two parents found, holders 0 and 1 give the references of the project and of the
      // first parent; the second parent's own reference is the one being tested, so it is left
      // out.
      const Project::Parent& followed = *(holder == 0 ? project : *found[holder - 1]).parent0();
      if (names(reference, followed.first.get(), followed.second)) return true;
    }
    return false;
  };
  for (const Project* child = &project; child->parent0();) {
    if (metBefore(*child->parent0())) break;
    const ModuleVersion& key = child->parentKey();
    std::shared_ptr<const Project> parent = lookup(key.first, key.second);
    if (!parent) break;
    // The raw pointer stays valid because `found` takes over ownership; growing the vector moves
    // the shared pointers, not the projects.
    child = parent.get();
    if (found.empty()) found.reserve(kUsualDepth);
    found.push_back(std::move(parent));
  }
  return found;
}

std::vector<Profile> profiles0(const Project& project, const std::map<std::string, std::string>& properties,
                               const Activation::Os& osInfo, const std::optional<version::Version>& jdkVersion,
                               const UserActivations& userActivations) {
  std::vector<Profile> active;
  for (const Profile& profile : project.profiles()) {
    if (profileIsActive0(profile, properties, osInfo, jdkVersion, userActivations)) active.push_back(profile);
  }
  return active;
}

bool profileIsActive0(const Profile& profile, const std::map<std::string, std::string>& properties,
                      const Activation::Os& osInfo, const std::optional<version::Version>& jdkVersion,
                      const UserActivations& userActivations) {
  if (userActivations) {
    // Once user choices exist, even an empty map, `activeByDefault` is ignored: with only "a" set
    // to false, "a" is off whatever its condition says, and "b" depends on its activation alone.
    if (const auto chosen = userActivations->find(profile.id); chosen != userActivations->end()) return chosen->second;
  } else if (profile.activeByDefault.value_or(false)) {
    return true;
  }
  return profile.activation.isActive(properties, osInfo, jdkVersion);
}

}  // namespace dirizada::core
