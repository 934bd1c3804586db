#pragma once
// Why variant selection failed for one dependency, or why the dependencies
// its project declares could not be made. These are values that the
// resolution carries into its error list, never raised. They belong to the
// dependency model, whose projects and configuration mappings return them;
// the resolution errors that are raised build on the model from above.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dirizada/core/coordinates.h"
#include "dirizada/core/module.h"
#include "dirizada/core/variant.h"
#include "dirizada/core/variant_selector.h"
#include "dirizada/version/version.h"
#include "dirizada/version/version_constraint.h"

namespace dirizada::core {

class VariantError {
 public:
  /// A listed variant: its name and the attributes it declares.
  using VariantEntry = std::pair<core::Variant::Attributes, core::VariantAttributeMap>;

  struct NoVariantFound {
    std::shared_ptr<const core::Module> module;
    version::Version version;
    core::VariantSelector::AttributesBased selector;
    std::vector<VariantEntry> variants;
  };
  struct FoundTooManyVariants {
    std::shared_ptr<const core::Module> module;
    version::Version version;
    core::VariantSelector::AttributesBased selector;
    std::vector<VariantEntry> variants;
  };
  struct CannotFindEquivalentVariants {
    std::shared_ptr<const core::Module> module;
    version::VersionConstraint versionConstraint;
    core::Configuration configuration;
  };
  /// A coordinate the project declares that acts as a path once the
  /// project's properties are substituted in it; the message names it.
  struct InvalidCoordinate {
    std::string message;
  };
  using Case = std::variant<NoVariantFound, FoundTooManyVariants, CannotFindEquivalentVariants, InvalidCoordinate>;

  VariantError(Case value) : case_(std::move(value)), message_(messageOf(case_)) {}  // NOLINT: each case is an error

  const Case& value() const { return case_; }
  const std::string& message() const { return message_; }
  /// The qualified name users read before the message once the error is raised.
  std::string_view typeName() const { return kTypeNames[case_.index()]; }

 private:
  // In the order of the cases of `Case`.
  static constexpr std::string_view kTypeNames[] = {
      "dirizada.error.VariantError$NoVariantFound",
      "dirizada.error.VariantError$FoundTooManyVariants",
      "dirizada.error.VariantError$CannotFindEquivalentVariants",
      "dirizada.error.VariantError$InvalidCoordinate",
  };

  // A variant as "name: {", one "  key: value" line per attribute (plain
  // names first, then those starting with "$", each group in name order), "}".
  static std::string describe(const VariantEntry& entry) {
    std::string text = entry.first.variantName + ": {\n";
    for (bool internal : {false, true}) {
      for (const auto& [name, value] : entry.second) {
        if ((!name.empty() && name.front() == '$') != internal) continue;
        text += "  " + name + ": " + value + "\n";
      }
    }
    return text + "}";
  }

  static std::string describeAll(const std::vector<VariantEntry>& variants) {
    std::string text;
    for (const VariantEntry& entry : variants) {
      if (!text.empty()) text += "\n";
      text += describe(entry);
    }
    return text;
  }

  static std::string messageOf(const Case& value) {
    if (const auto* none = std::get_if<NoVariantFound>(&value)) {
      return "No variant found in " + none->module->toString() + ":" + none->version.repr() + " for " +
             none->selector.repr() + " among:\n" + describeAll(none->variants);
    }
    if (const auto* many = std::get_if<FoundTooManyVariants>(&value)) {
      return "Found too many variants in " + many->module->toString() + ":" + many->version.repr() + " for " +
             many->selector.repr() + "\n" + describeAll(many->variants);
    }
    if (const auto* refused = std::get_if<InvalidCoordinate>(&value)) return refused->message;
    const auto& equivalent = std::get<CannotFindEquivalentVariants>(value);
    return "Cannot find equivalent variants for configuration " + equivalent.configuration.value() + " of " +
           equivalent.module->repr() + ":" + equivalent.versionConstraint.asString();
  }

  Case case_;
  std::string message_;
};

}  // namespace dirizada::core
