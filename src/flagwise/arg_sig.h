#pragma once
// Argument signatures: one per field of an options record, with its names,
// short character, help text, default and value reader.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "flagwise/tokens_reader.h"

namespace flagwise {

/// Turns a declared field name into an option name, or nothing.
using NameMapper = std::function<std::optional<std::string>(std::string_view)>;

/// A field's default. Signatures hold it untyped, to compare it by identity
/// and to know whether there is one; the record schema computes it as the
/// DefaultOf its field's type.
class FieldDefault {
 public:
  virtual ~FieldDefault() = default;
};

template <typename T>
class DefaultOf final : public FieldDefault {
 public:
  explicit DefaultOf(std::function<T()> compute) : compute_(std::move(compute)) {}
  /// The default value; may raise.
  T operator()() const { return compute_(); }

 private:
  std::function<T()> compute_;
};

using DefaultFn = std::shared_ptr<const FieldDefault>;

/// The per-field descriptor a signature is made from.
struct arg {
  std::optional<std::string> name = std::nullopt;  ///< explicit long name, used verbatim, never mapped
  char16_t shortName = 0;                          ///< explicit short character; 0 is none
  std::optional<std::string> doc = std::nullopt;
  bool noDefaultName = false;  ///< the field's own name is no long name
  bool positional = false;
  bool hidden = false;  ///< parsed, but left out of help texts
};

class ArgSig {
 public:
  /// A signature for the field `name0` (see the rules on one-letter fields).
  static ArgSig create(std::string_view name0, const arg& descriptor, DefaultFn defaultFn, ReaderPtr reader);
  /// The (signature, terminal reader) pairs of one signature: itself and its reader.
  static std::vector<std::pair<ArgSig, ReaderPtr>> flatten(const ArgSig& sig);

  std::optional<std::string> defaultName;  ///< the field's own name, when it is a long name
  std::optional<std::string> argName;      ///< the descriptor's explicit name
  std::optional<char16_t> shortName;
  std::optional<std::string> doc;
  DefaultFn defaultFn;
  ReaderPtr reader;
  bool positional = false;
  bool hidden = false;

  /// argName, else defaultName.
  const std::optional<std::string>& unMappedName() const { return argName ? argName : defaultName; }
  /// None when argName is given; else nameMapper of defaultName.
  std::optional<std::string> mappedName(const NameMapper& nameMapper) const;
  /// argName, else mappedName, else defaultName.
  std::optional<std::string> longName(const NameMapper& nameMapper) const;

  /// The seven parts that equality and hashing use; functions and readers by identity.
  using Parts = std::tuple<const std::optional<std::string>&, const std::optional<char16_t>&,
                           const std::optional<std::string>&, const void*, const void*, bool, bool>;
  Parts unapply() const {
    return Parts(unMappedName(), shortName, doc, defaultFn.get(), reader.get(), positional, hidden);
  }
  bool operator==(const ArgSig& other) const { return unapply() == other.unapply(); }

  /// Hashes the name, short name and reader, which equal signatures share.
  struct Hash {
    std::size_t operator()(const ArgSig& sig) const;
  };
};

using FlatArgSigs = std::vector<std::pair<ArgSig, ReaderPtr>>;

}  // namespace flagwise
