/*
 * Classifies a password reference by its prefix and later fetches the secret it points to. parse
 * turns the text into one of four alternatives held in a variant; get, toString and hashCode each
 * visit that variant with a small function object that has one overload per alternative. A new
 * alternative therefore needs an overload in all three, and a name in the hash table of kinds.
 * Nothing fetched is kept in the option, so a changed file or variable shows up at the next get.
 */
#include "ruvov/cli/config/password_option.h"

#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/record_text.h"
#include "platform/text.h"
#include "quenwick/jsonreader/json_reader_exception.h"
#include "quenwick/jsonreader/read_from.h"
#include "ruvov/cli/config/json_codecs.h"
#include "ruvov/cli/config/secret_safe_reading.h"

namespace ruvov::cli::config {
namespace {

using dirizada::util::Left;
using dirizada::util::Right;

constexpr std::string_view kMalformed = "Malformed password value (expected \"value:password\")";

bool isJavaWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Splits at runs of whitespace; a leading run gives an empty first word,
// trailing empty words are dropped (so blanks alone give no word), and an
// empty text is one empty word.
std::vector<std::string> splitWords(std::string_view text) {
  // Without this early return the loop would store one empty word and the trimming at the end
  // would drop it, leaving an empty list.
  if (text.empty()) return {""};
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    std::size_t end = i;
    while (end < text.size() && !isJavaWhitespace(text[end])) ++end;
    // For " a  b " the words stored are "", "a" and "b": the first scan stops at once on the
    // leading blank.
    words.emplace_back(text.substr(i, end - i));
    if (end == text.size()) break;
    while (end < text.size() && isJavaWhitespace(text[end])) ++end;
    i = end;
    if (i == text.size()) break;
  }
  while (!words.empty() && words.back().empty()) words.pop_back();
  return words;
}

std::string joinWords(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : " ") + words[i];
  return text;
}

Secret runCommand(const std::vector<std::string>& words) {
  platform::ProcessSpec spec;
  spec.command = words;
  platform::CapturedRun run = platform::runAndCapture(spec);
  if (run.exitStatus != 0) {
    throw platform::Failure(platform::kException, "Error running command " + joinWords(words) +
                                                      " (exit code: " + std::to_string(run.exitStatus) + ")");
  }
  // The output is decoded as a whole and nothing is trimmed here, so a final newline in it becomes
  // part of the secret.
  return Secret(platform::decodeUtf8Replacing(run.output));
}

}  // namespace

dirizada::util::Either<std::string, PasswordOption> PasswordOption::parse(std::string_view text) {
  // Gives the text after the prefix, or nothing when the prefix differs. An empty remainder still
  // counts as a match, so "value:" is an empty secret, and later colons are kept: "value:a:b"
  // holds "a:b".
  auto rest = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (!text.starts_with(prefix)) return std::nullopt;
    return text.substr(prefix.size());
  };
  if (auto value = rest("value:")) return Right(PasswordOption(Value{Secret(std::string(*value))}));
  if (auto path = rest("file:")) return Right(PasswordOption(File{platform::FsPath::parse(*path)}));
  if (auto name = rest("env:")) return Right(PasswordOption(Env{std::string(*name)}));
  // This has to come before the plain "command:" case, which would also match and would split the
  // JSON array at its blanks.
  if (text.starts_with("command:[")) {
    try {
      // "command:" is 8 characters long, so the JSON text starts at the bracket:
      // command:["pass","show"] becomes the words pass and show.
      return Right(PasswordOption(
          Command{quenwick::jsonreader::readFromString(text.substr(8), commandCodec(), secretSafeReading())}));
    } catch (const quenwick::jsonreader::JsonReaderException& error) {
      return Left("Error decoding password command: " + error.message().value_or(""));
    }
  }
  if (auto command = rest("command:")) return Right(PasswordOption(Command{splitWords(*command)}));
  return Left(std::string(kMalformed));
}

const quenwick::jsonreader::JsonValueCodec<std::vector<std::string>>& PasswordOption::commandCodec() {
  return stringListJsonCodec();
}

Secret PasswordOption::get() const {
  struct Obtain {
    Secret operator()(const Value& option) const { return option.secret; }
    Secret operator()(const File& option) const {
      return Secret(platform::decodeUtf8Replacing(platform::readFile(option.path.text())));
    }
    Secret operator()(const Env& option) const {
      std::optional<std::string> value = platform::getEnv(option.name);
      if (!value)
        throw platform::Failure(platform::kException, "Error: environment variable " + option.name + " not set");
      return Secret(*value);
    }
    Secret operator()(const Command& option) const { return runCommand(option.words); }
  };
  return std::visit(Obtain{}, kind_);
}

std::string PasswordOption::toString() const {
  struct Describe {
    std::string operator()(const Value& option) const { return "Value(" + option.secret.toString() + ")"; }
    std::string operator()(const File& option) const { return "File(" + option.path.text() + ")"; }
    std::string operator()(const Env& option) const { return "Env(" + option.name + ")"; }
    std::string operator()(const Command& option) const { return "Command(" + platform::textOf(option.words) + ")"; }
  };
  return std::visit(Describe{}, kind_);
}

// Combines the hash of the alternative's name with that of its field. Secret hashes to 0, so all
// Value options share one hash and only equality tells them apart.
std::int32_t PasswordOption::hashCode() const {
  struct FieldHash {
    std::int32_t operator()(const Value& option) const { return option.secret.hashCode(); }
    std::int32_t operator()(const File& option) const { return platform::javaHashCode(option.path.text()); }
    std::int32_t operator()(const Env& option) const { return platform::javaHashCode(option.name); }
    std::int32_t operator()(const Command& option) const {
      // Starts at 1 and multiplies by 31 for each word, as java.util.List does, so an empty list
      // gives 1. The arithmetic is unsigned because it may overflow, which is undefined for signed
      // integers.
      std::uint32_t hash = 1;
      for (const std::string& word : option.words)
        hash = 31 * hash + static_cast<std::uint32_t>(platform::javaHashCode(word));
      return static_cast<std::int32_t>(hash);
    }
  };
  // Indexed by the variant's index(), so the names must stay in the order of the alternatives in
  // Kind.
  static constexpr std::string_view kKindNames[] = {"Value", "File", "Env", "Command"};
  std::uint32_t hash = static_cast<std::uint32_t>(platform::javaHashCode(kKindNames[kind_.index()]));
  hash = 31 * hash + static_cast<std::uint32_t>(std::visit(FieldHash{}, kind_));
  return static_cast<std::int32_t>(hash);
}

}  // namespace ruvov::cli::config
