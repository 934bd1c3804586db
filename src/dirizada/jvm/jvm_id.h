#pragma once
// JVM ids ("17", "temurin:21", "zulu@17", "[17,18)") as a JVM name and a
// version text, and the JDK a platform uses when an id names only a version.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dirizada::jvm {

/// The (JVM name, version text) of an id: split at the first "@", else at the
/// first ":"; a bare version (starting with a digit) takes the default JDK
/// name and becomes a "+" range ("17" and "17+" give "17+"); a bare name
/// (starting with a letter) takes the default version. None otherwise.
std::optional<std::pair<std::string, std::string>> idToNameVersion(std::string_view id,
                                                                   const std::optional<std::string>& defaultJdkName,
                                                                   const std::optional<std::string>& defaultVersion);

/// "zulu" on darwin/arm64, "liberica" on windows/arm64, "temurin" elsewhere.
std::string defaultJdkNameFor(std::string_view os, std::string_view architecture);

/// defaultJdkNameFor the running platform; "temurin" when it has no names.
std::string defaultJdkName();

}  // namespace dirizada::jvm
