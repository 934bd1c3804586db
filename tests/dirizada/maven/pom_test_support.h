#pragma once
// Parsing small documents for the tree-reader tests.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dirizada/core/xml/xml_tree_node.h"
#include "dirizada/maven/pom.h"

namespace testing_support {

using NodePtr = std::shared_ptr<const dirizada::util::Xml::Node>;

/// The root element of `text`, which must parse.
inline NodePtr parsed(std::string_view text) {
  auto result = dirizada::core::xml::xmlParseDom(text);
  if (result.isLeft()) throw std::runtime_error("unparsable test document: " + result.left());
  return result.right();
}

/// The error of a result that must have failed, or a marker naming the success.
template <class T>
std::string errorOf(const dirizada::maven::Pom::Result<T>& result) {
  return result.isLeft() ? result.left() : std::string("<no error>");
}

/// The value of a result that must have succeeded.
template <class T>
T valueOf(const dirizada::maven::Pom::Result<T>& result) {
  if (result.isLeft()) throw std::runtime_error("unexpected failure: " + result.left());
  return result.right();
}

}  // namespace testing_support
