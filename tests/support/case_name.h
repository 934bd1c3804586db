#pragma once
// Test names for value-parameterised cases, so that a failure says which
// case broke: every character GoogleTest does not accept in a name becomes
// "_".

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

/// `text` with every character but letters and digits made "_".
inline std::string nameOf(std::string_view text) {
  std::string name(text);
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

/// Names a case by its `name` member.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return nameOf(info.param.name);
  }
};

/// Names a case "<position>_<text>", the text being what `show` gives for it
/// (its input, say): inputs may be empty or alike once made names, and the
/// position keeps each name unique.
template <class Show>
struct IndexedName {
  Show show;

  template <typename Info>
  std::string operator()(const Info& info) const {
    return std::to_string(info.index) + "_" + nameOf(show(info.param));
  }
};

}  // namespace testing_support
