// Runs in its own process: the switch is read once, so the property must be
// set before anything asks for it.
#include <gtest/gtest.h>

#include "dirizada/core/xml/sax_parse.h"
#include "dirizada/core/xml/xml_parse_failure.h"
#include "dirizada/core/xml/xml_tree_node.h"
#include "platform/properties.h"

namespace dirizada::core::xml {
namespace {

TEST(ThrowExceptions, RaisesTreeParseFailuresWhenSwitchedOn) {
  platform::Properties::process().set("dirizada.core.throw-exceptions", "TRUE");
  EXPECT_TRUE(throwExceptions());
  EXPECT_THROW(xmlParseDom("<a>"), XmlParseFailure);
  // Read once: a later change has no effect.
  platform::Properties::process().set("dirizada.core.throw-exceptions", "false");
  EXPECT_TRUE(throwExceptions());
  EXPECT_TRUE(xmlParseDom("<a/>").isRight());
}

}  // namespace
}  // namespace dirizada::core::xml
