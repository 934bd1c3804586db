// The streaming decoder of Gradle module metadata files. One procedure per
// object kind reads the members of one JSON object into one record: listed
// members are decoded once each (a repeat is an error), others are skipped
// whole, and the first missing required member, in member order, is named.
// Attribute and version objects are capped at 1024 members.

#include <array>
#include <bitset>
#include <cstdint>

#include "dirizada/maven/gradle_module.h"
#include "quenwick/jsonreader/json_reader.h"
#include "quenwick/jsonreader/map_object.h"

namespace dirizada::maven {
namespace {

using quenwick::jsonreader::JsonReader;
using Module = GradleModule;

// Sizes the `seen` set in readObject. The widest records here have seven members; one with more
// than eight needs this raised.
constexpr std::size_t kMaxMembers = 8;

// Reads one object whose listed members are `names`, in member order;
// `decode(i)` reads the value of the member at index i, and members whose bit
// is set in `required` must be present.
template <std::size_t N, class Decode>
void readObject(JsonReader& reader, const std::array<std::string_view, N>& names, std::uint32_t required,
                Decode&& decode) {
  static_assert(N <= kMaxMembers);
  if (!reader.isNextToken('{')) {
    reader.readNullOrTokenError(std::nullopt, '{');
    return;
  }
  std::bitset<kMaxMembers> seen;
  if (!reader.isNextToken('}')) {
    // The failed test for "}" has already consumed the start of the first key, so it is given back
    // before the key is read.
    reader.rollbackToken();
    do {
      // The key stays in the reader's buffer and only its length is returned. It has to be
      // matched, or reported as a duplicate, before a value is read.
      const std::int32_t length = reader.readKeyAsCharBuf();
      std::size_t index = 0;
      while (index < N && !reader.isCharBufEqualsTo(length, names[index])) ++index;
      if (index == N) {
        reader.skip();
        // In a do-while, `continue` jumps to the condition, so the comma after a skipped member is
        // still consumed.
        continue;
      }
      // Only listed members are checked for repeats; unknown ones may occur any number of times.
      if (seen[index]) reader.duplicatedKeyError(length);
      seen[index] = true;
      decode(index);
    } while (reader.isNextToken(','));
    // Looks again at the token that was not a comma: it must close the object.
    if (!reader.isCurrentToken('}')) reader.objectEndOrCommaError();
  }
  for (std::size_t index = 0; index < N; ++index) {
    // Bit i of `required` stands for names[i]. With 0b0111 and four names, the first three must be
    // present and the fourth may be missing.
    if ((required >> index & 1U) != 0 && !seen[index]) reader.requiredFieldError(names[index]);
  }
}

// Reads the elements in file order through `readElement`. An empty array gives an empty vector,
// the same value a record holds when the member is absent.
template <class T, class ReadElement>
std::vector<T> readArray(JsonReader& reader, ReadElement&& readElement) {
  if (!reader.isNextToken('[')) return reader.readNullOrTokenError(std::vector<T>(), '[');
  if (reader.isNextToken(']')) return {};
  // Gives back the first token of the first element, which the test for "]" consumed.
  reader.rollbackToken();
  std::vector<T> items;
  do {
    items.push_back(readElement(reader));
  } while (reader.isNextToken(','));
  if (!reader.isCurrentToken(']')) reader.arrayEndOrCommaError();
  return items;
}

// A member that may be null (then absent); `read` decodes any other value.
template <class T, class Read>
std::optional<T> readOptional(JsonReader& reader, Read&& read) {
  // The leading "n" is already consumed here, and readNullOrError deals with the rest of the
  // literal. Any other token is rolled back so that `read` sees the whole value.
  if (reader.isNextToken('n')) return reader.readNullOrError(std::optional<T>(), "expected value or null");
  reader.rollbackToken();
  return read(reader);
}

// Peeks at the next token to choose the decoder, then returns to the mark so the chosen one reads
// from the start. The string "8" and the number 8 both end up as the text 8; anything else is left
// to readInt to reject.
Module::StringOrInt readStringOrInt(JsonReader& reader) {
  reader.setMark();
  const std::uint8_t token = reader.nextToken();
  reader.rollbackToMark();
  if (token == '"') return {reader.readString()};
  return {std::to_string(reader.readInt())};
}

// The result is a sorted map, so attributes come out by name and not in file order, unlike version
// members.
Module::Attributes readAttributes(JsonReader& reader) {
  return quenwick::jsonreader::readMapObject(reader, Module::Attributes(), readStringOrInt);
}

// Uses a vector to keep file order. Members requires=1.0, prefers=1.1, requires=2.0 give
// requires=2.0 followed by prefers=1.1.
Module::VersionMembers readVersionMembers(JsonReader& reader) {
  if (!reader.isNextToken('{')) return reader.readNullOrTokenError(Module::VersionMembers(), '{');
  if (reader.isNextToken('}')) return {};
  reader.rollbackToken();
  Module::VersionMembers members;
  int count = 0;
  do {
    std::string name = reader.readKeyAsString();
    std::string value = reader.readString();
    auto same = std::find_if(members.begin(), members.end(), [&](const auto& member) { return member.first == name; });
    if (same == members.end()) {
      members.emplace_back(std::move(name), std::move(value));
    } else {
      same->second = std::move(value);
    }
    // Counts members read, repeats included, so a file cannot pass the limit by reusing one name.
    // A count equal to the limit is still accepted.
    if (++count > quenwick::jsonreader::kMaxMapInserts) reader.decodeError(quenwick::jsonreader::kTooManyMapInserts);
  } while (reader.isNextToken(','));
  if (!reader.isCurrentToken('}')) reader.objectEndOrCommaError();
  return members;
}

// A plain function around the member call, so it can also be handed to readOptional as the
// decoder.
std::string readText(JsonReader& reader) { return reader.readString(); }

Module::Component readComponent(JsonReader& reader) {
  Module::Component component;
  readObject(reader, std::array<std::string_view, 4>{"group", "module", "version", "attributes"}, 0b0111,
             [&](std::size_t member) {
               // The case numbers are positions in the name array above, as in the other readers
               // here. Reordering the names means renumbering the cases and the required bits.
               switch (member) {
                 case 0:
                   component.group = readText(reader);
                   break;
                 case 1:
                   component.module = readText(reader);
                   break;
                 case 2:
                   component.version = readText(reader);
                   break;
                 default:
                   component.attributes = readAttributes(reader);
                   break;
               }
             });
  return component;
}

// Only group and module are required. A dependency without a "version" object keeps an empty
// member list.
Module::ModuleDependency readDependency(JsonReader& reader) {
  Module::ModuleDependency dependency;
  readObject(reader,
             std::array<std::string_view, 5>{"group", "module", "version", "attributes", "endorseStrictVersions"},
             0b00011, [&](std::size_t member) {
               switch (member) {
                 case 0:
                   dependency.group = readText(reader);
                   break;
                 case 1:
                   dependency.module = readText(reader);
                   break;
                 case 2:
                   dependency.version = readVersionMembers(reader);
                   break;
                 case 3:
                   dependency.attributes = readAttributes(reader);
                   break;
                 default:
                   // Three outcomes are kept apart: true, false, and none for a member that is
                   // null or missing.
                   dependency.endorseStrictVersions =
                       readOptional<bool>(reader, [](JsonReader& r) { return r.readBoolean(); });
                   break;
               }
             });
  return dependency;
}

Module::ModuleFile readFile(JsonReader& reader) {
  Module::ModuleFile file;
  // Shared by the four checksum members, each of which may be null or missing.
  const auto digest = [&] { return readOptional<std::string>(reader, readText); };
  readObject(reader, std::array<std::string_view, 7>{"name", "url", "size", "sha512", "sha256", "sha1", "md5"},
             0b0000011, [&](std::size_t member) {
               switch (member) {
                 case 0:
                   file.name = readText(reader);
                   break;
                 case 1:
                   file.url = readText(reader);
                   break;
                 case 2:
                   // Read as a 64-bit number, so files of 2 GiB and more fit.
                   file.size = readOptional<std::int64_t>(reader, [](JsonReader& r) { return r.readLong(); });
                   break;
                 case 3:
                   file.sha512 = digest();
                   break;
                 case 4:
                   file.sha256 = digest();
                   break;
                 case 5:
                   file.sha1 = digest();
                   break;
                 default:
                   file.md5 = digest();
                   break;
               }
             });
  return file;
}

Module::AvailableAt readAvailableAt(JsonReader& reader) {
  Module::AvailableAt at;
  readObject(reader, std::array<std::string_view, 4>{"url", "group", "module", "version"}, 0b1111,
             [&](std::size_t member) {
               // The pointers must stand in the same order as the names: member 2 is "module" and
               // goes to at.module. A swap would compile and put the text in the wrong field.
               std::string* fields[] = {&at.url, &at.group, &at.module, &at.version};
               *fields[member] = readText(reader);
             });
  return at;
}

Module::Capability readCapability(JsonReader& reader) {
  Module::Capability capability;
  // All three members are required, and the pointer table below follows their order.
  readObject(reader, std::array<std::string_view, 3>{"group", "name", "version"}, 0b111, [&](std::size_t member) {
    std::string* fields[] = {&capability.group, &capability.name, &capability.version};
    *fields[member] = readText(reader);
  });
  return capability;
}

// Only the name is required. Missing lists stay empty, and a missing or null "available-at" stays
// none.
Module::Variant readVariant(JsonReader& reader) {
  Module::Variant variant;
  readObject(reader,
             std::array<std::string_view, 7>{"name", "attributes", "dependencies", "dependencyConstraints", "files",
                                             "available-at", "capabilities"},
             0b0000001, [&](std::size_t member) {
               switch (member) {
                 case 0:
                   variant.name = readText(reader);
                   break;
                 case 1:
                   variant.attributes = readAttributes(reader);
                   break;
                 case 2:
                   variant.dependencies = readArray<Module::ModuleDependency>(reader, readDependency);
                   break;
                 case 3:
                   // Constraints have the same shape as dependencies and share their reader, but
                   // are kept in a separate list.
                   variant.dependencyConstraints = readArray<Module::ModuleDependency>(reader, readDependency);
                   break;
                 case 4:
                   variant.files = readArray<Module::ModuleFile>(reader, readFile);
                   break;
                 case 5:
                   variant.availableAt = readOptional<Module::AvailableAt>(reader, readAvailableAt);
                   break;
                 default:
                   variant.capabilities = readArray<Module::Capability>(reader, readCapability);
                   break;
               }
             });
  return variant;
}

// Connects the record readers to the codec interface: decodeValue starts at the top-level object,
// and the readers nest from there through variants down to files.
class GradleModuleCodec : public quenwick::jsonreader::JsonValueCodec<std::optional<GradleModule>> {
 public:
  // The value passed in is ignored; each call fills a fresh module.
  std::optional<GradleModule> decodeValue(JsonReader& reader, std::optional<GradleModule>) const override {
    GradleModule module;
    // "variants" may be missing, which gives a module with no variants.
    readObject(reader, std::array<std::string_view, 3>{"formatVersion", "component", "variants"}, 0b011,
               [&](std::size_t member) {
                 switch (member) {
                   case 0:
                     module.formatVersion = readText(reader);
                     break;
                   case 1:
                     module.component = readComponent(reader);
                     break;
                   default:
                     module.variants = readArray<Module::Variant>(reader, readVariant);
                     break;
                 }
               });
    return module;
  }
  std::optional<GradleModule> nullValue() const override { return std::nullopt; }
};

}  // namespace

const quenwick::jsonreader::JsonValueCodec<std::optional<GradleModule>>& GradleModule::codec() {
  // The decoder has no fields of its own, so one instance serves every caller and the returned
  // reference stays valid.
  static const GradleModuleCodec decoder;
  return decoder;
}

core::VariantAttributeMap GradleModule::Variant::attributesMap() const {
  core::VariantAttributeMap map;
  // Integers were already turned into text while reading, so this only unwraps the values.
  for (const auto& [name, value] : attributes) map.emplace(name, value.value);
  return map;
}

const core::Project::ConfigurationMap& GradleModule::defaultConfigurations() {
  // Built once on first use; the empty lists mean that no configuration extends another.
  static const core::Project::ConfigurationMap configurations = {
      {core::Configuration::compile, {}}, {core::Configuration::runtime, {}}, {core::Configuration::test, {}}};
  return configurations;
}

}  // namespace dirizada::maven
