/*
 * Builds the four-part publication records and interns them. Each candidate computes its hash and
 * "$" flag while it is constructed, then passes through one process-wide cache. The with-methods
 * go back through the same path, so a changed copy is an interned instance as well.
 */
#include "dirizada/core/publication.h"

#include <utility>

#include "dirizada/containers/intern_map.h"
#include "platform/hash.h"

namespace dirizada::core {
namespace {

containers::InternMap<Publication>& instanceCache() {
  // Never destroyed: publications held by other statics may be released after it.
  static auto* cache = new containers::InternMap<Publication>();
  return *cache;
}

}  // namespace

// The candidate is built in full before the cache is consulted, so its hash and fields are ready
// for the lookup. Callers must use the returned instance, which may be an earlier equal one.
std::shared_ptr<const Publication> Publication::apply(std::string name, Type type, Extension ext,
                                                      Classifier classifier) {
  return containers::cacheMethod(instanceCache(),
                                 std::make_shared<const Publication>(BuildToken{}, std::move(name), std::move(type),
                                                                     std::move(ext), std::move(classifier)));
}

// The static is initialised by the first call, once even if threads race for it.
const std::shared_ptr<const Publication>& Publication::empty() {
  // Held for the whole run, so the empty publication is always the same instance.
  static const std::shared_ptr<const Publication> empty = apply("", Type(""), Extension(""), Classifier(""));
  return empty;
}

// The hash and the flag read the members, because the parameters have already been moved from.
// Members initialise in declaration order, so both must stay declared after the four texts. A type
// of "${t}" sets the flag; a "$" in the name or extension does not.
Publication::Publication(BuildToken, std::string name, Type type, Extension ext, Classifier classifier)
    : name_(std::move(name)),
      type_(std::move(type)),
      ext_(std::move(ext)),
      classifier_(std::move(classifier)),
      hash_(platform::hashCombine(
          platform::hashCombine(platform::hashCombine(std::hash<std::string>{}(name_), std::hash<Type>{}(type_)),
                                std::hash<Extension>{}(ext_)),
          std::hash<Classifier>{}(classifier_))),
      attributesHaveProperties_(type_.value().find('$') != std::string::npos ||
                                classifier_.value().find('$') != std::string::npos) {}

std::shared_ptr<const Publication> Publication::withType(Type type) const {
  return apply(name_, std::move(type), ext_, classifier_);
}

std::shared_ptr<const Publication> Publication::withExt(Extension ext) const {
  return apply(name_, type_, std::move(ext), classifier_);
}

std::shared_ptr<const Publication> Publication::withClassifier(Classifier classifier) const {
  return apply(name_, type_, ext_, std::move(classifier));
}

std::string Publication::toString() const {
  return "Publication(" + name_ + ", " + type_.toString() + ", " + ext_.toString() + ", " + classifier_.toString() +
         ")";
}

// The address test settles the common case of one shared instance; the field comparison covers
// equal publications held as separate instances.
bool Publication::operator==(const Publication& other) const {
  return this == &other ||
         (name_ == other.name_ && type_ == other.type_ && ext_ == other.ext_ && classifier_ == other.classifier_);
}

}  // namespace dirizada::core
