#pragma once
// Ivy descriptors for the reader's tests, and the values they should give.

#include <memory>
#include <string>
#include <string_view>

#include "dirizada/core/dependency.h"
#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/ivy/ivy_xml.h"

namespace dirizada::ivy::ivy_testing {

/// A descriptor of module o:m at 1 with the given `info` attributes and children.
inline std::string descriptor(std::string_view children, std::string_view infoAttributes = "") {
  return R"(<ivy-module><info organisation="o" module="m" revision="1" )" + std::string(infoAttributes) + "/>" +
         std::string(children) + "</ivy-module>";
}

inline std::shared_ptr<const util::Xml::Node> parsedXml(std::string_view xml) {
  auto root = core::xml::xmlParseDom(xml);
  if (root.isLeft()) throw std::runtime_error(root.left());
  return root.right();
}

inline util::Either<std::string, core::Project> parsedProject(std::string_view xml) {
  return IvyXml::project(*parsedXml(xml));
}

inline std::shared_ptr<const core::Publication> jar(std::string name) {
  return core::Publication::apply(std::move(name), core::Type::jar, core::Extension::jar, core::Classifier::empty);
}

inline core::Project::PublicationEntry publicationEntry(std::string configuration,
                                                        std::shared_ptr<const core::Publication> publication) {
  return {core::Variant::Configuration{core::Configuration(std::move(configuration))}, std::move(publication)};
}

/// A transitive dependency as a descriptor's `dependency` element gives it,
/// without exclusions or overrides.
inline core::Project::Entry dependencyEntry(
    std::string from, std::shared_ptr<const core::Module> module, std::string rev, std::string to,
    std::shared_ptr<const core::Publication> publication = core::Publication::empty()) {
  return {core::Variant::Configuration{core::Configuration(std::move(from))},
          core::Dependency::apply(
              {.module = std::move(module),
               .versionConstraint = version::VersionConstraint::apply(std::move(rev)),
               .variantSelector = core::VariantSelector::ConfigurationBased{core::Configuration(std::move(to))},
               .publication = std::move(publication)})};
}

}  // namespace dirizada::ivy::ivy_testing
