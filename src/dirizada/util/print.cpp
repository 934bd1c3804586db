#include "dirizada/util/print.h"

namespace dirizada::util {

const Print::Colors& Print::Colors::coloured() {
  static const Colors colors{"\x1b[31m", "\x1b[33m", "\x1b[0m"};
  return colors;
}

const Print::Colors& Print::Colors::plain() {
  static const Colors colors{"", "", ""};
  return colors;
}

}  // namespace dirizada::util
