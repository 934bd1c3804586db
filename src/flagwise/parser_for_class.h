#pragma once
// The parser entry: tokens in, the built record or the text to show out.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "flagwise/main_data.h"
#include "flagwise/outcome.h"
#include "flagwise/renderer.h"
#include "flagwise/result.h"

namespace flagwise {

struct ParseSettings {
  bool allowPositional = false;  ///< every value option may also be filled positionally
  bool allowRepeats = false;     ///< an option may be given more than once
  RenderSettings render = {};    ///< how a failure is rendered; its mapper also names the options
};

class ParserForClass {
 public:
  ParserForClass(MainData main, std::function<std::any()> companion)
      : main(std::move(main)), companion(std::move(companion)) {}

  MainData main;
  /// The object the defaults and the construction function receive.
  std::function<std::any()> companion;

  /// The built record, or the rendered text of the failure. Bad input never raises.
  Outcome<std::any> constructEither(const std::vector<std::string>& args, const ParseSettings& settings) const;
  /// The parse without rendering.
  Result constructRaw(const std::vector<std::string>& args, bool allowPositional, bool allowRepeats,
                      const NameMapper& nameMapper) const;
};

}  // namespace flagwise
