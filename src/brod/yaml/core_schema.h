#pragma once
// YAML 1.2 core-schema resolution of plain scalars, with the text form each
// resolved value has when the build tool's JVM side prints it.

#include <string>
#include <string_view>

#include "brod/resolver_interface/yaml_value.h"

namespace brod::yaml {

using resolver_interface::YamlNode;

/// Resolves an untagged plain scalar: null, boolean, integer (decimal, "0o"
/// octal, "0x" hexadecimal, any size), float (with ".inf" and ".nan"), else string.
YamlNode resolvePlainScalar(std::string_view text);
/// Resolves a scalar by an explicit core-schema tag ("tag:yaml.org,2002:int"
/// and the like); an unknown tag or a value that does not fit it is a string.
YamlNode resolveTaggedScalar(std::string_view tag, std::string_view text);

/// Double.toString: the shortest digits that read back as the same double,
/// in plain notation from 10^-3 up to below 10^7 ("17.0", "0.001"), otherwise
/// as "1.0E7" / "1.0E-4"; "Infinity", "-Infinity", "NaN".
std::string javaDoubleText(double value);

}  // namespace brod::yaml
