#pragma once
// The event-driven XML parse of the resolver, which reads every POM: element
// names as written (namespace prefixes kept) and character data go to a
// SaxHandler; DOCTYPE declarations and their internal subset are accepted.

#include <string_view>

#include "dirizada/util/sax_handler.h"

namespace dirizada::core::xml {

/// Rewrites the text's HTML entities, parses it and returns `handler`.
/// Throws XmlParseFailure for a malformed text, after the handler has seen
/// the events before the break; rethrows what the handler threw.
util::SaxHandler& xmlParseSax(std::string_view text, util::SaxHandler& handler);

/// Whether a failed tree parse raises instead of giving its error text: the
/// property "dirizada.core.throw-exceptions" equals "true" in any letter case,
/// read once per process.
bool throwExceptions();

}  // namespace dirizada::core::xml
