#pragma once
// Value readers: what kind of argument a field is (flag, value option,
// catch-all for leftover tokens), how its value is named in help texts, and
// how the tokens grouped for it become a typed value. Readers hold no state
// and may be shared between threads and parses; callers tell the kinds apart
// by their type.

#include <any>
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

class TokensReader {
 public:
  class Terminal;
  class Flag;
  class ShortNamed;
  class Simple;
  class Leftover;

  virtual ~TokensReader() = default;
  /// Yields its value without any token; such arguments are never rendered.
  virtual bool isConstant() const { return false; }
  /// Takes the tokens no other argument took.
  virtual bool isLeftover() const { return false; }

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
};

using ReaderPtr = std::shared_ptr<const TokensReader>;

/// Readers that turn tokens into a value themselves.
class TokensReader::Terminal : public TokensReader {};

/// A presence flag; it takes no value token.
class TokensReader::Flag : public Terminal {};

class TokensReader::ShortNamed : public Terminal {
 public:
  /// The type name shown between "<" and ">" in help and error texts.
  virtual std::string shortName() const = 0;
};

/// The reader of one named or positional argument.
class TokensReader::Simple : public ShortNamed {
 public:
  /// An absent argument is read with no tokens instead of being missing.
  virtual bool allowEmpty() const { return false; }
  /// The argument may be given many times even when repeats are forbidden.
  virtual bool alwaysRepeatable() const { return false; }
  /// Reads the tokens grouped for the argument, in command-line order.
  virtual Outcome<std::any> read(const Tokens& tokens) const = 0;
};

/// The reader of the tokens that no other argument took.
class TokensReader::Leftover : public ShortNamed {
 public:
  bool isLeftover() const override { return true; }
  virtual Outcome<std::any> read(const Tokens& tokens) const = 0;
};

/// A simple reader whose values are of type T.
template <typename T>
class SimpleOf : public TokensReader::Simple {
 public:
  using Value = T;
  virtual Outcome<T> readValue(const Tokens& tokens) const = 0;
  Outcome<std::any> read(const Tokens& tokens) const final {
    return readValue(tokens).template map<std::any>([](T value) { return std::any(std::move(value)); });
  }
};

template <typename T>
using SimplePtr = std::shared_ptr<const SimpleOf<T>>;

/// `element` reading the one-token list holding `token`.
template <typename T>
Outcome<T> readOne(const SimpleOf<T>& element, const std::string& token) {
  return element.readValue(Tokens{token});
}

class StringRead final : public SimpleOf<std::string> {
 public:
  static const std::shared_ptr<const StringRead>& instance();
  std::string shortName() const override { return "str"; }
  /// The last token; never fails.
  Outcome<std::string> readValue(const Tokens& tokens) const override;
};

class IntRead final : public SimpleOf<int> {
 public:
  static const std::shared_ptr<const IntRead>& instance();
  std::string shortName() const override { return "int"; }
  /// The last token as a signed 32-bit decimal integer.
  Outcome<int> readValue(const Tokens& tokens) const override;
};

class BooleanRead final : public SimpleOf<bool> {
 public:
  static const std::shared_ptr<const BooleanRead>& instance();
  std::string shortName() const override { return "bool"; }
  /// The last token as "true" or "false", ignoring letter case.
  Outcome<bool> readValue(const Tokens& tokens) const override;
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
  Outcome<std::optional<T>> readValue(const Tokens& tokens) const override {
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
  Outcome<std::vector<T>> readValue(const Tokens& tokens) const override {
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
  Outcome<std::map<K, V>> readValue(const Tokens& tokens) const override {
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
  Outcome<std::any> read(const Tokens& tokens) const override {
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
    if (firstError) return Outcome<std::any>::failure(*firstError);
    return Outcome<std::any>::success(std::move(values));
  }

 private:
  SimplePtr<T> element_;
};

}  // namespace flagwise
