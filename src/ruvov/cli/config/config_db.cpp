/*
 * Turns the bytes of a JSON configuration file into a flat map from dotted name to raw value
 * bytes. ConfigDb::open loads the file and passes it to apply, which reads the top-level object
 * into raw members and lets flatten try each one as an object in turn. Every level is read after
 * the enclosing read has returned its own copies, so the thread's single reader is not entered
 * twice. Reader errors at the top level and the name limit end as a ConfigDbFormatError, while
 * those inside a member just make it a leaf.
 */
#include "ruvov/cli/config/config_db.h"

#include "platform/fs.h"
#include "platform/text.h"
#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/json_reader_exception.h"
#include "quenwick/jsonreader/map_object.h"
#include "quenwick/jsonreader/read_from.h"
#include "ruvov/cli/config/secret_safe_reading.h"

namespace ruvov::cli::config {
namespace {

using quenwick::jsonreader::JsonReader;
using quenwick::jsonreader::JsonReaderException;
using quenwick::jsonreader::JsonValueCodec;

// Objects nested deeper than this stay whole as one leaf, so a hostile file
// cannot drive the flattening's recursion without bound.
constexpr int kMaxFlattenDepth = 64;
// Every leaf keeps its whole dotted name, so one long name over many nested
// leaves would be copied once per leaf: the names together are bounded instead.
constexpr std::size_t kMaxFlattenedNameBytes = 1 << 20;

class RawJsonCodec : public JsonValueCodec<RawJson> {
 public:
  // The default is ignored because a JSON null is kept as raw text like other values.
  RawJson decodeValue(JsonReader& reader, RawJson) const override { return RawJson(reader.readRawValAsBytes()); }
  RawJson nullValue() const override { return RawJson(); }
};

class ObjectCodec : public JsonValueCodec<std::map<std::string, RawJson>> {
 public:
  std::map<std::string, RawJson> decodeValue(JsonReader& reader,
                                             std::map<std::string, RawJson> defaultValue) const override {
    return quenwick::jsonreader::readMapObject<RawJson>(reader, std::move(defaultValue), [](JsonReader& member) {
      return RawJson::codec().decodeValue(member, RawJson());
    });
  }
  std::map<std::string, RawJson> nullValue() const override { return {}; }
};

// {"a":{"b":1}} is visited as "a" with prefix "" and then as "b" with prefix "a.", giving the
// entry a.b. An empty object or a null above the depth limit reads as an empty map and leaves no
// entry. If a literal "a.b" member stands beside it, the map order visits "a" first and the
// literal one replaces the entry.
void flatten(const std::map<std::string, RawJson>& members, const std::string& namePrefix, int depth,
             std::size_t& nameBytes, std::map<std::string, std::vector<std::uint8_t>>& entries) {
  for (const auto& [name, raw] : members) {
    // One running total for the whole file, checked before the name is built. Names of inner
    // objects count too: a.b costs 1 for "a" and 3 for "a.b".
    nameBytes += namePrefix.size() + name.size();
    if (nameBytes > kMaxFlattenedNameBytes) {
      throw JsonReaderException("the flattened entry names exceed " + std::to_string(kMaxFlattenedNameBytes) +
                                " bytes");
    }
    std::string fullName = namePrefix + name;
    if (depth < kMaxFlattenDepth) {
      std::optional<std::map<std::string, RawJson>> inner;
      try {
        inner = quenwick::jsonreader::readFromArray(raw.value(), ConfigDb::objectCodec(), secretSafeReading());
      } catch (const JsonReaderException&) {
        // Not an object: the value is a leaf.
      }
      // The recursion stays outside the try block. Inside it, the name limit thrown at a deeper
      // level would be taken for "not an object" and lost.
      if (inner) {
        flatten(*inner, fullName + ".", depth + 1, nameBytes, entries);
        continue;
      }
    }
    entries.insert_or_assign(std::move(fullName), raw.value());
  }
}

}  // namespace

RawJson& RawJson::operator=(const RawJson& other) {
  value_ = other.value_;
  // The cached hash belongs to the old bytes and must be dropped with them.
  hash_.store(kNoHash);
  return *this;
}

std::int32_t RawJson::hashCode() const {
  // The cache is 64 bits wide so that its empty mark lies outside the range of a hash. Relaxed
  // order is enough, since threads that race here compute the same number from the same bytes.
  std::int64_t cached = hash_.load(std::memory_order_relaxed);
  if (cached != kNoHash) return static_cast<std::int32_t>(cached);
  std::uint32_t hash = 1;
  // Bytes count as signed, and unsigned arithmetic makes overflow wrap. No bytes give 1, and the
  // single byte FF gives 31 - 1 = 30.
  for (std::uint8_t byte : value_) hash = 31 * hash + static_cast<std::uint32_t>(static_cast<std::int8_t>(byte));
  std::int32_t result = static_cast<std::int32_t>(hash);
  hash_.store(result, std::memory_order_relaxed);
  return result;
}

std::string RawJson::toString() const {
  return platform::decodeUtf8Replacing(std::string_view(reinterpret_cast<const char*>(value_.data()), value_.size()));
}

const JsonValueCodec<RawJson>& RawJson::codec() {
  static const RawJsonCodec codec;
  return codec;
}

ConfigDbFormatError::ConfigDbFormatError(std::string message, std::exception_ptr cause)
    : platform::Failure("vozaz.odi.config.ConfigDbFormatError", std::move(message), cause) {}

const JsonValueCodec<std::map<std::string, RawJson>>& ConfigDb::objectCodec() {
  static const ObjectCodec codec;
  return codec;
}

dirizada::util::Either<ConfigDbFormatError, ConfigDb> ConfigDb::open(const std::filesystem::path& path) {
  if (!platform::exists(path)) return dirizada::util::Right(empty());
  std::string content = platform::readFile(path);
  // The span points into content, which outlives the call; the resulting store holds its own
  // copies.
  return apply(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()), path.string());
}

dirizada::util::Either<ConfigDbFormatError, ConfigDb> ConfigDb::apply(std::span<const std::uint8_t> content,
                                                                      std::optional<std::string> path) {
  std::map<std::string, std::vector<std::uint8_t>> entries;
  try {
    std::map<std::string, RawJson> members =
        quenwick::jsonreader::readFromArray(content, objectCodec(), secretSafeReading());
    std::size_t nameBytes = 0;
    flatten(members, "", 0, nameBytes, entries);
  } catch (const JsonReaderException&) {
    std::string message = "Error parsing config DB";
    if (path) message += " " + *path;
    // The original error is kept as the cause, and std::current_exception has to be called while
    // the handler is active.
    return dirizada::util::Left(ConfigDbFormatError(std::move(message), std::current_exception()));
  }
  return dirizada::util::Right(ConfigDb(std::move(entries)));
}

}  // namespace ruvov::cli::config
