#pragma once
// The failure of unpacking an archive, raised by the readers and the safe
// extraction beneath the unpacking facade as well as by the facade itself.

#include <exception>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace dirizada::cache {

inline constexpr std::string_view kArchiverException = "dirizada.cache.ArchiverException";

/// An archive that cannot be unpacked: corrupt or truncated data, an entry
/// refused as unsafe, or a failure to write the unpacked files.
class ArchiverException : public platform::Failure {
 public:
  explicit ArchiverException(std::string message, std::exception_ptr cause = nullptr)
      : platform::Failure(kArchiverException, std::move(message), cause) {}
};

}  // namespace dirizada::cache
