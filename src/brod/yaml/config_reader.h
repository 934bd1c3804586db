#pragma once
// Reads a YAML text (a build header or a whole build.brod.yaml) into the
// launcher's value tree, with YAML 1.2 core-schema scalars.

#include <string_view>

#include "brod/resolver_interface/yaml_value.h"

namespace brod::yaml {

using resolver_interface::YamlEntry;
using resolver_interface::YamlNode;
using resolver_interface::YamlReadResult;

/// Parses one YAML document. Anchors and aliases are expanded; a document
/// that expands past a fixed node budget, or holds a second document, is an
/// error of kind Other. Ill-formed UTF-8 and an alias without an anchor of
/// its name before it are Grammar errors. Never throws for bad input.
YamlReadResult readYamlText(std::string_view text);

}  // namespace brod::yaml
