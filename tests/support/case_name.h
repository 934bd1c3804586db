#pragma once
// Test names for value-parameterised cases that carry a readable `name`:
// every character GoogleTest does not accept in a name becomes "_".

#include <cctype>
#include <string>

namespace testing_support {

struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name = info.param.name;
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
  }
};

}  // namespace testing_support
