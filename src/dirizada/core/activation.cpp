/*
 * Decides whether a profile's conditions hold for a described system, and gives those conditions
 * their text and hash. Activation::isActive checks the properties first, then the operating
 * system, then the JDK, and stops at the first that fails. The running system is itself an Os,
 * which fromProperties can build, deriving the families from the name and path separator. Matching
 * uses the lower-cased forms that normalized() fills on first use and keeps in a cache shared by
 * copies, while equality, hash and text use the fields as written.
 */
#include "dirizada/core/activation.h"

#include <algorithm>

#include "dirizada/util/record_hash.h"
#include "platform/once.h"
#include "platform/properties.h"
#include "platform/record_text.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace dirizada::core {

using util::RecordHash;

using version::Version;

namespace {

bool contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// substr clamps to the length of the text, so a text shorter than the prefix compares unequal
// instead of being read past its end.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Lower case by the fixed English rules, whatever the user's locale; those
// agree with the language-neutral mapping.
std::string lowerCase(std::string_view text) {
  return platform::fromUtf16(platform::toLowerCaseRoot(platform::toUtf16(text)));
}

std::optional<std::string> lowerCaseOpt(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return lowerCase(*text);
}

std::optional<std::string> lookUp(const std::map<std::string, std::string>& properties, const std::string& name) {
  const auto found = properties.find(name);
  if (found == properties.end()) return std::nullopt;
  return found->second;
}

// The first rule that applies decides: "!name" asks for an unset property;
// no value for a set one; "!value" for unset or another value; else the value.
bool propertyHolds(const Activation::PropertyCondition& condition,
                   const std::map<std::string, std::string>& properties) {
  const auto& [name, expected] = condition;
  // The name's own "!" wins over any expected value: ("!debug", "x") holds exactly when "debug" is
  // unset, and "x" is not looked at.
  if (startsWith(name, "!")) return !properties.contains(name.substr(1));
  const std::optional<std::string> actual = lookUp(properties, name);
  if (!expected) return actual.has_value();
  // With "!a" expected, an unset property and the value "b" both hold, and only "a" fails.
  if (startsWith(*expected, "!")) return !actual || *actual != expected->substr(1);
  return actual && *actual == *expected;
}

bool jdkHolds(const Activation::Jdk& condition, const std::optional<Version>& current) {
  // With an unknown JDK version no JDK condition can hold, not even a wide interval.
  if (!current) return false;
  if (const auto* interval = std::get_if<version::VersionInterval>(&condition)) return interval->contains(*current);
  const std::string& text = current->repr();
  const auto& accepted = std::get<std::vector<Version>>(condition);
  return std::any_of(accepted.begin(), accepted.end(), [&](const Version& version) {
    // The added dot keeps the prefix on a component boundary: "1.8" accepts "1.8" and "1.8.0" but
    // not "1.80". An empty list accepts nothing.
    return text == version.repr() || startsWith(text, version.repr() + ".");
  });
}

std::string jdkText(const Activation::Jdk& jdk) {
  if (const auto* interval = std::get_if<version::VersionInterval>(&jdk)) return "Left(" + interval->toString() + ")";
  return "Right(" + platform::textOf(std::get<std::vector<Version>>(jdk)) + ")";
}

// The "Left" and "Right" tags are those of jdkText, so an interval and a version list start from
// different record names.
std::int32_t jdkHash(const std::optional<Activation::Jdk>& jdk) {
  if (!jdk) return platform::javaHashCode("None");
  if (const auto* interval = std::get_if<version::VersionInterval>(&*jdk))
    return RecordHash("Left").add(*interval).result();
  return RecordHash("Right").add(std::get<std::vector<Version>>(*jdk)).result();
}

}  // namespace

// Copies share one cache. That stays correct because the four fields are set here and a copy or
// assignment carries them along with the cache; a method that changed a field in place would need
// a fresh cache.
Activation::Os::Os(std::optional<std::string> arch, std::set<std::string> families, std::optional<std::string> name,
                   std::optional<std::string> version)
    : arch_(std::move(arch)),
      families_(std::move(families)),
      name_(std::move(name)),
      version_(std::move(version)),
      cache_(std::make_shared<Cache>()) {}

const Activation::Os& Activation::Os::empty() {
  static const Os instance(std::nullopt, {}, std::nullopt, std::nullopt);
  return instance;
}

const std::set<std::string>& Activation::Os::standardFamilies() {
  static const std::set<std::string> families = {"windows", "os/2", "netware", "mac", "os/400", "openvms"};
  return families;
}

const std::set<std::string>& Activation::Os::knownFamilies() {
  static const std::set<std::string> families = [] {
    std::set<std::string> all = standardFamilies();
    all.insert({"dos", "tandem", "unix", "win9x", "z/os"});
    return all;
  }();
  return families;
}

Activation::Os Activation::Os::fromProperties(const std::map<std::string, std::string>& properties) {
  const std::optional<std::string> name = lowerCaseOpt(lookUp(properties, "os.name"));
  const std::optional<std::string> pathSeparator = lookUp(properties, "path.separator");
  std::set<std::string> familySet;
  // Both properties are needed to tell the families; with either one missing the set stays empty,
  // and a condition on a known family then fails.
  if (name && pathSeparator) familySet = families(*name, *pathSeparator);
  return Os(lowerCaseOpt(lookUp(properties, "os.arch")), std::move(familySet), name,
            lowerCaseOpt(lookUp(properties, "os.version")));
}

Activation::Os Activation::Os::fromProperties(const platform::Properties& properties) {
  return fromProperties(properties.all());
}

// The tests are case-sensitive against lower-case pieces, so the name must already be lower-cased,
// as fromProperties does. A system can be in several families: "windows 98" with ";" gives
// "windows", "dos" and "win9x".
std::set<std::string> Activation::Os::families(std::string_view name, std::string_view pathSeparator) {
  std::set<std::string> result;
  for (const std::string& family : standardFamilies()) {
    if (contains(name, family)) result.insert(family);
  }
  if (pathSeparator == ";" && !contains(name, "netware")) result.insert("dos");
  if (contains(name, "nonstop_kernel")) result.insert("tandem");
  // Tells "mac os x", which with ":" counts as both "mac" and "unix", from a mac name without the
  // final x, which is "mac" only.
  const bool endsWithX = !name.empty() && name.back() == 'x';
  if (pathSeparator == ":" && !contains(name, "openvms") && (!contains(name, "mac") || endsWithX)) {
    result.insert("unix");
  }
  if (contains(name, "windows") &&
      (contains(name, "95") || contains(name, "98") || contains(name, "me") || contains(name, "ce"))) {
    result.insert("win9x");
  }
  if (contains(name, "z/os") || contains(name, "os/390")) result.insert("z/os");
  return result;
}

const Activation::Os::Normalized& Activation::Os::normalized() const {
  // The method is const and fills the shared cache through its pointer. The once flag lives beside
  // the value, so copies made before the first call still compute it a single time between them.
  platform::callOnce(cache_->once, [this] {
    Normalized& value = cache_->value;
    value.arch = lowerCaseOpt(arch_);
    // Applied after lower-casing, so "X86-64" is caught too; an unset arch compares unequal and
    // stays unset.
    if (value.arch == "x86-64") value.arch = "x86_64";
    for (const std::string& family : families_) value.families.insert(lowerCase(family));
    value.name = lowerCaseOpt(name_);
    value.version = lowerCaseOpt(version_);
  });
  return cache_->value;
}

bool Activation::Os::isEmpty() const { return !arch_ && families_.empty() && !name_ && !version_; }

bool Activation::Os::archMatch(const std::optional<std::string>& currentArch) const {
  // Only this side is normalized here, so the caller passes a normalized arch, as isActive does.
  return !arch_ || (currentArch && *currentArch == *archNormalized());
}

bool Activation::Os::isActive(const Os& current) const {
  if (!archMatch(current.archNormalized())) return false;
  // Every listed family must hold, not just one. For example "linux" is no known family, so it is
  // searched for in the current system's name, and fails when that name is unset.
  for (const std::string& family : familiesNormalized()) {
    // An unknown family is a piece of the OS name, so "!windows" is no negation.
    const bool holds = knownFamilies().contains(family)
                           ? current.familiesNormalized().contains(family)
                           : current.nameNormalized() && contains(*current.nameNormalized(), family);
    if (!holds) return false;
  }
  // An unset current name differs from any set one, so a name condition fails on a system that
  // doesn't tell its name; the version below works alike.
  if (nameNormalized() && nameNormalized() != current.nameNormalized()) return false;
  return !versionNormalized() || versionNormalized() == current.versionNormalized();
}

std::string Activation::Os::toString() const {
  return "Os(" + platform::textOf(arch_) + ", " + platform::textOf(families_) + ", " + platform::textOf(name_) + ", " +
         platform::textOf(version_) + ")";
}

std::int32_t Activation::Os::hash() const {
  return RecordHash("Os").add(arch_).add(families_).add(name_).add(version_).result();
}

bool Activation::Os::operator==(const Os& other) const {
  // The cache is left out, as it only holds values derived from these fields. "Linux" and "linux"
  // are therefore unequal conditions though they match the same systems.
  return arch_ == other.arch_ && families_ == other.families_ && name_ == other.name_ && version_ == other.version_;
}

Activation::Activation(std::vector<PropertyCondition> properties, Os os, std::optional<Jdk> jdk)
    : properties_(std::move(properties)), os_(std::move(os)), jdk_(std::move(jdk)) {}

const Activation& Activation::empty() {
  static const Activation instance({}, Os::empty(), std::nullopt);
  return instance;
}

bool Activation::isEmpty() const { return properties_.empty() && os_.isEmpty() && !jdk_; }

bool Activation::isActive(const std::map<std::string, std::string>& currentProperties, const Os& currentOs,
                          const std::optional<Version>& currentJdkVersion) const {
  // Must come first: with no conditions each check below would pass and the profile would be
  // active everywhere.
  if (isEmpty()) return false;
  for (const PropertyCondition& condition : properties_) {
    if (!propertyHolds(condition, currentProperties)) return false;
  }
  if (!os_.isActive(currentOs)) return false;
  return !jdk_ || jdkHolds(*jdk_, currentJdkVersion);
}

std::string Activation::toString() const {
  return "Activation(" + platform::textOf(properties_) + ", " + os_.toString() + ", " +
         (jdk_ ? "Some(" + jdkText(*jdk_) + ")" : std::string("None")) + ")";
}

std::int32_t Activation::hash() const {
  // The JDK part enters as a finished hash, since jdkHash has to choose by alternative first.
  return RecordHash("Activation").add(properties_).add(os_).field(jdkHash(jdk_)).result();
}

}  // namespace dirizada::core
