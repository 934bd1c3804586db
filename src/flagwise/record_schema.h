#pragma once
// Declaring an options record for the parser: one `field` call per record
// member, in field order, naming the member, its descriptor and, where the
// member's type and initialiser do not say it, its default and reader.
//
//   struct Options { flagwise::Flag verbose; std::optional<int> jobs; };
//   flagwise::RecordSchema<Options> schema;
//   schema.field("verbose", &Options::verbose, {.shortName = 'v', .doc = "Print more."})
//         .field("jobs", &Options::jobs, {.doc = "Parallel jobs."});
//   flagwise::MainData main = schema.mainData("apply");

#include <any>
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
#include "flagwise/main_data.h"
#include "flagwise/tokens_reader.h"

namespace flagwise {

/// The reader a member type is read with by default.
template <typename T>
struct ReaderFor;

template <>
struct ReaderFor<Flag> {
  static ReaderPtr make() { return FlagRead::instance(); }
};
template <>
struct ReaderFor<bool> {
  static SimplePtr<bool> make() { return BooleanRead::instance(); }
};
template <>
struct ReaderFor<int> {
  static SimplePtr<int> make() { return IntRead::instance(); }
};
template <>
struct ReaderFor<std::string> {
  static SimplePtr<std::string> make() { return StringRead::instance(); }
};
template <typename T>
struct ReaderFor<std::optional<T>> {
  static SimplePtr<std::optional<T>> make() { return std::make_shared<const OptionRead<T>>(ReaderFor<T>::make()); }
};
template <typename T>
struct ReaderFor<std::vector<T>> {
  static SimplePtr<std::vector<T>> make() { return std::make_shared<const SeqRead<T>>(ReaderFor<T>::make()); }
};
template <typename K, typename V>
struct ReaderFor<std::map<K, V>> {
  static SimplePtr<std::map<K, V>> make() {
    return std::make_shared<const MapRead<K, V>>(ReaderFor<K>::make(), ReaderFor<V>::make());
  }
};
template <typename T>
struct ReaderFor<Leftover<T>> {
  static ReaderPtr make() { return std::make_shared<const LeftoverRead<T>>(ReaderFor<T>::make()); }
};

/// Record must be default-constructible; its member initialisers are the defaults.
template <typename Record>
class RecordSchema {
 public:
  /// A field's default, computed from the companion when the option is absent.
  template <typename T>
  using Default = std::function<T(const std::any& base)>;

  /// Declares the next field, read with ReaderFor<T>. Without `fallback`
  /// the default is the member's initialiser.
  template <typename T>
  RecordSchema& field(std::string_view name, T Record::*member, const arg& descriptor,
                      std::type_identity_t<Default<T>> fallback = {}) {
    return field(name, member, descriptor, std::move(fallback), ReaderFor<T>::make());
  }

  /// Declares the next field with its own reader, whose values must be Ts.
  template <typename T>
  RecordSchema& field(std::string_view name, T Record::*member, const arg& descriptor,
                      std::type_identity_t<Default<T>> fallback, ReaderPtr reader) {
    DefaultFn defaultFn = std::make_shared<const std::function<std::any(const std::any&)>>(
        [member, fallback = std::move(fallback), prototype = prototype_](const std::any& base) -> std::any {
          if (fallback) return fallback(base);
          return (*prototype).*member;
        });
    sigs_.push_back(ArgSig::create(name, descriptor, std::move(defaultFn), std::move(reader)));
    // A value of another type than the member's raises std::bad_any_cast,
    // which the invoker reports as a failed construction.
    setters_.push_back(
        [member](Record& record, std::any value) { record.*member = std::any_cast<T>(std::move(value)); });
    return *this;
  }

  /// The parse target: the declared signatures and a construction function
  /// that fills a default-built record field by field.
  MainData mainData(std::string defaultName) const {
    auto invokeRaw = std::make_shared<const std::function<std::any(const std::any&, std::vector<std::any>)>>(
        [setters = setters_](const std::any&, std::vector<std::any> values) -> std::any {
          Record record;
          for (std::size_t i = 0; i < setters.size(); ++i) setters[i](record, std::move(values.at(i)));
          return record;
        });
    return MainData(std::nullopt, std::move(defaultName), sigs_, std::nullopt, std::move(invokeRaw));
  }

 private:
  // One default-built record whose members serve as the defaults.
  std::shared_ptr<const Record> prototype_ = std::make_shared<const Record>();
  std::vector<ArgSig> sigs_;
  std::vector<std::function<void(Record&, std::any)>> setters_;
};

}  // namespace flagwise
