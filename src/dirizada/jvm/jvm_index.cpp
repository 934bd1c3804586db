/*
 * Reads the JVM index from JSON bytes or from jar files into nested maps. The full and the short
 * form end up in the same Content shape, and jdkNamePrefix records how their JVM keys differ.
 * fromFiles picks the jar entry and hands its bytes to the matching reader. The byte readers
 * return reader failures as error values, while fromFiles throws them on with the file and entry
 * named.
 */
#include "dirizada/jvm/jvm_index.h"

#include "dirizada/cache/zip_file.h"
#include "dirizada/util/record_hash.h"
#include "platform/failure.h"
#include "platform/record_text.h"
#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/map_object.h"
#include "quenwick/jsonreader/read_from.h"

namespace dirizada::jvm {
namespace {

using quenwick::jsonreader::JsonReader;
using quenwick::jsonreader::JsonValueCodec;
using quenwick::jsonreader::readMapObject;

constexpr std::string_view kFullIndexPrefix = "jdk@";
constexpr std::string_view kFullIndexEntry = "index.json";

// The innermost level, version to descriptor. The readers nest: readNames calls this for each JVM
// key, and the codecs below add the outer levels.
JvmIndex::Versions readVersions(JsonReader& reader) {
  return readMapObject<std::string>(reader, {}, [](JsonReader& inner) { return inner.readString(); });
}

JvmIndex::Names readNames(JsonReader& reader) { return readMapObject<JvmIndex::Versions>(reader, {}, readVersions); }

class FullIndexCodec : public JsonValueCodec<JvmIndex::Content> {
 public:
  JvmIndex::Content decodeValue(JsonReader& reader, JvmIndex::Content defaultValue) const override {
    // Only the outermost map starts from the given default; the maps inside it start empty.
    return readMapObject<std::map<std::string, JvmIndex::Names>>(reader, std::move(defaultValue), [](JsonReader& os) {
      return readMapObject<JvmIndex::Names>(os, {}, readNames);
    });
  }
  JvmIndex::Content nullValue() const override { return {}; }
};

class ShortIndexCodec : public JsonValueCodec<JvmIndex::Names> {
 public:
  JvmIndex::Names decodeValue(JsonReader& reader, JvmIndex::Names defaultValue) const override {
    return readMapObject<JvmIndex::Versions>(reader, std::move(defaultValue), readVersions);
  }
  JvmIndex::Names nullValue() const override { return {}; }
};

/// Reads a document; the reader's failures (and illegal states) become the error.
template <class Read>
util::Either<std::exception_ptr, JvmIndex> readIndex(Read read) {
  // Only platform failures become error values; other exceptions pass through to the caller. The
  // stored pointer keeps the failure's own type.
  try {
    return util::Right(read());
  } catch (const platform::Failure&) {
    return util::Left(std::current_exception());
  }
}

// For "linux" and "amd64" this is "dirizada/jvm/indices/v1/linux-amd64.json".
std::string shortIndexEntry(const std::string& os, const std::string& architecture) {
  return "dirizada/jvm/indices/v1/" + os + "-" + architecture + ".json";
}

// A view without a copy: the text must outlive the span and stay unchanged while it is in use.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// Takes in the same six fields, in the same order, as toString prints.
std::int32_t JvmIndexEntry::hashCode() const {
  return util::RecordHash("JvmIndexEntry")
      .text(os)
      .text(architecture)
      .text(name)
      .text(version)
      .add(archiveType)
      .text(url)
      .result();
}

std::string JvmIndexEntry::toString() const {
  return "JvmIndexEntry(" + os + ", " + architecture + ", " + name + ", " + version + ", " +
         std::string(archiveType.toString()) + ", " + url + ")";
}

// Covers both members, as the defaulted equality does, so equal indexes get equal hashes.
std::int32_t JvmIndex::hashCode() const {
  return util::RecordHash("JvmIndex").add(content).add(jdkNamePrefix).result();
}

std::string JvmIndex::toString() const {
  return "JvmIndex(" + platform::textOf(content) + ", " + platform::textOf(jdkNamePrefix) + ")";
}

const JsonValueCodec<JvmIndex::Content>& JvmIndex::codec() {
  // Built on first use and kept until the process ends, so callers may hold the reference; the
  // codec has no state to share.
  static const FullIndexCodec codec;
  return codec;
}

const JsonValueCodec<JvmIndex::Names>& JvmIndex::shortIndexCodec() {
  static const ShortIndexCodec codec;
  return codec;
}

util::Either<std::exception_ptr, JvmIndex> JvmIndex::fromBytes(std::span<const std::uint8_t> bytes) {
  return readIndex([&] {
    // Keys in the full form look like "jdk@temurin", so the prefix is stored beside the content
    // for building them from a bare name.
    return JvmIndex{quenwick::jsonreader::readFromArray(bytes, codec()), std::string(kFullIndexPrefix)};
  });
}

util::Either<std::exception_ptr, JvmIndex> JvmIndex::shortIndexFromBytes(std::span<const std::uint8_t> bytes,
                                                                         const std::string& os,
                                                                         const std::string& architecture) {
  return readIndex([&] {
    Content content;
    // The short form names no platform itself, so its maps are filed under the given one. Its keys
    // are bare JVM names, hence the empty prefix below.
    content[os][architecture] = quenwick::jsonreader::readFromArray(bytes, shortIndexCodec());
    return JvmIndex{std::move(content), std::string()};
  });
}

util::Either<std::string, std::pair<cache::ArchiveType, std::string>> JvmIndex::parseDescriptor(std::string_view d) {
  // Splitting at the first "+" lets the URL contain more of them: "tgz+a+b" gives the type text
  // "tgz" and the URL "a+b".
  std::size_t plus = d.find('+');
  if (plus == std::string_view::npos) return util::Left("Malformed url descriptor '" + std::string(d) + "'");
  std::string_view typeName = d.substr(0, plus);
  std::optional<cache::ArchiveType> type = cache::ArchiveType::parse(typeName);
  if (!type) return util::Left("Unrecognized archive type '" + std::string(typeName) + "'");
  return util::Right(std::pair(*type, std::string(d.substr(plus + 1))));
}

util::Either<std::exception_ptr, JvmIndex> JvmIndex::fromFiles(const std::vector<std::filesystem::path>& files,
                                                               const std::string& os, const std::string& architecture) {
  const std::string shortEntry = shortIndexEntry(os, architecture);
  for (const std::filesystem::path& file : files) {
    cache::ZipFile zip(file);
    // A jar without the short entry is treated as a full index, and the next line skips it if it
    // lacks that entry too. A jar holding both is read as the short one.
    bool full = !zip.contains(shortEntry);
    if (full && !zip.contains(kFullIndexEntry)) continue;
    std::string name = full ? std::string(kFullIndexEntry) : shortEntry;
    std::string bytes = zip.read(name);
    util::Either<std::exception_ptr, JvmIndex> index =
        full ? fromBytes(bytesOf(bytes)) : shortIndexFromBytes(bytesOf(bytes), os, architecture);
    if (index.isLeft()) {
      // Thrown rather than returned, with the reader's failure as its cause, so that an error
      // value from this function means that no file held an index. The text names the place, as in
      // "a.jar!index.json".
      throw platform::Failure(platform::kException, "Error parsing " + file.string() + "!" + name, index.left());
    }
    return index;
  }
  // Reached when no file had either entry, or when the list was empty, in which case the message
  // ends without a path.
  std::string paths;
  for (const std::filesystem::path& file : files) paths += (paths.empty() ? "" : ", ") + file.string();
  return util::Left(std::make_exception_ptr(platform::Failure(
      platform::kException, shortEntry + " or " + std::string(kFullIndexEntry) + " not found in " + paths)));
}

}  // namespace dirizada::jvm
