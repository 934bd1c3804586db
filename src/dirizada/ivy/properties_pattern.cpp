/*
 * Resolves a parsed chunk tree into a Pattern by walking it depth first, copying constants and
 * variables and filling property references from a map. The walk carries two lists, the chunks
 * produced so far and the names that found neither value nor default. The Pattern is returned only
 * when the second list stays empty; otherwise the produced chunks are dropped and the names make
 * the error. The text and equality functions recurse through nested chunks in the same way.
 */
#include "dirizada/ivy/properties_pattern.h"

#include <utility>

#include "dirizada/ivy/names_message.h"
#include "dirizada/util/secret_mask.h"
#include "platform/record_text.h"

namespace dirizada::ivy {
namespace {

using ChunkOrProperty = PropertiesPattern::ChunkOrProperty;

// Appends the Pattern chunks of `chunks`, or the names of the properties
// that have neither a value nor a default.
void resolve(const PropertiesPattern::Chunks& chunks, const PropertiesPattern::Properties& properties,
             Pattern::Chunks& out, std::vector<std::string>& missing) {
  for (const ChunkOrProperty& chunk : chunks) {
    if (const auto* constant = chunk.asConst()) {
      out.push_back(Pattern::Chunk::Const{constant->value});
    } else if (const auto* variable = chunk.asVar()) {
      out.push_back(Pattern::Chunk::Var{variable->name});
    } else if (const auto* optional = chunk.asOpt()) {
      // The list of missing names is shared with the outer levels, so only growth shows that this
      // content failed: with one name missing earlier, content that resolves leaves the size at 1
      // and is kept.
      const std::size_t missingBefore = missing.size();
      Pattern::Chunks content;
      resolve(optional->content, properties, content, missing);
      // An optional part with an unresolved property does not just disappear: its names stay in
      // the list, and the whole substitution fails.
      if (missing.size() == missingBefore) out.push_back(Pattern::Chunk::Opt{std::move(content)});
    } else {
      const auto& property = *chunk.asProp();
      if (const auto value = properties.find(property.name); value != properties.end()) {
        // The value goes in as one constant and is not parsed again, so brackets or parentheses in
        // it stay plain text.
        out.push_back(Pattern::Chunk::Const{value->second});
      } else if (property.alternative) {
        // The default is spliced into the current list without a wrapper: "${a-x[b]}" with no "a"
        // gives the constant "x" and then the variable "b".
        resolve(*property.alternative, properties, out, missing);
      } else {
        missing.push_back(property.name);
      }
    }
  }
}

}  // namespace

std::string ChunkOrProperty::Const::toString() const { return "Const(" + util::maskUrlUserInfo(value) + ")"; }
std::string ChunkOrProperty::Opt::toString() const { return "Opt(" + platform::textOf(content) + ")"; }
bool ChunkOrProperty::Opt::operator==(const Opt& other) const { return content == other.content; }
std::string ChunkOrProperty::Prop::toString() const {
  return "Prop(" + name + ", " + platform::textOf(alternative) + ")";
}
bool ChunkOrProperty::Prop::operator==(const Prop& other) const {
  return name == other.name && alternative == other.alternative;
}

std::string ChunkOrProperty::toString() const {
  return std::visit([](const auto& value) { return value.toString(); }, value_);
}

util::Either<std::string, Pattern> PropertiesPattern::substituteProperties(const Properties& properties) const {
  Pattern::Chunks chunks;
  std::vector<std::string> missing;
  resolve(chunks_, properties, chunks, missing);
  if (missing.empty()) return util::Right(Pattern(std::move(chunks)));
  return util::Left(namesMessage("Property(ies) not found: ", missing));
}

std::string PropertiesPattern::toString() const { return "PropertiesPattern(" + platform::textOf(chunks_) + ")"; }

}  // namespace dirizada::ivy
