#pragma once
// MavenComplete: reading the entries of repository directory listings.

#include <string>
#include <string_view>
#include <vector>

namespace dirizada::maven {

class MavenComplete {
 public:
  MavenComplete() = delete;

  /// The directory names of a listing: the non-empty pieces between
  /// separators that begin with `prefix` and end with "/", without that "/",
  /// in order ("/" alone gives the empty name).
  static std::vector<std::string> split0(std::string_view text, char separator, std::string_view prefix);
};

}  // namespace dirizada::maven
