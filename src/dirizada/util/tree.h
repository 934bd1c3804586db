#pragma once
// Text trees for the resolver's error and conflict reports: top elements and
// a function listing an element's children become indented lines with
// box-drawing branch marks. An element met again below itself (a dependency
// cycle) is shown once more, marked " (cycle)", and not expanded, which ends
// the walk; one reached along two paths is shown under both.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dirizada::util {

template <class E>
class Tree {
 public:
  using Children = std::function<std::vector<E>(const E&)>;

  Tree(std::vector<E> roots, Children children) : roots_(std::move(roots)), children_(std::move(children)) {}

  /// With `markTopLevel` false the top elements stand unmarked at
  /// `basePrefix`, each followed by `topLevelSeparator` when present; with it
  /// true they are branches too. Lines are joined by "\n".
  std::string customRender(bool markTopLevel, const std::string& basePrefix,
                           const std::optional<std::string>& topLevelSeparator,
                           const std::function<std::string(const E&)>& elementText) const {
    std::vector<std::string> lines;
    // An explicit stack keeps deep trees off the call stack. Each level holds
    // the kept elements of one sibling list and where the visit stands in it.
    struct Level {
      std::vector<std::pair<E, bool>> elements;  // with whether it repeats an ancestor
      std::size_t next = 0;
      std::string prefix;
      bool topLevel;
    };
    std::vector<E> ancestors;
    std::vector<Level> stack;
    stack.push_back(Level{kept(roots_, ancestors), 0, basePrefix, true});
    while (!stack.empty()) {
      Level& level = stack.back();
      const bool plain = !markTopLevel && level.topLevel;
      if (level.next == level.elements.size()) {
        stack.pop_back();
        if (!ancestors.empty()) ancestors.pop_back();
        if (!stack.empty() && !markTopLevel && stack.back().topLevel && topLevelSeparator) {
          lines.push_back(*topLevelSeparator);
        }
        continue;
      }
      const std::size_t index = level.next++;
      const bool last = index + 1 == level.elements.size();
      const auto [element, repeated] = level.elements[index];
      const char* mark = plain ? "" : last ? "└─ " : "├─ ";
      const char* indent = plain ? "" : last ? "   " : "│  ";
      lines.push_back(level.prefix + mark + elementText(element) + (repeated ? kCycleMark : ""));
      std::string childPrefix = level.prefix + indent;
      ancestors.push_back(element);
      std::vector<std::pair<E, bool>> children;
      if (!repeated) children = kept(children_(element), ancestors);
      stack.push_back(Level{std::move(children), 0, std::move(childPrefix), false});
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += lines[i];
    }
    return text;
  }

 private:
  static constexpr const char* kCycleMark = " (cycle)";

  static std::vector<std::pair<E, bool>> kept(std::vector<E> elements, const std::vector<E>& ancestors) {
    std::vector<std::pair<E, bool>> marked;
    marked.reserve(elements.size());
    for (E& element : elements) {
      const bool repeated = std::find(ancestors.begin(), ancestors.end(), element) != ancestors.end();
      marked.emplace_back(std::move(element), repeated);
    }
    return marked;
  }

  std::vector<E> roots_;
  Children children_;
};

}  // namespace dirizada::util
