#pragma once

namespace brod::client {

/// Thrown where the launcher must end with a given status after it has told
/// the user why (a daemon that died while starting). Not a std::exception, so
/// no retry loop or failure report catches it; the launcher's main turns it
/// into the process's exit status.
struct ExitRequest {
  int status;
};

}  // namespace brod::client
