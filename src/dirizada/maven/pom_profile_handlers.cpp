// The profile, SCM and licence rows of the POM handler table.

#include <utility>

#include "dirizada/maven/pom_handler_table.h"
#include "dirizada/version/version_parse.h"

namespace dirizada::maven {

namespace {

using State = PomParserState;
using Text = std::string;

// An interval (or a list of intervals) first, then a plain version standing
// for the versions it prefixes; anything else sets no condition at all.
std::optional<core::Activation::Jdk> jdkCondition(std::string_view text) {
  auto interval = version::VersionParse::versionInterval(text);
  if (!interval) interval = version::VersionParse::multiVersionInterval(text);
  if (interval) return core::Activation::Jdk(std::move(*interval));
  // The single version is wrapped in a one-element list, the form of Jdk that is not an interval.
  if (auto single = version::VersionParse::version(text)) return core::Activation::Jdk(std::vector{std::move(*single)});
  return std::nullopt;
}

// One set of fields serves all profiles in turn, so it has to be emptied when a profile opens.
// Otherwise a second profile without an id would carry the id of the first, and its dependencies
// would be added to the earlier ones. The name and value of an activation property are not listed
// here because the property's own section row resets them.
void startProfile(State& s) {
  s.profileId.clear();
  s.profileActiveByDefaultOpt.reset();
  s.profileDependencies.clear();
  s.profileDependencyManagement.clear();
  s.profileActivationProperties.clear();
  s.profileProperties.clear();
  s.profileActivationOsArchOpt.reset();
  s.profileActivationOsFamilyOpt.reset();
  s.profileActivationOsNameOpt.reset();
  s.profileActivationOsVersionOpt.reset();
  s.profileActivationJdkOpt.reset();
}

// Copies out of the state and leaves it as it is; the next startProfile does the clearing. The
// single family text becomes a set of one or, when absent, an empty set.
core::Profile finishedProfile(const State& s) {
  std::set<std::string> families;
  if (s.profileActivationOsFamilyOpt) families.insert(*s.profileActivationOsFamilyOpt);
  core::Activation::Os os(s.profileActivationOsArchOpt, std::move(families), s.profileActivationOsNameOpt,
                          s.profileActivationOsVersionOpt);
  core::Activation activation(s.profileActivationProperties, std::move(os), s.profileActivationJdkOpt);
  return core::Profile{s.profileId,           s.profileActiveByDefaultOpt,   std::move(activation),
                       s.profileDependencies, s.profileDependencyManagement, s.profileProperties};
}

// A property condition without a name, or with an empty one, tests nothing
// and is skipped, as the tree reader skips it: one malformed profile must not
// make the whole POM unreadable.
void endActivationProperty(State& s) {
  // Runs when the property element closes, so name and value may come in either order. A missing
  // value is handed on as nullopt and the condition is still recorded.
  if (s.profilePropertyNameOpt && !s.profilePropertyNameOpt->empty()) {
    s.profileActivationProperties.emplace_back(*s.profilePropertyNameOpt, s.profilePropertyValueOpt);
  }
}

}  // namespace

// Builds the rows for a profile found at prefix. The section row empties the shared fields at the
// start, the rows beneath fill them while the children are read, and at the end the finished
// profile goes to deliver. The caller thus chooses both the place in the document and what becomes
// of the profile, and deliver runs once for each profile element.
PomHandlers profileHandlers(const PomPath& prefix, DeliverProfile deliver) {
  const PomPath activation = childPath(prefix, "activation");
  const PomPath property = childPath(activation, "property");
  const PomPath os = childPath(activation, "os");
  // The deliver function is moved into the end callback, so the parameter must not be used again
  // further down.
  PomHandlers rows{
      std::make_shared<const SectionHandler>(
          prefix, startProfile, [deliver = std::move(deliver)](State& s) { deliver(s, finishedProfile(s)); }),
      content(childPath(prefix, "id"), [](State& s, Text t) { s.profileId = std::move(t); }),
      content(childPath(activation, "activeByDefault"),
              [](State& s, Text t) {
                // Just the exact lower-case words count. The parser trims content first, so " true
                // " sets true, while "TRUE" or an empty element leaves the flag unset. A later
                // activeByDefault element replaces an earlier one, even when its text is neither
                // word.
                s.profileActiveByDefaultOpt = t == "true"    ? std::optional(true)
                                              : t == "false" ? std::optional(false)
                                                             : std::nullopt;
              }),
      std::make_shared<const SectionHandler>(
          property,
          [](State& s) {
            // Reset for each property, so one without a value does not take the value of the
            // property before it.
            s.profilePropertyNameOpt.reset();
            s.profilePropertyValueOpt.reset();
          },
          endActivationProperty),
      content(childPath(property, "name"), [](State& s, Text t) { s.profilePropertyNameOpt = std::move(t); }),
      content(childPath(property, "value"), [](State& s, Text t) { s.profilePropertyValueOpt = std::move(t); }),
      content(childPath(os, "arch"), [](State& s, Text t) { s.profileActivationOsArchOpt = std::move(t); }),
      content(childPath(os, "family"), [](State& s, Text t) { s.profileActivationOsFamilyOpt = std::move(t); }),
      content(childPath(os, "name"), [](State& s, Text t) { s.profileActivationOsNameOpt = std::move(t); }),
      content(childPath(os, "version"), [](State& s, Text t) { s.profileActivationOsVersionOpt = std::move(t); }),
      content(childPath(activation, "jdk"), [](State& s, Text t) { s.profileActivationJdkOpt = jdkCondition(t); }),
  };
  // Captures rows by reference, so it is usable only inside this function. It moves the handlers
  // in and keeps the order in which they were built.
  auto append = [&rows](PomHandlers more) {
    for (auto& row : more) rows.push_back(std::move(row));
  };
  // The dependency rows are built for this path and report each finished dependency through the
  // callback, which stores it with its scope in the profile's own list. The project's lists in the
  // same state are not touched by it.
  append(dependencyHandlers(childPath(childPath(prefix, "dependencies"), "dependency"),
                            [](State& s, const core::Configuration& scope, auto dependency) {
                              s.profileDependencies.emplace_back(scope, std::move(dependency));
                            }));
  // The same rows one level deeper, with a different target: managed entries go to a list of their
  // own, so finishedProfile can pass the two kinds on separately.
  append(
      dependencyHandlers(childPath(childPath(childPath(prefix, "dependencyManagement"), "dependencies"), "dependency"),
                         [](State& s, const core::Configuration& scope, auto dependency) {
                           s.profileDependencyManagement.emplace_back(scope, std::move(dependency));
                         }));
  append(propertyHandlers(childPath(prefix, "properties"), [](State& s, Text name, Text value) {
    // A repeated name overwrites the earlier value: "a" as 1, then as 2, ends as 2. A plain insert
    // would keep the 1.
    s.profileProperties.insert_or_assign(std::move(name), std::move(value));
  }));
  return rows;
}

// Licence and SCM fields are cleared when their element opens, so a licence
// without a url child never shows the url of the licence before it.
PomHandlers licenseHandlers(const PomPath& prefix, DeliverLicense deliver) {
  return {
      std::make_shared<const SectionHandler>(
          prefix,
          [](State& s) {
            s.licenseName.clear();
            s.licenseUrl.reset();
            s.licenseDistribution.reset();
            s.licenseComments.reset();
          },
          [deliver = std::move(deliver)](State& s) {
            // Called at the end of each licence element, even one without children. The name is
            // then empty and the other three are unset; whether such a record is kept is up to
            // deliver.
            deliver(s, core::Info::License{s.licenseName, s.licenseUrl, s.licenseDistribution, s.licenseComments});
          }),
      content(childPath(prefix, "name"), [](State& s, Text t) { s.licenseName = std::move(t); }),
      content(childPath(prefix, "url"), [](State& s, Text t) { s.licenseUrl = std::move(t); }),
      content(childPath(prefix, "distribution"), [](State& s, Text t) { s.licenseDistribution = std::move(t); }),
      content(childPath(prefix, "comments"), [](State& s, Text t) { s.licenseComments = std::move(t); }),
  };
}

// Works like the licence rows: three optional texts are cleared on opening, filled by the child
// rows in whatever order they come, and handed over on closing.
PomHandlers scmHandlers(const PomPath& prefix, DeliverScm deliver) {
  return {
      std::make_shared<const SectionHandler>(
          prefix,
          [](State& s) {
            s.scmUrl.reset();
            s.scmConnection.reset();
            s.scmDeveloperConnection.reset();
          },
          [deliver = std::move(deliver)](State& s) {
            // The record is passed on even when all three texts are unset, so a deliver function
            // that wants no empty entry has to test for it. Reading the fields here, at the end,
            // is what makes them complete.
            deliver(s, core::Info::Scm{s.scmUrl, s.scmConnection, s.scmDeveloperConnection});
          }),
      content(childPath(prefix, "url"), [](State& s, Text t) { s.scmUrl = std::move(t); }),
      content(childPath(prefix, "connection"), [](State& s, Text t) { s.scmConnection = std::move(t); }),
      content(childPath(prefix, "developerConnection"),
              [](State& s, Text t) { s.scmDeveloperConnection = std::move(t); }),
  };
}

}  // namespace dirizada::maven
