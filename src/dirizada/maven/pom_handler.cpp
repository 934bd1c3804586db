/*
 * Hands a property's value to its action with the name recorded earlier in the parser state,
 * failing if none was.
 */
#include "dirizada/maven/pom_handler.h"

#include "platform/failure.h"

namespace dirizada::maven {

void PropertyHandler::content(PomParserState& state, const std::string& value) const {
  if (!state.propertyNameOpt)
    throw platform::Failure("java.util.NoSuchElementException", "property value without a property name");
  action_(state, std::move(*state.propertyNameOpt), value);
  // Moving out of the optional leaves it engaged, so only this reset makes a missing name
  // detectable next time.
  state.propertyNameOpt.reset();
}

}  // namespace dirizada::maven
