#pragma once
// The rows of the POM handler table: an element path (innermost name first)
// with what to do there. Content rows take the element's trimmed text at its
// end tag, section rows bracket an element that encloses other rows, and
// property rows take any free-named child with its untrimmed text.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/maven/pom_parser_state.h"

namespace dirizada::maven {

class PomHandler {
 public:
  enum class Kind { content, section, property };

  virtual ~PomHandler() = default;
  Kind kind() const { return kind_; }
  /// Element names, innermost first.
  const std::vector<std::string>& path() const { return path_; }

 protected:
  PomHandler(Kind kind, std::vector<std::string> path) : kind_(kind), path_(std::move(path)) {}

 private:
  Kind kind_;
  std::vector<std::string> path_;
};

class ContentHandler final : public PomHandler {
 public:
  using Action = std::function<void(PomParserState&, std::string text)>;
  ContentHandler(std::vector<std::string> path, Action action)
      : PomHandler(Kind::content, std::move(path)), action_(std::move(action)) {}
  void content(PomParserState& state, std::string text) const { action_(state, std::move(text)); }

 private:
  Action action_;
};

class SectionHandler final : public PomHandler {
 public:
  using Action = std::function<void(PomParserState&)>;
  SectionHandler(std::vector<std::string> path, Action start, Action end)
      : PomHandler(Kind::section, std::move(path)), start_(std::move(start)), end_(std::move(end)) {}
  void start(PomParserState& state) const { start_(state); }
  void end(PomParserState& state) const { end_(state); }

 private:
  Action start_;
  Action end_;
};

class PropertyHandler final : public PomHandler {
 public:
  using Action = std::function<void(PomParserState&, std::string name, std::string value)>;
  PropertyHandler(std::vector<std::string> path, Action action)
      : PomHandler(Kind::property, std::move(path)), action_(std::move(action)) {}
  /// Hands on the name the element's start recorded, then forgets it.
  void content(PomParserState& state, const std::string& value) const;

 private:
  Action action_;
};

using PomHandlerPtr = std::shared_ptr<const PomHandler>;
using PomHandlers = std::vector<PomHandlerPtr>;

}  // namespace dirizada::maven
