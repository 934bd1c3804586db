#pragma once
// The names a Maven repository turns into URL and cache-path segments come
// from remote POMs, metadata and listings. Before any URL is built each one
// is checked: a dot segment, a separator, a query or fragment mark, NUL or a
// control character would let a remote file steer where we read or write.

#include <optional>
#include <string>
#include <string_view>

#include "dirizada/core/module.h"

namespace dirizada::maven {

/// Why the text must not become one segment of a URL; none when it may.
std::optional<std::string> segmentRefusal(std::string_view text);
/// As segmentRefusal for an organisation, whose dots separate segments, so
/// that only the characters are checked.
std::optional<std::string> organizationRefusal(std::string_view text);

/// The error text of a refused name: "Refused <what> "<value>" of <module>: <reason>".
std::string refusedName(std::string_view what, std::string_view value, const core::Module& module,
                        std::string_view reason);
/// The error text for the first refused name of the module's organisation and
/// name, and of the version when given; none when all may be used.
std::optional<std::string> moduleRefusal(const core::Module& module,
                                         std::optional<std::string_view> version = std::nullopt);

}  // namespace dirizada::maven
