#include "flagwise/arg_sig.h"

#include "platform/text.h"

namespace flagwise {

ArgSig ArgSig::create(std::string_view name0, const arg& descriptor, DefaultFn defaultFn, ReaderPtr reader) {
  // A one-letter field is a short option of that letter with no long name of its own.
  const std::u16string units = platform::toUtf16(name0);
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

std::optional<std::string> ArgSig::unMappedName() const { return argName ? argName : defaultName; }

std::optional<std::string> ArgSig::mappedName(const NameMapper& nameMapper) const {
  if (argName || !defaultName) return std::nullopt;
  return nameMapper(*defaultName);
}

std::optional<std::string> ArgSig::longName(const NameMapper& nameMapper) const {
  if (argName) return argName;
  if (std::optional<std::string> mapped = mappedName(nameMapper)) return mapped;
  return defaultName;
}

std::size_t ArgSig::Hash::operator()(const ArgSig& sig) const {
  std::size_t hash = 17;
  const auto mix = [&hash](std::size_t part) { hash = hash * 31 + part; };
  const std::optional<std::string> name = sig.unMappedName();
  mix(name ? std::hash<std::string>()(*name) : 0);
  mix(sig.shortName ? *sig.shortName + 1u : 0);
  mix(sig.doc ? std::hash<std::string>()(*sig.doc) : 0);
  mix(std::hash<const void*>()(sig.defaultFn.get()));
  mix(std::hash<const void*>()(sig.reader.get()));
  mix(sig.positional ? 1 : 2);
  mix(sig.hidden ? 1 : 2);
  return hash;
}

}  // namespace flagwise
