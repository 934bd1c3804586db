#pragma once
// Path texts of tests, written the POSIX way, in the form of the system the
// tests run on: unchanged on POSIX systems; on Windows with "\" separators,
// and an absolute one on the working directory's drive ("/a/b" is "Z:\a\b"
// when the tests run on Z:).

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

/// Whether paths here are Windows paths: rows that give a backslash no
/// meaning hold on POSIX systems only.
#ifdef _WIN32
inline constexpr bool kWindowsPaths = true;
#else
inline constexpr bool kWindowsPaths = false;
#endif

/// Only the separators written the system's way: "/a" is "\a" on Windows.
inline std::string nativeSeparators(std::string_view posix) {
  std::string text(posix);
  if (kWindowsPaths) {
    for (char& c : text) {
      if (c == '/') c = '\\';
    }
  }
  return text;
}

/// The separators, and an absolute path on the working directory's drive.
inline std::string nativePath(std::string_view posix) {
  const bool onDrive = kWindowsPaths && !posix.empty() && posix.front() == '/';
  return (onDrive ? std::filesystem::current_path().root_name().string() : std::string()) + nativeSeparators(posix);
}

/// Whether a row's text means something else on Windows: a backslash is a
/// separator there, and a leading "//" names a network share.
inline bool posixOnlyText(std::string_view text) {
  return kWindowsPaths && (text.find('\\') != std::string_view::npos || text.starts_with("//"));
}

}  // namespace testing_support
