/*
 * Builds argument signatures from field descriptors and settles which long name each one answers
 * to.
 */
#include "flagwise/arg_sig.h"

#include "platform/text.h"

namespace flagwise {

ArgSig ArgSig::create(std::string_view name0, const arg& descriptor, DefaultFn defaultFn, ReaderPtr reader) {
  // A one-letter field is a short option of that letter with no long name of its own.
  const std::u16string units = platform::toUtf16(name0);
  // The length counts UTF-16 units. A field "v" gets the short name v unless the descriptor sets
  // another or noDefaultName; either way it has no default long name.
  const bool oneLetter = units.size() == 1;
  ArgSig sig;
  if (descriptor.shortName != 0) {
    sig.shortName = descriptor.shortName;
  } else if (oneLetter && !descriptor.noDefaultName) {
    sig.shortName = units[0];
  }
  sig.doc = descriptor.doc;
  if (!descriptor.noDefaultName && !oneLetter) sig.defaultName = std::string(name0);
  sig.argName = descriptor.name;
  sig.defaultFn = std::move(defaultFn);
  sig.reader = std::move(reader);
  sig.positional = descriptor.positional;
  sig.hidden = descriptor.hidden;
  return sig;
}

std::vector<std::pair<ArgSig, ReaderPtr>> ArgSig::flatten(const ArgSig& sig) { return {{sig, sig.reader}}; }

std::optional<std::string> ArgSig::mappedName(const NameMapper& nameMapper) const {
  if (argName || !defaultName) return std::nullopt;
  return nameMapper(*defaultName);
}

std::optional<std::string> ArgSig::longName(const NameMapper& nameMapper) const {
  if (argName) return argName;
  // When the mapper returns nothing, the field's own name is used unmapped.
  if (std::optional<std::string> mapped = mappedName(nameMapper)) return mapped;
  return defaultName;
}

std::size_t ArgSig::Hash::operator()(const ArgSig& sig) const {
  const std::optional<std::string>& name = sig.unMappedName();
  std::size_t hash = name ? std::hash<std::string>()(*name) : 0;
  // Adding 1 keeps a short name of unit 0 apart from no short name. Parts left out of the hash,
  // such as doc, can only cause collisions, which operator== settles.
  hash = hash * 31 + (sig.shortName ? *sig.shortName + 1u : 0);
  return hash * 31 + std::hash<const void*>()(sig.reader.get());
}

}  // namespace flagwise
