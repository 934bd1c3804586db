/*
 * Decides coverage by running the glob patterns of both matcher lists against an organization and
 * a name, then combining the two outcomes with the default flag. Hash codes are built from the
 * fields that equality compares, so equal values hash alike.
 */
#include "dirizada/util/module_matcher.h"

#include <algorithm>

#include "dirizada/util/record_hash.h"
#include "platform/record_text.h"
#include "platform/text.h"

namespace dirizada::util {

namespace {

// "*" matches any run of characters, anything else itself.
bool globMatches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // Tested before plain equality, since a "*" in the text would otherwise use up the pattern's
    // "*" as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last "*" takes one more character and matching restarts behind it: "*ab"
      // on "aab" fails at t = 1, resumes with p = 1, t = 1 and then matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// An empty list matches nothing, so with both lists empty `covers` returns `includeByDefault`.
bool anyMatches(const std::vector<ModuleMatcher>& matchers, std::string_view organization, std::string_view name) {
  return std::any_of(matchers.begin(), matchers.end(),
                     [&](const ModuleMatcher& matcher) { return matcher.matches(organization, name); });
}

}  // namespace

bool ModuleMatcher::matches(std::string_view moduleOrganization, std::string_view moduleName) const {
  return globMatches(organization, moduleOrganization) && globMatches(name, moduleName);
}

std::string ModuleMatcher::toString() const { return "ModuleMatcher(" + organization + ":" + name + ")"; }

std::int32_t ModuleMatcher::hashCode() const {
  // Computed unsigned so that overflow wraps instead of being undefined.
  return static_cast<std::int32_t>(31U * static_cast<std::uint32_t>(platform::javaHashCode(organization)) +
                                   static_cast<std::uint32_t>(platform::javaHashCode(name)));
}

bool ModuleMatchers::covers(std::string_view organization, std::string_view name) const {
  const bool included = anyMatches(include, organization, name);
  const bool excluded = anyMatches(exclude, organization, name);
  return includeByDefault ? included || !excluded : included && !excluded;
}

std::string ModuleMatchers::toString() const {
  return "ModuleMatchers(" + platform::textOf(exclude) + ", " + platform::textOf(include) + ", " +
         platform::textOf(includeByDefault) + ")";
}

std::int32_t ModuleMatchers::hashCode() const {
  return RecordHash("ModuleMatchers").add(exclude).add(include).flag(includeByDefault).result();
}

}  // namespace dirizada::util
