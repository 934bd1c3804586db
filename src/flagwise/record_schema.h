#pragma once
// Declaring an options record for the parser: one `field` call per record
// member, in field order, naming the member, its descriptor and, where the
// member's type and initialiser do not say it, its default and reader. A
// reader must yield the member's type, or the declaration does not compile.
//
//   struct Options { flagwise::Flag verbose; std::optional<int> jobs; };
//   flagwise::RecordSchema<Options> schema;
//   schema.field("verbose", &Options::verbose, {.shortName = 'v', .doc = "Print more."})
//         .field("jobs", &Options::jobs, {.doc = "Parallel jobs."});
//   flagwise::ParserForClass<Options> parser = schema.parser("apply");

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "flagwise/arg_sig.h"
#include "flagwise/flag.h"
#include "flagwise/invoker.h"
#include "flagwise/main_data.h"
#include "flagwise/parser_for_class.h"
#include "flagwise/tokens_reader.h"

namespace flagwise {

/// The reader a member of type T is read with: `Ptr` is the readers that
/// yield a T, and `make()`, where the library has one, the default reader.
template <typename T>
struct ReaderFor {
  using Ptr = SimplePtr<T>;
};

template <>
struct ReaderFor<Flag> {
  using Ptr = std::shared_ptr<const FlagRead>;
  static Ptr make() { return FlagRead::instance(); }
};
template <>
struct ReaderFor<bool> {
  using Ptr = SimplePtr<bool>;
  static Ptr make() { return BooleanRead::instance(); }
};
template <>
struct ReaderFor<int> {
  using Ptr = SimplePtr<int>;
  static Ptr make() { return IntRead::instance(); }
};
template <>
struct ReaderFor<std::string> {
  using Ptr = SimplePtr<std::string>;
  static Ptr make() { return StringRead::instance(); }
};
template <typename T>
struct ReaderFor<std::optional<T>> {
  using Ptr = SimplePtr<std::optional<T>>;
  static Ptr make() { return std::make_shared<const OptionRead<T>>(ReaderFor<T>::make()); }
};
template <typename T>
struct ReaderFor<std::vector<T>> {
  using Ptr = SimplePtr<std::vector<T>>;
  static Ptr make() { return std::make_shared<const SeqRead<T>>(ReaderFor<T>::make()); }
};
template <typename K, typename V>
struct ReaderFor<std::map<K, V>> {
  using Ptr = SimplePtr<std::map<K, V>>;
  static Ptr make() { return std::make_shared<const MapRead<K, V>>(ReaderFor<K>::make(), ReaderFor<V>::make()); }
};
template <typename T>
struct ReaderFor<Leftover<T>> {
  using Ptr = std::shared_ptr<const LeftoverRead<T>>;
  static Ptr make() { return std::make_shared<const LeftoverRead<T>>(ReaderFor<T>::make()); }
};

/// Record must be default-constructible; its member initialisers are the defaults.
template <typename Record>
class RecordSchema {
 public:
  /// A field's default, computed when the option is absent.
  template <typename T>
  using Default = std::function<T()>;

  /// Declares the next field, read with ReaderFor<T>. Without `fallback`
  /// the default is the member's initialiser.
  template <typename T>
  RecordSchema& field(std::string_view name, T Record::*member, const arg& descriptor,
                      std::type_identity_t<Default<T>> fallback = {}) {
    return field(name, member, descriptor, std::move(fallback), ReaderFor<T>::make());
  }

  /// Declares the next field with its own reader, which yields Ts.
  template <typename T>
  RecordSchema& field(std::string_view name, T Record::*member, const arg& descriptor,
                      std::type_identity_t<Default<T>> fallback, typename ReaderFor<T>::Ptr reader) {
    if (!fallback) fallback = [member, prototype = prototype_] { return (*prototype).*member; };
    auto defaultFn = std::make_shared<const DefaultOf<T>>(std::move(fallback));
    ArgSig sig = ArgSig::create(name, descriptor, defaultFn, reader);
    sigs_.push_back(sig);
    fields_.push_back([sig = std::move(sig), member, reader = std::move(reader), defaultFn = std::move(defaultFn)](
                          Record& record, const TokenGrouping& grouping, std::vector<ParamError>& errors) {
      Invoker::readInto(record, member, sig, *reader, *defaultFn, grouping, errors);
    });
    return *this;
  }

  /// The parser over the declared fields, for a target named `defaultName`.
  ParserForClass<Record> parser(std::string defaultName) const {
    return ParserForClass<Record>(MainData(std::nullopt, std::move(defaultName), sigs_, std::nullopt), fields_);
  }

 private:
  // One default-built record whose members serve as the defaults.
  std::shared_ptr<const Record> prototype_ = std::make_shared<const Record>();
  std::vector<ArgSig> sigs_;
  std::vector<RecordField<Record>> fields_;
};

}  // namespace flagwise
