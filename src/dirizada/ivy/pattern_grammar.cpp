// The grammar of Ivy pattern texts, as recursive-descent rules over the
// parse run of the parser runtime: each rule reads the run's position and
// leaves its outcome (success and value, or failure at its start) in the run.
//
//   chunks        := (constant | property | variable | optional)*
//   constant      := chars
//   variable      := "[" chars "]"
//   optional      := "(" chunks ")"
//   property      := "${" noHyphenChars ("-" chunks)? "}"
//   chars         := one or more characters other than "[]{}()$"
//   noHyphenChars := one or more characters other than "[]{}()$-"
//
// Runs are greedy and alternatives never commit before they matched in
// full, so a failed attempt consumes nothing. `chunks` stops where no
// alternative matches; a text is only well-formed when that is its end.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dirizada/core/shaded/quickfold/shared_package_defs.h"
#include "dirizada/ivy/properties_pattern.h"

namespace dirizada::ivy {
namespace {

namespace quickfold = core::shaded::quickfold;
using quickfold::ParseValue;
using quickfold::ParsingRun;
using ChunkOrProperty = PropertiesPattern::ChunkOrProperty;
using Chunks = PropertiesPattern::Chunks;

bool isReserved(char16_t unit) {
  switch (unit) {
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'(':
    case u')':
    case u'$':
      return true;
    default:
      return false;
  }
}

ParsingRun& failAt(ParsingRun& run, std::int32_t start) {
  run.index = start;
  return run.freshFailure();
}

// The rules, with the nesting depth of the construct being read. Optional
// parts and defaults recurse, so a bound keeps outside text from exhausting
// the stack.
class Grammar {
 public:
  /// Where the first construct beyond the nesting bound starts.
  std::optional<std::int32_t> tooDeepAt;

  ParsingRun& chunks(ParsingRun& run) {
    Chunks read;
    for (;;) {
      const std::int32_t start = run.index;
      if (!alternative(run, start)) {
        run.index = start;
        break;
      }
      read.push_back(*run.successValue.get<ChunkOrProperty>());
    }
    return run.freshSuccess(ParseValue::of(std::move(read)), run.index);
  }

 private:
  bool alternative(ParsingRun& run, std::int32_t start) {
    for (auto rule : {&Grammar::constant, &Grammar::property, &Grammar::variable, &Grammar::optional}) {
      run.index = start;
      if ((this->*rule)(run).isSuccess) return true;
    }
    return false;
  }

  static ParsingRun& chars(ParsingRun& run, bool stopAtHyphen) {
    const std::int32_t start = run.index;
    std::int32_t end = start;
    while (run.input->isReachable(end)) {
      const char16_t unit = run.input->apply(end);
      if (isReserved(unit) || (stopAtHyphen && unit == u'-')) break;
      ++end;
    }
    if (end == start) return failAt(run, start);
    return run.freshSuccess(ParseValue::of(run.input->slice(start, end)), end);
  }

  static bool literal(ParsingRun& run, char16_t unit) {
    if (!run.input->isReachable(run.index) || run.input->apply(run.index) != unit) return false;
    ++run.index;
    return true;
  }

  static std::string text(const ParsingRun& run) { return *run.successValue.get<std::string>(); }

  ParsingRun& constant(ParsingRun& run) {
    if (!chars(run, false).isSuccess) return run;
    return run.freshSuccess(ParseValue::of(ChunkOrProperty(ChunkOrProperty::Const{text(run)})), run.index);
  }

  ParsingRun& variable(ParsingRun& run) {
    const std::int32_t start = run.index;
    if (!literal(run, u'[') || !chars(run, false).isSuccess) return failAt(run, start);
    std::string name = text(run);
    if (!literal(run, u']')) return failAt(run, start);
    return run.freshSuccess(ParseValue::of(ChunkOrProperty(ChunkOrProperty::Var{std::move(name)})), run.index);
  }

  ParsingRun& optional(ParsingRun& run) {
    const std::int32_t start = run.index;
    if (!literal(run, u'(')) return failAt(run, start);
    std::optional<Chunks> content = nested(run, start);
    if (!content || !literal(run, u')')) return failAt(run, start);
    return run.freshSuccess(ParseValue::of(ChunkOrProperty(ChunkOrProperty::Opt{std::move(*content)})), run.index);
  }

  ParsingRun& property(ParsingRun& run) {
    const std::int32_t start = run.index;
    if (!literal(run, u'$') || !literal(run, u'{') || !chars(run, true).isSuccess) return failAt(run, start);
    std::string name = text(run);
    std::optional<Chunks> alternative;
    if (literal(run, u'-')) {
      alternative = nested(run, start);
      if (!alternative) return failAt(run, start);
    }
    if (!literal(run, u'}')) return failAt(run, start);
    return run.freshSuccess(
        ParseValue::of(ChunkOrProperty(ChunkOrProperty::Prop{std::move(name), std::move(alternative)})), run.index);
  }

  // The chunks of an optional part or a default whose construct begins at
  // `start`; none beyond the nesting bound.
  std::optional<Chunks> nested(ParsingRun& run, std::int32_t start) {
    if (depth_ == PropertiesPattern::kMaxNesting) {
      if (!tooDeepAt) tooDeepAt = start;
      return std::nullopt;
    }
    ++depth_;
    chunks(run);
    --depth_;
    return *run.successValue.get<Chunks>();
  }

  int depth_ = 0;
};

std::string stopReason(char16_t unit) {
  switch (unit) {
    case u'(':
      return "unclosed or malformed optional part";
    case u'[':
      return "unclosed or malformed variable";
    case u'$':
      return "malformed property reference";
    case u'{':
      return "\"{\" outside a property reference";
    default:
      return "unmatched \"" + std::string(1, static_cast<char>(unit)) + "\"";
  }
}

}  // namespace

util::Either<std::string, PropertiesPattern> PropertiesPattern::parse(std::string_view text) {
  Grammar grammar;
  const auto input = quickfold::ParserInput::fromString(text);
  const ParsingRun run = quickfold::parseInputRaw(
      input, [&grammar](ParsingRun& run) -> ParsingRun& { return grammar.chunks(run); }, false, 0, -1);
  if (grammar.tooDeepAt) {
    return util::Left("Malformed Ivy pattern at " + input->prettyIndex(*grammar.tooDeepAt) +
                      ": optional parts and property defaults nest deeper than " + std::to_string(kMaxNesting) +
                      " levels");
  }
  if (run.index < input->length()) {
    // Only a reserved character can stop the chunks: any other starts a constant.
    return util::Left("Malformed Ivy pattern at " + input->prettyIndex(run.index) + ": " +
                      stopReason(input->apply(run.index)));
  }
  return util::Right(PropertiesPattern(*run.successValue.get<Chunks>()));
}

}  // namespace dirizada::ivy
