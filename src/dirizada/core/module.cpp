/*
 * Builds library identities so that equal ones share one instance, and derives their printed and
 * sorted forms. `apply` is the way in: it validates the texts, builds a candidate and passes it to
 * the cache, which gives the instance to use. The `with` methods and `trim` go through it as well,
 * so a changed module is validated and interned like a new one. Modules stay constant after that,
 * apart from the management key filled in on first use.
 */
#include "dirizada/core/module.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dirizada/containers/intern_map.h"
#include "dirizada/core/validation.h"
#include "platform/hash.h"
#include "platform/text.h"

namespace dirizada::core {
namespace {

containers::InternMap<Module>& instanceCache() {
  // Never destroyed: modules held by other statics may be released after it.
  static auto* cache = new containers::InternMap<Module>();
  return *cache;
}

bool holdsDollar(const std::string& text) { return text.find('$') != std::string::npos; }

// `operator==` compares the same three parts, so equal modules hash alike; a part added to one
// must be added to the other.
std::size_t hashOf(const Organization& organization, const ModuleName& name, const Module::AttributeMap& attributes) {
  std::size_t attributesHash = 0;
  for (const auto& [key, value] : attributes) {
    attributesHash += platform::hashCombine(std::hash<std::string>{}(key), std::hash<std::string>{}(value));
  }
  return platform::hashCombine(
      platform::hashCombine(std::hash<Organization>{}(organization), std::hash<ModuleName>{}(name)), attributesHash);
}

}  // namespace

std::shared_ptr<const Module> Module::apply(Organization organization, ModuleName name, AttributeMap attributes) {
  // The checks run first, so a rejected text never reaches the cache.
  Validation::assertValid(organization.value(), "organization");
  Validation::assertValid(name.value(), "module name");
  return containers::cacheMethod(
      instanceCache(),
      std::make_shared<const Module>(BuildToken{}, std::move(organization), std::move(name), std::move(attributes)));
}

// `hash_` is declared first and so reads the arguments before they are moved into the fields.
// `hasProperties_` is declared after the texts and has to read the fields, as the arguments have
// been moved from by then.
Module::Module(BuildToken, Organization organization, ModuleName name, AttributeMap attributes)
    : hash_(hashOf(organization, name, attributes)),
      organization_(std::move(organization)),
      name_(std::move(name)),
      attributes_(std::move(attributes)),
      hasProperties_(holdsDollar(organization_.value()) || holdsDollar(name_.value()) ||
                     std::any_of(attributes_.begin(), attributes_.end(), [](const auto& entry) {
                       return holdsDollar(entry.first) || holdsDollar(entry.second);
                     })) {}

std::shared_ptr<const Module> Module::withOrganization(Organization organization) const {
  return apply(std::move(organization), name_, attributes_);
}

std::shared_ptr<const Module> Module::withName(ModuleName name) const {
  return apply(organization_, std::move(name), attributes_);
}

std::shared_ptr<const Module> Module::withAttributes(AttributeMap attributes) const {
  return apply(organization_, name_, std::move(attributes));
}

std::string Module::attributesStr() const {
  std::vector<const AttributeMap::value_type*> entries;
  for (const auto& entry : attributes_) entries.push_back(&entry);
  // The map keeps UTF-8 byte order, which differs from UTF-16 order past U+FFFF.
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return platform::compareUtf16(a->first, b->first) < 0; });
  std::string text;
  for (const auto* entry : entries) {
    // Each entry adds at least its equals sign, so the text is empty only before the first one,
    // even when a key is empty.
    if (!text.empty()) text += ';';
    text += entry->first + "=" + entry->second;
  }
  return text;
}

std::string Module::nameWithAttributes() const {
  if (attributes_.empty()) return name_.value();
  return name_.value() + ";" + attributesStr();
}

std::string Module::repr() const { return organization_.value() + ":" + nameWithAttributes(); }

bool Module::listedBefore(const Module& other) const {
  if (const int order = platform::compareUtf16(organization_.value(), other.organization_.value())) return order < 0;
  if (const int order = platform::compareUtf16(name_.value(), other.name_.value())) return order < 0;
  // The names are equal here, so the attributes decide. Equal modules give false both ways, as a
  // sort order requires.
  return platform::compareUtf16(nameWithAttributes(), other.nameWithAttributes()) < 0;
}

std::shared_ptr<const Module> Module::trim() const {
  return apply(Organization(std::string(platform::trim(organization_.value()))),
               ModuleName(std::string(platform::trim(name_.value()))), attributes_);
}

const DependencyManagement::Key& Module::jarManagementKey() const {
  platform::callOnce(jarManagementKeyOnce_,
                     [this] { jarManagementKey_.emplace(organization_, name_, Type::jar, Classifier::empty); });
  // The optional is filled by now and not written again, so the reference holds for as long as the
  // module lives.
  return *jarManagementKey_;
}

bool Module::operator==(const Module& other) const {
  // The address test is a shortcut; the parts are compared as well, since a freshly built
  // candidate can equal a module at another address.
  return this == &other ||
         (organization_ == other.organization_ && name_ == other.name_ && attributes_ == other.attributes_);
}

}  // namespace dirizada::core
