/*
 * Prints a renderer as its indent and escape settings, leaving out its text.
 */
#include "vexon/string_renderer.h"

namespace vexon {

std::string StringRenderer::toString() const {
  return "StringRenderer(" + std::to_string(indent()) + ", " + (escapeUnicode() ? "true" : "false") + ")";
}

}  // namespace vexon
