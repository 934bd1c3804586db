#pragma once
// A reference to a secret, as the configuration file writes it: the secret
// inline ("value:"), a file holding it ("file:"), an environment variable
// ("env:") or a command that prints it ("command:"). Parsing only classifies
// the text; the file, variable or command is consulted on each get().

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dirizada/util/either.h"
#include "platform/fs_path.h"
#include "quenwick/jsonreader/json_value_codec.h"
#include "ruvov/cli/config/secret.h"

namespace ruvov::cli::config {

class PasswordOption {
 public:
  struct Value {
    Secret secret;
    bool operator==(const Value&) const = default;
  };
  struct File {
    platform::FsPath path;
    bool operator==(const File&) const = default;
  };
  struct Env {
    std::string name;
    bool operator==(const Env&) const = default;
  };
  struct Command {
    std::vector<std::string> words;
    bool operator==(const Command&) const = default;
  };
  using Kind = std::variant<Value, File, Env, Command>;

  explicit PasswordOption(Kind kind) : kind_(std::move(kind)) {}

  /// The option of a reference text, or the message why it is none. A "file:"
  /// path holding NUL raises the platform's invalid-path failure.
  static dirizada::util::Either<std::string, PasswordOption> parse(std::string_view text);
  /// The codec of a command's JSON word array ("command:[...]").
  static const quenwick::jsonreader::JsonValueCodec<std::vector<std::string>>& commandCodec();

  /// Obtains the secret anew: reads the file or variable, or runs the command
  /// (argument vector, no shell; stdin and stderr inherited). Raises on failure.
  Secret get() const;

  const Kind& kind() const { return kind_; }
  /// "Value(****)", "File(path)", "Env(NAME)" or "Command(List(w1, w2))".
  std::string toString() const;
  std::int32_t hashCode() const;
  bool operator==(const PasswordOption&) const = default;

 private:
  Kind kind_;
};

}  // namespace ruvov::cli::config
