/*
 * Holds a path pattern as a sequence of constant, variable and optional chunks, fills it with
 * values and rewrites it. Filling walks the chunks recursively, appending to one output string
 * while an outcome record gathers missing names and the first refused value; substituteVariables
 * turns that record into an error or the finished text. The rewriting operations leave the pattern
 * alone and build a new one from copied chunks. Chunks and the lazily computed leading constant
 * text sit behind a shared pointer, and prefix tests, prefix stripping and masked display all
 * start from that text.
 */
#include "dirizada/ivy/pattern.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "dirizada/ivy/names_message.h"
#include "dirizada/util/percent_decoding.h"
#include "dirizada/util/record_hash.h"
#include "dirizada/util/secret_mask.h"
#include "platform/once.h"
#include "platform/record_text.h"

namespace dirizada::ivy {
namespace {

using Chunk = Pattern::Chunk;
using Chunks = Pattern::Chunks;

constexpr std::string_view kPathVariable = "orgPath";

std::string stringOf(const Chunks& chunks) {
  std::string text;
  for (const Chunk& chunk : chunks) text += chunk.string();
  return text;
}

// True when the text holds at least one control character. The bytes go through unsigned char
// because a signed char would make every non-ASCII byte negative, hence below 0x20.
bool isControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// Why a value must not become (part of) a path segment; none when it may.
std::optional<std::string> segmentRefusal(std::string_view segment) {
  // Only a whole segment of one or two dots is refused; "1..2" passes this test.
  if (segment == "." || segment == "..") return "is \"" + std::string(segment) + "\"";
  if (segment.find_first_of("/\\") != std::string_view::npos) return "holds a path separator";
  if (isControl(segment)) return "holds a control character";
  return std::nullopt;
}

// The checks run on the decoded value, while fill writes the value as given. For example "a%2Fb"
// as "module" decodes to "a/b" and is refused for its separator.
std::optional<std::string> valueRefusal(std::string_view name, std::string_view value) {
  // A server and the file: URL handler both decode "%XX" escapes.
  const std::string decoded = util::percentDecoded(value);
  std::optional<std::string> reason;
  // This variable alone may span several segments, so each part between slashes is checked by
  // itself: "org/acme" passes, "org/../x" stops at its second part. A backslash is still refused.
  if (name == kPathVariable) {
    std::string_view rest = decoded;
    while (!reason) {
      const std::size_t slash = rest.find('/');
      reason = segmentRefusal(rest.substr(0, slash));
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
  } else {
    reason = segmentRefusal(decoded);
  }
  if (!reason) return std::nullopt;
  return "Variable " + std::string(name) + " refused: its value " + *reason;
}

// What filling one chunk sequence met: the names without a value, and the
// first refused value.
struct Outcome {
  std::vector<std::string> missing;
  std::optional<std::string> refusal;
};

// Appends to `out` and keeps going after a problem, so that all missing names get reported
// together. After a refusal or a missing name `out` is incomplete and must not be used.
void fill(const Chunks& chunks, const Pattern::Variables& variables, std::string& out, Outcome& outcome) {
  for (const Chunk& chunk : chunks) {
    if (const auto* constant = chunk.asConst()) {
      out += constant->value;
    } else if (const auto* variable = chunk.asVar()) {
      const auto found = variables.find(variable->name);
      if (found == variables.end()) {
        outcome.missing.push_back(variable->name);
      } else if (auto refusal = valueRefusal(variable->name, found->second)) {
        if (!outcome.refusal) outcome.refusal = std::move(refusal);
      } else {
        out += found->second;
      }
    } else {
      // An optional part with a missing variable drops out with whatever it
      // met; a kept one passes a refused value on.
      const std::size_t mark = out.size();
      // The optional part gets its own outcome so that its missing names stay out of the caller's.
      // With "-" and an absent "classifier", the "-" already written is cut off again at `mark`
      // and nothing is reported.
      Outcome inner;
      fill(chunk.asOpt()->content, variables, out, inner);
      if (!inner.missing.empty()) {
        out.resize(mark);
      } else if (inner.refusal && !outcome.refusal) {
        outcome.refusal = std::move(inner.refusal);
      }
    }
  }
}

// Splices the replacement's chunks in place of each matching variable, inside optional parts too.
// The inserted chunks are not searched again, so a replacement that contains the same variable
// cannot recurse.
Chunks substituted(const Chunks& chunks, std::string_view name, const Chunks& replacement) {
  Chunks result;
  result.reserve(chunks.size());
  for (const Chunk& chunk : chunks) {
    if (const auto* variable = chunk.asVar(); variable && variable->name == name) {
      result.insert(result.end(), replacement.begin(), replacement.end());
    } else if (const auto* optional = chunk.asOpt()) {
      result.push_back(Chunk::Opt{substituted(optional->content, name, replacement)});
    } else {
      result.push_back(chunk);
    }
  }
  return result;
}

// The chunks with the password of a URL in the leading constant text masked,
// even when the leading text is split over several constants.
Chunks withLeadingPasswordMasked(const Chunks& chunks, const std::string& constStart) {
  const std::string masked = util::maskUrlUserInfo(constStart);
  if (masked == constStart) return chunks;
  // The changed stretch is found by trimming the common prefix and suffix of both texts. Were
  // "a:pw@h" masked as "a:***@h", `from` would be 2, `suffix` 2 and `until` 4, with "***" as the
  // replacement.
  const std::size_t shorter = std::min(masked.size(), constStart.size());
  std::size_t from = 0;
  while (from < shorter && masked[from] == constStart[from]) ++from;
  std::size_t suffix = 0;
  // The bound `shorter - from` keeps the suffix from overlapping the prefix, which would make the
  // lengths below wrap around.
  while (suffix < shorter - from && masked[masked.size() - 1 - suffix] == constStart[constStart.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::size_t until = constStart.size() - suffix;
  const std::string replacement = masked.substr(from, masked.size() - suffix - from);

  Chunks result;
  std::size_t start = 0;
  bool leading = true;
  for (const Chunk& chunk : chunks) {
    const auto* constant = chunk.asConst();
    leading = leading && constant;
    // Offsets count through the joined leading constants, so chunks after the first non-constant,
    // or starting past the changed stretch, are copied as they are.
    if (!leading || start > until) {
      result.push_back(chunk);
      continue;
    }
    const std::size_t end = start + constant->value.size();
    std::string value;
    for (std::size_t i = start; i < end; ++i) {
      // The replacement goes in once, in the constant that holds offset `from`. Later constants
      // only lose their share of the stretch and may end up empty, but the number of chunks stays
      // the same.
      if (i == from) value += replacement;
      if (i < from || i >= until) value += constant->value[i - start];
    }
    result.push_back(Chunk::Const{std::move(value)});
    start = end;
  }
  return result;
}

}  // namespace

std::string Chunk::Const::toString() const { return "Const(" + util::maskUrlUserInfo(value) + ")"; }
std::int32_t Chunk::Const::hashCode() const { return util::RecordHash("Const").text(value).result(); }
std::int32_t Chunk::Var::hashCode() const { return util::RecordHash("Var").text(name).result(); }

std::string Chunk::Opt::string() const { return std::string("(").append(stringOf(content)).append(")"); }
std::string Chunk::Opt::toString() const { return "Opt(" + platform::textOf(content) + ")"; }
std::int32_t Chunk::Opt::hashCode() const { return util::RecordHash("Opt").add(content).result(); }
bool Chunk::Opt::operator==(const Opt& other) const { return content == other.content; }

std::string Chunk::string() const {
  return std::visit([](const auto& value) { return value.string(); }, value_);
}
std::string Chunk::toString() const {
  return std::visit([](const auto& value) { return value.toString(); }, value_);
}
std::int32_t Chunk::hashCode() const {
  return std::visit([](const auto& value) { return value.hashCode(); }, value_);
}

Pattern::Pattern(Chunks chunks) {
  auto data = std::make_shared<Data>();
  data->chunks = std::move(chunks);
  data_ = std::move(data);
}

// With organisation "org", module and artifact "m", revision "1.0", type and ext "jar" and nothing
// else, this fills to "org/m/1.0/jars/m.jar": the three optional parts drop out, and the constant
// "s/" makes the plural directory.
const Pattern& Pattern::defaultPattern() {
  static const Pattern pattern(Chunks{
      Chunk::Var{"organisation"},
      Chunk::Const{"/"},
      Chunk::Var{"module"},
      Chunk::Const{"/"},
      Chunk::Opt{{Chunk::Const{"ruvov_"}, Chunk::Var{"ruvovVersion"}, Chunk::Const{"/"}}},
      Chunk::Opt{{Chunk::Const{"sbt_"}, Chunk::Var{"sbtVersion"}, Chunk::Const{"/"}}},
      Chunk::Var{"revision"},
      Chunk::Const{"/"},
      Chunk::Var{"type"},
      Chunk::Const{"s/"},
      Chunk::Var{"artifact"},
      Chunk::Opt{{Chunk::Const{"-"}, Chunk::Var{"classifier"}}},
      Chunk::Const{"."},
      Chunk::Var{"ext"},
  });
  return pattern;
}

// Unlike toString, this gives the pattern's text without masking.
std::string Pattern::string() const { return stringOf(chunks()); }

std::string Pattern::toString() const {
  // Masking each constant separately would miss a URL whose user info is split over several
  // constants, so the joined leading text is masked first.
  return "Pattern(" + platform::textOf(withLeadingPasswordMasked(chunks(), constStart())) + ")";
}

util::Either<std::string, std::string> Pattern::substituteVariables(const Variables& variables) const {
  std::string out;
  Outcome outcome;
  fill(chunks(), variables, out, outcome);
  // A refused value takes precedence over missing names, so the caller sees one kind of error at a
  // time.
  if (outcome.refusal) return util::Left(std::move(*outcome.refusal));
  if (!outcome.missing.empty()) return util::Left(namesMessage("Variables not found: ", outcome.missing));
  return util::Right(std::move(out));
}

Pattern Pattern::substitute(std::string_view name, const Chunks& replacement) const {
  return Pattern(substituted(chunks(), name, replacement));
}

Pattern Pattern::substituteDefault() const { return substitute("defaultPattern", defaultPattern().chunks()); }

// Joins the constants before the first variable or optional part; empty when the pattern starts
// with one of those. It is computed once per shared data, and the returned reference lives only as
// long as that data.
const std::string& Pattern::constStart() const {
  platform::callOnce(data_->constStartOnce, [this] {
    for (const Chunk& chunk : chunks()) {
      const auto* constant = chunk.asConst();
      if (!constant) break;
      data_->constStart += constant->value;
    }
  });
  return data_->constStart;
}

bool Pattern::startsWith(std::string_view prefix) const { return constStart().starts_with(prefix); }

Pattern Pattern::stripPrefix(std::string_view prefix) const {
  std::string_view start = constStart();
  if (start.starts_with(prefix)) start.remove_prefix(prefix.size());
  const auto rest = std::find_if(chunks().begin(), chunks().end(), [](const Chunk& chunk) { return !chunk.asConst(); });
  Chunks result{Chunk::Const{std::string(start)}};
  result.insert(result.end(), rest, chunks().end());
  return Pattern(std::move(result));
}

Pattern Pattern::addPrefix(std::string prefix) const { return prepend(Chunk::Const{std::move(prefix)}); }

Pattern Pattern::prepend(Chunk chunk) const {
  Chunks result{std::move(chunk)};
  result.insert(result.end(), chunks().begin(), chunks().end());
  return Pattern(std::move(result));
}

std::int32_t Pattern::hashCode() const { return util::RecordHash("Pattern").add(chunks()).result(); }

// Shared data settles equality quickly; otherwise chunks are compared one by one, so the same text
// split differently is not equal.
bool Pattern::operator==(const Pattern& other) const { return data_ == other.data_ || chunks() == other.chunks(); }

}  // namespace dirizada::ivy
