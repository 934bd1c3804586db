/*
 * Runs the parse through Invoker and turns its Result into either the built value or rendered
 * error text.
 */
#include "flagwise/parser_for_class.h"

#include "flagwise/invoker.h"

namespace flagwise {

Outcome<std::any> ParserForClass::constructEither(const std::vector<std::string>& args,
                                                  const ParseSettings& settings) const {
  // The result stays in a named local because success points into it. Parsing and rendering share
  // one mapper, so errors show the option names that were matched.
  const Result result = constructRaw(args, settings.allowPositional, settings.allowRepeats, settings.render.nameMapper);
  if (const auto* success = result.as<Result::Success>()) return Outcome<std::any>::success(success->value);
  return Outcome<std::any>::failure(Renderer::renderResult(main, result, settings.render));
}

Result ParserForClass::constructRaw(const std::vector<std::string>& args, bool allowPositional, bool allowRepeats,
                                    const NameMapper& nameMapper) const {
  return Invoker::construct(*this, args, allowPositional, allowRepeats, nameMapper);
}

}  // namespace flagwise
