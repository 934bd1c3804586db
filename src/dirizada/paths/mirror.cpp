/*
 * Chooses which mirror files apply and turns their properties into Mirror values. The file
 * overload of parse decodes and reads the table, then leaves the entries to the table overload,
 * wrapping that one's errors so that they name the file. Any bad entry abandons the whole table,
 * so callers never get a partial list.
 */
#include "dirizada/paths/mirror.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/java_properties.h"
#include "platform/text.h"

namespace dirizada::paths {
namespace {

[[noreturn]] void refuse(std::string message, std::exception_ptr cause = nullptr) {
  throw platform::Failure(Mirror::kMirrorPropertiesException, std::move(message), cause);
}

// Removes a single slash only: "a/" becomes "a", but "a//" becomes "a/".
std::string withoutTrailingSlash(std::string text) {
  if (text.ends_with('/')) text.pop_back();
  return text;
}

// ISO 8859-1: every byte is the code point of its value.
std::string latin1ToUtf8(std::string_view bytes) {
  // Bytes from 0x80 up take two bytes in UTF-8 (0xE9 becomes C3 A9), so the reserved size is a
  // lower bound.
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) platform::appendUtf8(text, static_cast<unsigned char>(byte));
  return text;
}

}  // namespace

std::vector<std::filesystem::path> Mirror::defaultConfigFiles(const Value& env, const Value& prop,
                                                              const std::vector<std::filesystem::path>& directories) {
  if (env && !env->empty()) return {*env};
  if (prop && !prop->empty()) return {*prop};
  std::vector<std::filesystem::path> files;
  for (const auto& directory : directories) files.push_back(directory / "mirror.properties");
  return files;
}

std::optional<std::filesystem::path> Mirror::extraConfigFile(const Value& env, const Value& prop) {
  if (env) return std::filesystem::path(*env);
  if (prop) return std::filesystem::path(*prop);
  return std::nullopt;
}

std::vector<Mirror> Mirror::parse(const std::filesystem::path& file) {
  const auto table = platform::parseJavaProperties(latin1ToUtf8(platform::readFile(file)));
  try {
    return parse(table);
  } catch (const platform::Failure& failure) {
    // Only entry errors gain the file's path; other failures leave unchanged. The handler is still
    // active when refuse is called, so current_exception is the entry's error and becomes the
    // cause.
    if (failure.typeName() != kMirrorPropertiesException) throw;
    refuse("Parsing " + file.string(), std::current_exception());
  }
}

std::vector<Mirror> Mirror::parse(const std::vector<std::pair<std::string, std::string>>& table) {
  const auto valueOf = [&](const std::string& key) -> Value {
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == key; });
    return found == table.end() ? Value() : Value(found->second);
  };
  std::vector<Mirror> mirrors;
  for (const auto& [key, to] : table) {
    // The ".to" key is what declares a mirror, so a ".from" or ".type" without one is ignored.
    if (!key.ends_with(".to")) continue;
    const std::string name = key.substr(0, key.size() - 3);
    const Value from = valueOf(name + ".from");
    if (!from) refuse("Property " + name + ".from not found");
    Mirror mirror;
    for (std::string piece : platform::split(*from, ';')) {
      // Empty pieces are dropped before the slash is trimmed: "a/;;b" gives "a" and "b".
      if (!piece.empty()) mirror.from.push_back(withoutTrailingSlash(std::move(piece)));
    }
    mirror.to = withoutTrailingSlash(to);
    mirror.type = valueOf(name + ".type").value_or("tree");
    // The comparison is exact, so "Maven" is refused.
    if (mirror.type != "maven" && mirror.type != "tree") refuse("Invalid value for property " + name + ".type");
    mirrors.push_back(std::move(mirror));
  }
  return mirrors;
}

std::string Mirror::toString() const {
  std::string text = "Mirror(from=List(";
  for (std::size_t i = 0; i < from.size(); ++i) text += (i ? ", " : "") + from[i];
  return text + "), to=" + to + ", type=" + type + ")";
}

}  // namespace dirizada::paths
