#pragma once
// IvyXml: the reader of Ivy module descriptors ("ivy-module" documents)
// into projects: the module and its version, configurations, publications,
// licences and properties, and the dependencies with their configuration
// mappings, exclusions and overrides. Pure functions of the XML node view;
// unusable dependency entries are dropped without a message.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/minimized_exclusions.h"
#include "dirizada/core/module.h"
#include "dirizada/core/overrides.h"
#include "dirizada/core/project.h"
#include "dirizada/core/publication.h"
#include "dirizada/util/either.h"
#include "dirizada/util/xml.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::ivy {

class IvyXml {
 public:
  using Node = util::Xml::Node;
  /// (from configuration, to configuration).
  using MappingPair = std::pair<core::Configuration, core::Configuration>;
  using ExclusionEntry = std::pair<core::Configuration, core::MinimizedExclusions::Pair>;
  using ExclusionSets = std::map<core::Configuration, std::set<core::MinimizedExclusions::Pair>>;
  using OverrideEntry = std::tuple<core::Organization, core::ModuleName, version::VersionConstraint>;
  /// Whether a dependency on (organisation, name) mapped from a configuration is kept.
  using KeepTest = std::function<bool(const core::Configuration&, const core::Organization&, const core::ModuleName&)>;
  using ConfigurationList = std::vector<std::pair<core::Configuration, std::vector<core::Configuration>>>;
  using PublicationMap = std::map<core::Configuration, std::vector<std::shared_ptr<const core::Publication>>>;

  /// The namespace of the extra attributes of modules and dependencies.
  static constexpr std::string_view kExtraAttributesNamespace = "http://ant.apache.org/ivy/extra";
  /// Extra attributes of `info` named so are project properties, not module attributes.
  static constexpr std::string_view kInfoAttributePrefix = "info.";

  IvyXml() = delete;

  /// The project of an "ivy-module" root element, or "Info not found", a
  /// missing "organisation", "module" or "revision", or a coordinate holding
  /// "/" or "\".
  static util::Either<std::string, core::Project> project(const Node& root);
  /// The module (with its extra attributes) and version of an `info` element.
  static util::Either<std::string, std::pair<std::shared_ptr<const core::Module>, version::Version>> info(
      const Node& info);
  /// Each named `conf` with the configurations it extends, in document order.
  static ConfigurationList configurations(const Node& configurations);
  /// The publications of the `artifact` children by configuration ("*" when
  /// an artifact names none), each list in document order.
  static PublicationMap publications(const Node& publications);

  /// The (from, to) pairs of a mapping text such as "compile,runtime->default;test->test";
  /// a piece without "->" maps to "default(runtime)".
  static std::vector<MappingPair> mappings(std::string_view text);
  /// One (configuration, (organisation, name)) entry per configuration of an `exclude` element.
  static std::vector<ExclusionEntry> exclude(const Node& exclude);
  /// The override of an `override` element; none without a usable "rev".
  static std::optional<OverrideEntry> override0(const Node& override);
  /// The (from configuration, dependency) entries of the `dependency`
  /// children, in document order, each mapping pair before the next and
  /// each publication within a pair.
  static std::vector<core::Project::Entry> dependencies(const Node& dependencies, const ExclusionSets& descriptorSets,
                                                        const KeepTest& keep, const core::Overrides& overrides);
  /// The publication of an `artifact` element.
  static std::shared_ptr<const core::Publication> publication(const Node& artifact);
};

}  // namespace dirizada::ivy
