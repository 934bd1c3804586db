#pragma once
// Value readers: what kind of argument a field is (flag, value option,
// catch-all for leftover tokens), how its value is named in help texts, and
// how the tokens grouped for it become a typed value. Readers hold no state
// and may be shared between threads and parses. Grouping and rendering see
// readers untyped and tell the kinds apart by `kind()`; the record schema
// holds each reader with its value type, so a field is read as its member's
// type.

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flagwise/flag.h"
#include "flagwise/outcome.h"
#include "platform/failure.h"

namespace flagwise {

using Tokens = std::vector<std::string>;

/// What kind of argument a reader reads: a presence flag, a value option, or
/// the catch-all for the tokens no other argument took.
enum class ReaderKind { kFlag, kSimple, kLeftover };

class TokensReader {
 public:
  class Flag;
  class ShortNamed;
  class Simple;
  class Leftover;

  virtual ~TokensReader() = default;
  ReaderKind kind() const { return kind_; }
  /// Yields its value without any token; such arguments are never rendered.
  virtual bool isConstant() const { return false; }
  /// Takes the tokens no other argument took.
  bool isLeftover() const { return kind_ == ReaderKind::kLeftover; }
  /// This reader as a simple one; null for the other kinds.
  const Simple* simple() const;
  /// This reader as a simple or leftover one, which name their values; null for a flag.
  const ShortNamed* shortNamed() const;

  /// Runs `compute`; anything it raises becomes a failure whose text is the
  /// raised failure's description ("type: message"). Nothing is rethrown.
  template <typename T, typename Compute>
  static Outcome<T> tryEither(Compute&& compute) {
    try {
      return Outcome<T>::success(compute());
    } catch (...) {
      return Outcome<T>::failure(platform::describe(std::current_exception()));
    }
  }

 protected:
  explicit TokensReader(ReaderKind kind) : kind_(kind) {}

 private:
  ReaderKind kind_;
};

using ReaderPtr = std::shared_ptr<const TokensReader>;

/// A presence flag; it takes no value token.
class TokensReader::Flag : public TokensReader {
 protected:
  Flag() : TokensReader(ReaderKind::kFlag) {}
};

class TokensReader::ShortNamed : public TokensReader {
 public:
  /// The type name shown between "<" and ">" in help and error texts.
  virtual std::string shortName() const = 0;

 protected:
  using TokensReader::TokensReader;
};

/// The reader of one named or positional argument.
class TokensReader::Simple : public ShortNamed {
 public:
  /// An absent argument is read with no tokens instead of being missing.
  virtual bool allowEmpty() const { return false; }
  /// The argument may be given many times even when repeats are forbidden.
  virtual bool alwaysRepeatable() const { return false; }

 protected:
  Simple() : ShortNamed(ReaderKind::kSimple) {}
};

/// The reader of the tokens that no other argument took.
class TokensReader::Leftover : public ShortNamed {
 protected:
  Leftover() : ShortNamed(ReaderKind::kLeftover) {}
};

// The kind fixes the class, so these downcasts cannot go wrong.
inline const TokensReader::Simple* TokensReader::simple() const {
  return kind_ == ReaderKind::kSimple ? static_cast<const Simple*>(this) : nullptr;
}
inline const TokensReader::ShortNamed* TokensReader::shortNamed() const {
  return kind_ == ReaderKind::kFlag ? nullptr : static_cast<const ShortNamed*>(this);
}

/// A simple reader whose values are of type T.
template <typename T>
class SimpleOf : public TokensReader::Simple {
 public:
  using Value = T;
  /// Reads the tokens grouped for the argument, in command-line order.
  virtual Outcome<T> read(const Tokens& tokens) const = 0;
};

template <typename T>
using SimplePtr = std::shared_ptr<const SimpleOf<T>>;

/// `element` reading the one-token list holding `token`.
template <typename T>
Outcome<T> readOne(const SimpleOf<T>& element, const std::string& token) {
  return element.read(Tokens{token});
}

class StringRead final : public SimpleOf<std::string> {
 public:
  static const std::shared_ptr<const StringRead>& instance();
  std::string shortName() const override { return "str"; }
  /// The last token; never fails.
  Outcome<std::string> read(const Tokens& tokens) const override;
};

class IntRead final : public SimpleOf<int> {
 public:
  static const std::shared_ptr<const IntRead>& instance();
  std::string shortName() const override { return "int"; }
  /// The last token as a signed 32-bit decimal integer.
  Outcome<int> read(const Tokens& tokens) const override;
};

class BooleanRead final : public SimpleOf<bool> {
 public:
  static const std::shared_ptr<const BooleanRead>& instance();
  std::string shortName() const override { return "bool"; }
  /// The last token as "true" or "false", ignoring letter case.
  Outcome<bool> read(const Tokens& tokens) const override;
};

class FlagRead final : public TokensReader::Flag {
 public:
  static const std::shared_ptr<const FlagRead>& instance();
};

/// An optional value: absent without tokens, else the last token read.
template <typename T>
class OptionRead final : public SimpleOf<std::optional<T>> {
 public:
  explicit OptionRead(SimplePtr<T> element) : element_(std::move(element)) {}
  std::string shortName() const override { return element_->shortName(); }
  bool allowEmpty() const override { return true; }
  Outcome<std::optional<T>> read(const Tokens& tokens) const override {
    if (tokens.empty()) return Outcome<std::optional<T>>::success(std::nullopt);
    return readOne(*element_, tokens.back()).template map<std::optional<T>>([](T v) {
      return std::optional<T>(std::move(v));
    });
  }

 private:
  SimplePtr<T> element_;
};

/// Every token read alone, in order; the first failure ends the reading.
template <typename T>
class SeqRead final : public SimpleOf<std::vector<T>> {
 public:
  explicit SeqRead(SimplePtr<T> element) : element_(std::move(element)) {}
  std::string shortName() const override { return element_->shortName(); }
  bool allowEmpty() const override { return true; }
  bool alwaysRepeatable() const override { return true; }
  Outcome<std::vector<T>> read(const Tokens& tokens) const override {
    std::vector<T> values;
    for (const std::string& token : tokens) {
      Outcome<T> one = readOne(*element_, token);
      if (!one.isSuccess()) return Outcome<std::vector<T>>::failure(one.error());
      values.push_back(std::move(one).takeValue());
    }
    return Outcome<std::vector<T>>::success(std::move(values));
  }

 private:
  SimplePtr<T> element_;
};

inline constexpr const char* kNotKeyValue = "parameter must be in k=v format";

/// "k=v" tokens split at their first "="; a later equal key replaces the value.
template <typename K, typename V>
class MapRead final : public SimpleOf<std::map<K, V>> {
 public:
  MapRead(SimplePtr<K> key, SimplePtr<V> value) : key_(std::move(key)), value_(std::move(value)) {}
  std::string shortName() const override { return "k=v"; }
  bool allowEmpty() const override { return true; }
  bool alwaysRepeatable() const override { return true; }
  Outcome<std::map<K, V>> read(const Tokens& tokens) const override {
    using Result = Outcome<std::map<K, V>>;
    std::map<K, V> entries;
    for (const std::string& token : tokens) {
      const std::size_t eq = token.find('=');
      if (eq == std::string::npos) return Result::failure(kNotKeyValue);
      Outcome<K> key = readOne(*key_, token.substr(0, eq));
      if (!key.isSuccess()) return Result::failure(key.error());
      Outcome<V> value = readOne(*value_, token.substr(eq + 1));
      if (!value.isSuccess()) return Result::failure(value.error());
      entries.insert_or_assign(std::move(key).takeValue(), std::move(value).takeValue());
    }
    return Result::success(std::move(entries));
  }

 private:
  SimplePtr<K> key_;
  SimplePtr<V> value_;
};

/// Every leftover token read alone; unlike SeqRead all are read, and the
/// first failure is the result.
template <typename T>
class LeftoverRead final : public TokensReader::Leftover {
 public:
  explicit LeftoverRead(SimplePtr<T> element) : element_(std::move(element)) {}
  std::string shortName() const override { return element_->shortName(); }
  Outcome<flagwise::Leftover<T>> read(const Tokens& tokens) const {
    std::optional<std::string> firstError;
    flagwise::Leftover<T> values;
    for (const std::string& token : tokens) {
      Outcome<T> one = readOne(*element_, token);
      if (one.isSuccess()) {
        values.value.push_back(std::move(one).takeValue());
      } else if (!firstError) {
        firstError = one.error();
      }
    }
    if (firstError) return Outcome<flagwise::Leftover<T>>::failure(*firstError);
    return Outcome<flagwise::Leftover<T>>::success(std::move(values));
  }

 private:
  SimplePtr<T> element_;
};

}  // namespace flagwise
