/*
 * Turns the text of an attribute requirement into a matcher and scores declared values against it.
 * `fromString` either strips a closing "!" from the name or splits the value into alternatives for
 * `partMatcher`, which picks a kind by attribute name. The factories fill just the field their
 * kind needs, and the switches over the kind read that same field, so a new kind needs a branch in
 * those switches.
 */
#include "dirizada/core/variant_matcher.h"

#include "dirizada/util/record_hash.h"
#include "platform/char_class.h"
#include "platform/record_text.h"
#include "platform/text.h"

namespace dirizada::core {

using util::RecordHash;

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view recordName(VariantMatcher::Kind kind) {
  switch (kind) {
    case VariantMatcher::Kind::Api:
      return "Api";
    case VariantMatcher::Kind::Runtime:
      return "Runtime";
    case VariantMatcher::Kind::Equals:
      return "Equals";
    case VariantMatcher::Kind::EndsWith:
      return "EndsWith";
    case VariantMatcher::Kind::MinimumVersion:
      return "MinimumVersion";
    case VariantMatcher::Kind::AnyOf:
      return "AnyOf";
  }
  return "";
}

// Splits at every "|" not preceded by a backslash. A backslash passes over the
// character after it, and stays in the part, as does everything but the bars.
std::vector<std::string_view> splitAlternatives(std::string_view value) {
  // The parts are views into `value` and live no longer than its text. There is at least one: ""
  // gives one empty part, and "a|" gives "a" and an empty part.
  std::vector<std::string_view> parts;
  std::size_t start = 0, position = 0;
  while (position < value.size()) {
    if (value[position] == '\\') {
      // May step past the end when the backslash is the last character; the loop then stops and
      // the final part still takes the text from `start`.
      position += 2;
    } else if (value[position] == '|') {
      parts.push_back(value.substr(start, position - start));
      start = ++position;
    } else {
      ++position;
    }
  }
  parts.push_back(start < value.size() ? value.substr(start) : std::string_view());
  return parts;
}

// Digits of any script count, as the metadata producers accept them.
bool isDigitsOnly(std::string_view text) {
  // An empty part is no version, so it falls to an exact match in `partMatcher`.
  if (text.empty()) return false;
  for (char16_t unit : platform::toUtf16(text)) {
    if (!platform::isDecimalDigit(unit)) return false;
  }
  return true;
}

// Usage parts other than the bare "runtime" and "api" stay exact: "java-api" becomes
// Equals("java-api"), while "api" becomes the Api kind, which also accepts "java-api". A JVM
// version of "11" becomes a minimum that 17 meets; "11+" is compared as plain text.
VariantMatcher partMatcher(std::string_view name, std::string_view part) {
  if (name == "org.gradle.usage") {
    if (part == "runtime") return VariantMatcher::Runtime();
    if (part == "api") return VariantMatcher::Api();
  } else if (name == "org.gradle.jvm.version" && isDigitsOnly(part)) {
    return VariantMatcher::MinimumVersion(version::Version(std::string(part)));
  }
  return VariantMatcher::Equals(std::string(part));
}

}  // namespace

// Reached through the factories below, which set `minimumVersion_` for the MinimumVersion kind
// alone; the code that dereferences it without a check relies on that.
VariantMatcher::VariantMatcher(Kind kind, std::string text, std::optional<version::Version> minimumVersion,
                               std::vector<VariantMatcher> matchers)
    : kind_(kind), text_(std::move(text)), minimumVersion_(std::move(minimumVersion)), matchers_(std::move(matchers)) {}

const VariantMatcher& VariantMatcher::Api() {
  static const VariantMatcher instance(Kind::Api, "", std::nullopt, {});
  return instance;
}

const VariantMatcher& VariantMatcher::Runtime() {
  static const VariantMatcher instance(Kind::Runtime, "", std::nullopt, {});
  return instance;
}

VariantMatcher VariantMatcher::Equals(std::string value) { return {Kind::Equals, std::move(value), std::nullopt, {}}; }

VariantMatcher VariantMatcher::EndsWith(std::string suffix) {
  return {Kind::EndsWith, std::move(suffix), std::nullopt, {}};
}

VariantMatcher VariantMatcher::MinimumVersion(version::Version minimumVersion) {
  return {Kind::MinimumVersion, "", std::move(minimumVersion), {}};
}

VariantMatcher VariantMatcher::AnyOf(std::vector<VariantMatcher> matchers) {
  return {Kind::AnyOf, "", std::nullopt, std::move(matchers)};
}

std::pair<std::string, VariantMatcher> VariantMatcher::fromString(std::string_view name, std::string_view value) {
  // The mark is dropped from the returned name, and the value is not split: "usage!" with "a|b"
  // asks for the literal text "a|b" under the name "usage".
  if (endsWith(name, "!")) {
    return {std::string(name.substr(0, name.size() - 1)), Equals(std::string(value))};
  }
  const std::vector<std::string_view> parts = splitAlternatives(value);
  // One part needs no AnyOf around it, which keeps the matcher equal to the plain kind it stands
  // for.
  if (parts.size() == 1) return {std::string(name), partMatcher(name, parts.front())};
  std::vector<VariantMatcher> alternatives;
  alternatives.reserve(parts.size());
  for (std::string_view part : parts) alternatives.push_back(partMatcher(name, part));
  return {std::string(name), AnyOf(std::move(alternatives))};
}

std::optional<std::int32_t> VariantMatcher::matches(std::string_view value) const {
  bool matched = false;
  switch (kind_) {
    case Kind::Api:
      // The hyphen is required: "java-api" passes, "myapi" does not.
      matched = value == "api" || endsWith(value, "-api");
      break;
    case Kind::Runtime:
      matched = value == "runtime" || endsWith(value, "-runtime");
      break;
    case Kind::Equals:
      matched = value == text_;
      break;
    case Kind::EndsWith:
      matched = endsWith(value, text_);
      break;
    case Kind::MinimumVersion:
      matched = version::Version(std::string(value)).compare(*minimumVersion_) >= 0;
      break;
    case Kind::AnyOf: {
      const auto count = static_cast<std::int32_t>(matchers_.size());
      for (std::int32_t index = 0; index < count; ++index) {
        // The first match decides and its own score is dropped, so just the position counts. For
        // "api|runtime" a declared "api" scores 1 and "runtime" scores 0, the same as a plain
        // match. An empty list matches nothing.
        if (matchers_[index].matches(value)) return count - 1 - index;
      }
      return std::nullopt;
    }
  }
  return matched ? std::optional<std::int32_t>(0) : std::nullopt;
}

std::string VariantMatcher::repr() const {
  switch (kind_) {
    case Kind::Api:
      return "api";
    case Kind::Runtime:
      return "runtime";
    case Kind::Equals:
      return text_;
    case Kind::EndsWith:
      return "*" + text_;
    case Kind::MinimumVersion:
      return ">= " + minimumVersion_->repr();
    case Kind::AnyOf: {
      std::string text;
      for (std::size_t index = 0; index < matchers_.size(); ++index) {
        if (index > 0) text += " | ";
        text += matchers_[index].repr();
      }
      return text;
    }
  }
  return "";
}

std::string VariantMatcher::toString() const {
  const std::string name(recordName(kind_));
  switch (kind_) {
    case Kind::Api:
    case Kind::Runtime:
      return name;
    case Kind::Equals:
    case Kind::EndsWith:
      return name + "(" + text_ + ")";
    case Kind::MinimumVersion:
      return name + "(" + minimumVersion_->toString() + ")";
    case Kind::AnyOf:
      return name + "(" + platform::textOf(matchers_) + ")";
  }
  return name;
}

// Hashes the same fields that equality compares, so that equal matchers hash alike.
std::int32_t VariantMatcher::hash() const {
  switch (kind_) {
    case Kind::Api:
    case Kind::Runtime:
      return platform::javaHashCode(recordName(kind_));
    case Kind::Equals:
    case Kind::EndsWith:
      return RecordHash(recordName(kind_)).add(text_).result();
    case Kind::MinimumVersion:
      return RecordHash(recordName(kind_)).add(*minimumVersion_).result();
    case Kind::AnyOf:
      return RecordHash(recordName(kind_)).add(matchers_).result();
  }
  return 0;
}

// Compares what was asked for, not what would be accepted: Equals("api") and Api() differ though
// both accept "api". AnyOf lists must agree in order too, as the order sets the score.
bool VariantMatcher::operator==(const VariantMatcher& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Api:
    case Kind::Runtime:
      return true;
    case Kind::Equals:
    case Kind::EndsWith:
      return text_ == other.text_;
    case Kind::MinimumVersion:
      return *minimumVersion_ == *other.minimumVersion_;
    case Kind::AnyOf:
      return matchers_ == other.matchers_;
  }
  return false;
}

}  // namespace dirizada::core
