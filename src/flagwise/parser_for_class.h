#pragma once
// The parser entry: tokens in, the built record or the text to show out.

#include <string>
#include <utility>
#include <vector>

#include "flagwise/invoker.h"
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

/// The parser of one record type; RecordSchema builds it.
template <typename Record>
class ParserForClass {
 public:
  ParserForClass(MainData main, std::vector<RecordField<Record>> fields)
      : main(std::move(main)), fields(std::move(fields)) {}

  MainData main;
  /// How each field is read into the record, one per signature of main.argSigs0.
  std::vector<RecordField<Record>> fields;

  /// The built record, or the rendered text of the failure. Bad input never raises.
  Outcome<Record> constructEither(const std::vector<std::string>& args, const ParseSettings& settings) const {
    Result<Record> result =
        constructRaw(args, settings.allowPositional, settings.allowRepeats, settings.render.nameMapper);
    if (const auto* success = result.success()) return Outcome<Record>::success(success->value);
    return Outcome<Record>::failure(Renderer::renderResult(main, *result.failure(), settings.render));
  }

  /// The parse without rendering.
  Result<Record> constructRaw(const std::vector<std::string>& args, bool allowPositional, bool allowRepeats,
                              const NameMapper& nameMapper) const {
    return Invoker::construct(main, fields, args, allowPositional, allowRepeats, nameMapper);
  }
};

}  // namespace flagwise
