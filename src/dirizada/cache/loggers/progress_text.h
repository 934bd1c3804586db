#pragma once
// Number texts of the progress output, formatted as the JVM's formatter
// does, so percentages and sizes round the way users of the JVM tools see.

#include <string>

namespace dirizada::cache::loggers {

/// "%.Nf": the shortest decimal form of the value rounded half up at
/// `decimals` places ("Infinity" and "NaN" as such).
std::string formatFixed(double value, int decimals);
/// formatFixed padded with spaces on the left to at least `width` characters.
std::string formatFixed(double value, int decimals, std::size_t width);
/// formatFixed padded to `width`, appended to `text`: the display thread
/// builds whole frames this way without a string per number.
void appendFixed(std::string& text, double value, int decimals, std::size_t width = 0);

/// A completed fraction as a bar can show it: within 0 to 1, a file longer
/// than announced (or announced as 0 bytes) counting as complete.
double displayedFraction(double fraction);

}  // namespace dirizada::cache::loggers
