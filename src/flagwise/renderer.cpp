/*
 * Builds error texts and the signature block from a failure, the target's MainData and the
 * settings. renderResult picks a text builder by failure case; the builders for mismatched and
 * invalid arguments append the signature, strip margins and then drop carriage returns. The left
 * column is measured first with renderArgShort, and the rows are later written with the same
 * function and mapper, which keeps the docs aligned. No state is kept between calls.
 */
#include "flagwise/renderer.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/text.h"

namespace flagwise {
namespace {

constexpr char kMarginChar = '|';

std::string shortText(char16_t unit) { return platform::fromUtf16(std::u16string_view(&unit, 1)); }

// Negative counts are clamped to zero, since the cast to size_t would otherwise turn them into a
// huge length.
std::string spaces(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

// Removes, in each line whose first character above U+0020 is the margin
// character, everything up to and including it. Terminators (LF, CR, CRLF)
// stay with their lines.
std::string stripMargin(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      // A CRLF pair is consumed as one terminator, so its LF does not become a line of its own.
      end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    }
    std::string_view line = text.substr(start, end - start);
    std::size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) <= 0x20) ++first;
    if (first < line.size() && line[first] == kMarginChar) line.remove_prefix(first + 1);
    out += line;
    start = end;
  }
  return out;
}

template <typename Item, typename Render>
std::string join(const std::vector<Item>& items, std::string_view separator, Render render) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += render(items[i]);
  }
  return out;
}

std::string literalizedTokens(const std::vector<std::string>& tokens) {
  return join(tokens, " ", [](const std::string& token) { return Util::literalize(token); });
}

std::string expectedMsg(const MainData& main, const RenderSettings& settings) {
  if (!settings.showSignature) return "";
  // Measured over the same signatures that become rows, so no left text is wider than the column.
  const int leftColWidth = Renderer::getLeftColWidth(main.renderedArgSigs(), settings.nameMapper);
  return "Expected Signature: " + Renderer::formatMainMethodSignature(main, 0, leftColWidth, settings);
}

std::string mismatchedText(const MainData& main, const Failure::MismatchedArguments& failure,
                           const RenderSettings& settings) {
  const NameMapper& mapper = settings.nameMapper;
  const auto left = [&](const ArgSig& sig) { return Renderer::renderArgShort(sig, mapper); };
  const std::string nl(Renderer::newLine());
  std::string text;
  // Each part is written only when it has content, in a fixed order: missing, unknown, duplicate,
  // incomplete. Two missing arguments give one line such as "Missing arguments: --jobs <int>
  // --name <str>", while duplicates get one line per signature.
  if (!failure.missing.empty()) {
    text += "Missing " + Renderer::pluralize("argument", failure.missing.size()) + ": " +
            join(failure.missing, " ", left) + nl;
  }
  if (!failure.unknown.empty()) {
    text += "Unknown " + Renderer::pluralize("argument", failure.unknown.size()) + ": " +
            literalizedTokens(failure.unknown) + nl;
  }
  for (const auto& [sig, tokens] : failure.duplicate) {
    text += "Duplicate arguments for " + left(sig) + ": " + literalizedTokens(tokens) + nl;
  }
  if (failure.incomplete) {
    text += "Incomplete argument " + left(*failure.incomplete) + " is missing a corresponding value" + nl;
  }
  // The extra line break is added even when the signature is switched off and expectedMsg is
  // empty.
  text += expectedMsg(main, settings) + "\n";
  // Tokens, docs and names are already part of the text here, so margin stripping and carriage
  // return removal apply to them too.
  return Renderer::normalizeNewlines(stripMargin(text));
}

std::string paramErrorLine(const ParamError& error, const NameMapper& mapper) {
  if (const auto* failed = std::get_if<ParamError::Failed>(&error.error)) {
    return "Invalid argument " + Renderer::renderArgShort(failed->arg, mapper) + " failed to parse " +
           literalizedTokens(failed->tokens) + " due to " + failed->errMsg;
  }
  if (const auto* raised = std::get_if<ParamError::Exception>(&error.error)) {
    return "Invalid argument " + Renderer::renderArgShort(raised->arg, mapper) + " failed to parse " +
           literalizedTokens(raised->tokens) + " due to " + platform::describe(raised->e);
  }
  // Only the third alternative is left at this point, so std::get cannot throw. A failed default
  // has no tokens to quote.
  const auto& defaultFailed = std::get<ParamError::DefaultFailed>(error.error);
  return "Invalid argument " + Renderer::renderArgShort(defaultFailed.arg, mapper) +
         "'s default value failed to evaluate with " + platform::describe(defaultFailed.e);
}

std::string invalidText(const MainData& main, const Failure::InvalidArguments& failure,
                        const RenderSettings& settings) {
  std::string text = join(failure.values, Renderer::newLine(),
                          [&](const ParamError& error) { return paramErrorLine(error, settings.nameMapper); });
  // The text ends with ten spaces after the last line break; they are part of the output, and
  // stripMargin keeps them because that line has no margin character.
  text.append("\n").append(expectedMsg(main, settings)).append("\n").append(spaces(10));
  return Renderer::normalizeNewlines(stripMargin(text));
}

}  // namespace

std::string Renderer::renderResult(const MainData& main, const Failure& failure, const RenderSettings& settings) {
  // A raised exception is reported in full as it stands, without a signature block or margin
  // stripping.
  if (const auto* raised = failure.as<Failure::Exception>()) return platform::fullReport(raised->t);
  if (const auto* mismatched = failure.as<Failure::MismatchedArguments>()) {
    return mismatchedText(main, *mismatched, settings);
  }
  // The two other cases have returned above, so this pointer is not null.
  return invalidText(main, *failure.as<Failure::InvalidArguments>(), settings);
}

std::string Renderer::formatMainMethodSignature(const MainData& main, int indentWidth, int leftColWidth,
                                                const RenderSettings& settings) {
  // The 4 is the two spaces before the left text plus the two after the column. With no indent and
  // a left column of 12, docs start at column 16, and a wrap width of 100 leaves them 84 units.
  // Below the row, docs are indented by 8 instead.
  const int docColumn = settings.docsBelow ? indentWidth + 8 : indentWidth + leftColWidth + 4;
  std::vector<ArgSig> sigs = main.renderedArgSigs();
  if (settings.sortArgs) {
    // Sorting works on a copy and is stable, so arguments with equal keys keep their declared
    // order.
    std::stable_sort(sigs.begin(), sigs.end(),
                     [](const ArgSig& a, const ArgSig& b) { return ArgOrd::compare(a, b) < 0; });
  }
  const std::string indent = spaces(indentWidth);
  std::string block = indent + settings.nameOverride.value_or(main.name(settings.nameMapper));
  if (const std::optional<std::string>& doc = settings.docOverride ? settings.docOverride : main.doc) {
    block += std::string(newLine()) + indent + softWrap(*doc, indentWidth, settings.wrapWidth);
  }
  block += "\n";
  for (const ArgSig& sig : sigs) {
    const auto [leftText, docText] = renderArg(sig, docColumn, settings.wrapWidth, settings.nameMapper);
    block += indent + "  " + leftText;
    if (!docText.empty() && settings.docsBelow) {
      block += "\n" + indent + spaces(8) + docText;
    } else if (!docText.empty()) {
      // Pads the left text to the column width in UTF-16 units, the measure getLeftColWidth uses;
      // byte lengths would misalign names outside ASCII.
      block += spaces(leftColWidth - static_cast<int>(platform::utf16Length(leftText))) + "  " + docText;
    }
    block += newLine();
  }
  return stripMargin(block);
}

int Renderer::getLeftColWidth(const std::vector<ArgSig>& sigs, const NameMapper& nameMapper) {
  std::size_t width = 0;
  for (const ArgSig& sig : sigs) width = std::max(width, platform::utf16Length(renderArgShort(sig, nameMapper)));
  return static_cast<int>(width);
}

std::pair<std::string, std::string> Renderer::renderArg(const ArgSig& sig, int docColumn, std::int32_t wrapWidth,
                                                        const NameMapper& nameMapper) {
  // In 64 bits, so that no wrap width makes the available width overflow.
  const std::int64_t available = static_cast<std::int64_t>(wrapWidth) - docColumn;
  return {renderArgShort(sig, nameMapper), softWrap(sig.doc.value_or(""), docColumn, available)};
}

std::string Renderer::renderArgShort(const ArgSig& sig, const NameMapper& nameMapper) {
  std::optional<std::string> longName = sig.longName(nameMapper);
  const TokensReader& reader = *sig.reader;
  // The leftover argument returns early: it shows its name without dashes and never its short
  // letter.
  if (reader.isLeftover()) {
    return longName.value_or("").append(" <").append(reader.shortNamed()->shortName()).append(">...");
  }
  std::string text;
  const auto add = [&text](std::string_view prefix, std::string_view piece, std::string_view suffix = "") {
    if (!text.empty()) text += ' ';
    text.append(prefix).append(piece).append(suffix);
  };
  if (sig.shortName) add("-", shortText(*sig.shortName));
  if (reader.kind() == ReaderKind::kFlag) {
    if (longName) add("--", *longName);
  } else {
    // A positional argument drops the dashes from its long name, giving "-j jobs <int>" rather
    // than "-j --jobs <int>". Flags, handled above, have no value placeholder.
    if (longName) add(sig.positional ? "" : "--", *longName);
    add("<", reader.shortNamed()->shortName(), ">");
  }
  return text;
}

// Greedy wrapping in which width counts the text alone, not the indent of continuation lines. With
// width 10, "aaa bbbb cc" puts "aaa bbbb" (8) on the first line; adding " cc" would make 11, so
// "cc" starts the next. A zero or negative width puts every word on its own line.
std::string Renderer::softWrap(std::string_view text, int indent, std::int64_t width) {
  if (text.empty()) return "";
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \r\n", start), text.size());
    // Runs of separators produce empty pieces, which are skipped, so repeated blanks and existing
    // line breaks collapse.
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (words.empty()) return "";  // a doc of blanks only has no first word to keep
  std::string out(words.front());
  std::int64_t lineLength = static_cast<std::int64_t>(platform::utf16Length(words.front()));
  std::string continuation;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const auto wordLength = static_cast<std::int64_t>(platform::utf16Length(words[i]));
    if (lineLength + 1 + wordLength > width) {
      if (continuation.empty()) continuation = std::string(newLine()) + spaces(indent);
      out += continuation;
      lineLength = wordLength;
    } else {
      out += ' ';
      lineLength += 1 + wordLength;
    }
    out += words[i];
  }
  return out;
}

std::optional<std::string> Renderer::sortableName(const ArgSig& sig, const NameMapper& nameMapper) {
  if (sig.reader->isLeftover()) return std::nullopt;
  // The short letter takes precedence, so "-v --all" sorts under "v".
  if (sig.shortName) return shortText(*sig.shortName);
  return sig.longName(nameMapper).value_or("");
}

std::string Renderer::pluralize(std::string_view word, std::size_t count) {
  // Zero takes the plural too.
  return count == 1 ? std::string(word) : std::string(word) + "s";
}

std::string Renderer::normalizeNewlines(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

int Renderer::ArgOrd::compare(const ArgSig& a, const ArgSig& b) {
  // Keys use the declared names, so the row order does not change with the mapper chosen for
  // display.
  const NameMapper mapsNothing = Util::nullNameMapper;
  const std::optional<std::string> keyA = sortableName(a, mapsNothing);
  const std::optional<std::string> keyB = sortableName(b, mapsNothing);
  // A signature without a key goes after one that has a key, and two without keys compare equal,
  // which keeps the ordering consistent for the sort.
  if (!keyA || !keyB) return keyA ? -1 : (keyB ? 1 : 0);
  return platform::compareUtf16(*keyA, *keyB);
}

}  // namespace flagwise
