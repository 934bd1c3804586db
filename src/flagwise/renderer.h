#pragma once
// Help and error rendering: a failed parse becomes the text shown to the
// user, one line per problem and then an "Expected Signature: " block of
// the target's name, doc and one row per visible argument. Pure functions;
// widths count UTF-16 code units and lines break with a single "\n".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flagwise/arg_sig.h"
#include "flagwise/main_data.h"
#include "flagwise/result.h"
#include "flagwise/util.h"

namespace flagwise {

struct RenderSettings {
  std::int32_t wrapWidth = 100;                            ///< total width the docs are wrapped to
  bool showSignature = true;                               ///< end error texts with the signature block
  bool docsBelow = false;                                  ///< docs on their own line instead of a second column
  std::optional<std::string> nameOverride = std::nullopt;  ///< shown instead of the target's name
  std::optional<std::string> docOverride = std::nullopt;   ///< shown instead of the target's doc
  bool sortArgs = true;                                    ///< rows in ArgOrd order instead of declared order
  NameMapper nameMapper = Util::kebabCaseNameMapper;
};

struct Renderer {
  /// The text of a failed parse.
  static std::string renderResult(const MainData& main, const Failure& failure, const RenderSettings& settings);
  /// The signature block: header, doc and rows, ending with a line break.
  static std::string formatMainMethodSignature(const MainData& main, int indentWidth, int leftColWidth,
                                               const RenderSettings& settings);
  /// The length of the longest left-column text; 0 for no signatures.
  static int getLeftColWidth(const std::vector<ArgSig>& sigs, const NameMapper& nameMapper);
  /// One row's left text and its doc wrapped at the doc column.
  static std::pair<std::string, std::string> renderArg(const ArgSig& sig, int docColumn, std::int32_t wrapWidth,
                                                       const NameMapper& nameMapper);
  /// The argument as written on the command line ("-v --verbose", "--jobs <int>").
  static std::string renderArgShort(const ArgSig& sig, const NameMapper& nameMapper);
  /// Word wrap at spaces and line breaks; lines may reach `width`; continuation
  /// lines start with `indent` spaces; long words are never cut.
  static std::string softWrap(std::string_view text, int indent, std::int64_t width);
  /// The sort key: none for the leftover argument, else the short letter,
  /// else the declared long name, else "".
  static std::optional<std::string> sortableName(const ArgSig& sig, const NameMapper& nameMapper);
  static std::string pluralize(std::string_view word, std::size_t count);
  /// Drops every carriage return.
  static std::string normalizeNewlines(std::string_view text);
  static std::string_view newLine() { return "\n"; }

  /// Row order: by sort key, code unit by code unit; a missing key sorts last.
  struct ArgOrd {
    static int compare(const ArgSig& a, const ArgSig& b);
  };
};

}  // namespace flagwise
