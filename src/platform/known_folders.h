#pragma once
// What Windows keeps per user beside the environment: its known folders
// (the profile, roaming and local application data) and the user's own
// environment variables in the registry. Windows only; on other systems
// nothing asks.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The path of the current user's known folder with this identifier, a GUID
/// text with or without braces ("F1B32785-6FBA-4FCF-9D55-7B8E7F157091" is
/// LocalAppData). Throws an IoFailure for a malformed identifier or a folder
/// the system cannot give.
std::string knownFolderPath(std::string_view id);

/// The user's environment variable as stored for new sessions (not this
/// process's environment); none when it is not set. Throws an IoFailure
/// when the store cannot be read.
std::optional<std::string> userEnvironmentVariable(std::string_view name);

}  // namespace platform
