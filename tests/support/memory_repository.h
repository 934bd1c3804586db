#pragma once
// An in-memory repository for resolution tests and benchmarks: projects and
// version listings held in maps, every query recorded in a call log unless
// the log is off, and builders for the POM-shaped projects and dependencies
// the tests script.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dirizada/core/dependency.h"
#include "dirizada/core/module.h"
#include "dirizada/core/project.h"
#include "dirizada/core/publication.h"
#include "dirizada/core/repository.h"
#include "dirizada/core/resolution.h"
#include "dirizada/core/resolution_process.h"
#include "platform/hash.h"

namespace testing_support {

namespace core = dirizada::core;
namespace version = dirizada::version;

inline const core::Project::ConfigurationMap& pomConfigurations() {
  static const core::Project::ConfigurationMap kPom = {
      {core::Configuration("compile"), {}},
      {core::Configuration("runtime"), {core::Configuration("compile")}},
      {core::Configuration("default"), {core::Configuration("runtime")}},
      {core::Configuration("test"), {core::Configuration("runtime")}},
  };
  return kPom;
}

inline std::shared_ptr<const core::Module> module(const std::string& name, const std::string& organization = "org") {
  return core::Module::apply(core::Organization(organization), core::ModuleName(name));
}

inline std::shared_ptr<const core::Dependency> dependency(const std::string& name, const std::string& version,
                                                          const std::string& organization = "org") {
  return core::Dependency::apply({module(name, organization), version::VersionConstraint::apply(version)});
}

inline core::Project::Entry compileEntry(std::shared_ptr<const core::Dependency> dependency) {
  return {core::Variant::Configuration{core::Configuration::compile}, std::move(dependency)};
}

/// A POM-shaped project: the Maven configurations, no packaging.
inline core::Project pom(const std::string& name, const std::string& version,
                         std::vector<core::Project::Entry> dependencies = {}, const std::string& organization = "org") {
  core::Project::Fields fields;
  fields.module = module(name, organization);
  fields.version0 = version::Version(version);
  fields.dependencies0 = std::move(dependencies);
  fields.configurations = pomConfigurations();
  return core::Project(std::move(fields));
}

class MemoryRepository : public core::Repository {
 public:
  /// Benchmarks turn the log off, so that they time the resolution rather
  /// than the bookkeeping of a test double.
  enum class CallLog { kept, off };

  explicit MemoryRepository(std::string name, CallLog log = CallLog::kept) : name_(std::move(name)), log_(log) {}

  /// Holds the project under its module and version text, and lists it.
  void add(const core::Project& project) {
    projects_[{project.module().get(), project.version0().repr()}] = std::make_shared<const core::Project>(project);
    listings_[project.module()].available0.push_back(project.version0());
  }
  /// Replaces the listing of a module.
  void setListing(const std::shared_ptr<const core::Module>& module, core::Versions versions) {
    listings_[module] = std::move(versions);
  }

  /// "find0 org:name:1.0" and "versions org:name", in call order.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

  Found find0(const std::shared_ptr<const core::Module>& module, const version::Version& version,
              const CacheFetch&) const override {
    if (log_ == CallLog::kept) record("find0 " + module->toString() + ":" + version.repr());
    if (const auto found = projects_.find({module.get(), version.repr()}); found != projects_.end()) {
      return Found::point(core::CachedProject{shared_from_this(), found->second});
    }
    return Found::fromEither(
        dirizada::util::Left(module->toString() + ":" + version.repr() + " not found in " + name_));
  }

  Listing versions(const std::shared_ptr<const core::Module>& module, const CacheFetch&) const override {
    if (log_ == CallLog::kept) record("versions " + module->toString());
    const auto listing = listings_.find(module);
    if (listing == listings_.end()) {
      return Listing::fromEither(dirizada::util::Left("no listing of " + module->toString() + " in " + name_));
    }
    return Listing::point({listing->second, name_ + "/" + module->toString()});
  }

  std::vector<std::pair<std::shared_ptr<const core::Publication>, dirizada::util::Artifact>> artifacts(
      const core::Dependency& dependency, const core::Project& project,
      const std::optional<std::vector<core::Classifier>>& classifiers) const override {
    std::vector<core::Classifier> asked = classifiers.value_or(std::vector<core::Classifier>{core::Classifier::empty});
    std::vector<std::pair<std::shared_ptr<const core::Publication>, dirizada::util::Artifact>> files;
    for (const core::Classifier& classifier : asked) {
      const std::string file = dependency.module()->name().value() + "-" + project.actualVersion0().repr() +
                               (classifier.isEmpty() ? "" : "-" + classifier.value()) + ".jar";
      files.emplace_back(core::Publication::apply(dependency.module()->name().value(), core::Type::jar,
                                                  core::Extension::jar, classifier),
                         dirizada::util::Artifact::apply("memory://" + name_ + "/" + file));
    }
    return files;
  }

  std::string toString() const override { return "MemoryRepository(" + name_ + ")"; }

 private:
  void record(std::string call) const {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  // Modules are interned, so the instance is the key; the projects held
  // keep theirs alive. One flat table of (module, version text), so that a
  // lookup reaches one node.
  using ModulePtr = std::shared_ptr<const core::Module>;
  using ProjectKey = std::pair<const core::Module*, std::string>;
  struct ProjectKeyHash {
    std::size_t operator()(const ProjectKey& key) const {
      return platform::hashCombine(std::hash<const core::Module*>{}(key.first), std::hash<std::string>{}(key.second));
    }
  };
  std::string name_;
  CallLog log_;
  std::unordered_map<ProjectKey, std::shared_ptr<const core::Project>, ProjectKeyHash> projects_;
  std::unordered_map<ModulePtr, core::Versions> listings_;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> calls_;
};

/// A cache fetch function that never reads anything: memory repositories
/// need none.
inline core::Repository::CacheFetch noCacheFetch() {
  return [](const dirizada::util::Artifact& artifact) {
    return dirizada::util::EitherT<std::string, std::string>::fromEither(
        dirizada::util::Left("no file " + artifact.url));
  };
}

/// The resolution run to its end through the standard fetch function over
/// the repository.
inline core::Resolution resolveThrough(std::shared_ptr<const core::Repository> repository,
                                       const core::Resolution& start) {
  const core::FetchFunction fetch = core::ResolutionProcess::fetch0({std::move(repository)}, noCacheFetch(), {});
  return core::ResolutionProcess::apply(start).run0(fetch, -1).unsafeRun(platform::ExecutionContext::global());
}

/// "name:version" of each dependency a state holds, sorted; "?" marks
/// optional ones.
inline std::vector<std::string> resolved(const core::Resolution& state) {
  std::vector<std::string> texts;
  for (const auto& d : state.dependencies()) {
    texts.push_back(d->module()->name().value() + ":" + d->versionConstraint().asString() + (d->optional() ? "?" : ""));
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace testing_support
