#include "dirizada/core/validation.h"

#include <cstdio>
#include <optional>

#include "dirizada/util/percent_decoding.h"

namespace dirizada::core {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

/// What makes the text refused, as a message names it; none when it passes.
std::optional<std::string> refusalIn(std::string_view text) {
  for (char forbidden : std::string_view(Validation::kForbidden)) {
    if (text.find(forbidden) != std::string_view::npos) return std::string(1, forbidden);
  }
  if (text == "..") return "..";
  for (char c : text) {
    if (isControl(static_cast<unsigned char>(c))) {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned char>(c));
      return std::string(code);
    }
  }
  return std::nullopt;
}

/// The text without the blanks and controls around it (up to U+0020), as
/// coordinates are trimmed once checked: a POM value spread over lines
/// keeps its line breaks until then.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

std::optional<std::string> refusalOf(std::string_view value) {
  for (char forbidden : std::string_view(Validation::kForbidden)) {
    if (value.find(forbidden) != std::string_view::npos) return std::string(1, forbidden);
  }
  // A NUL would cut the path short wherever it stands.
  if (value.find('\0') != std::string_view::npos) return "U+0000";
  const std::string_view kept = trimmed(value);
  if (std::optional<std::string> refusal = refusalIn(kept)) return refusal;
  if (kept.find('%') == std::string_view::npos) return std::nullopt;
  return refusalIn(util::percentDecoded(kept));
}

}  // namespace

util::Either<std::string, std::string> Validation::validateCoordinate(std::string_view value, std::string_view what) {
  if (const std::optional<std::string> refusal = refusalOf(value)) {
    return util::Left(std::string(what) + " " + std::string(value) + " contains invalid '" + *refusal + "'");
  }
  return util::Right(std::string(value));
}

bool Validation::isValid(std::string_view value) {
  // Every dependency built is checked: a pass or two over the value, the
  // decoding only for the few that hold a "%".
  for (char c : value) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  const std::string_view kept = trimmed(value);
  bool escapes = false;
  for (char c : kept) {
    if (isControl(static_cast<unsigned char>(c))) return false;
    escapes = escapes || c == '%';
  }
  return kept != ".." && (!escapes || !refusalIn(util::percentDecoded(kept)));
}

std::string_view Validation::assertValid(std::string_view value, std::string_view what) {
  // Every dependency built is checked: a valid value costs no copy.
  if (isValid(value)) return value;
  throw InvalidCoordinate(validateCoordinate(value, what).left());
}

}  // namespace dirizada::core
