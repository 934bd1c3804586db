#pragma once
// A source of host credentials: one host's entry itself, or a file of them.

#include <string>
#include <variant>
#include <vector>

#include "dirizada/credentials/direct_credentials.h"
#include "dirizada/credentials/file_credentials.h"

namespace dirizada::credentials {

using Credentials = std::variant<DirectCredentials, FileCredentials>;

/// The entries the source stands for.
std::vector<DirectCredentials> get(const Credentials& source);
std::string toString(const Credentials& source);

}  // namespace dirizada::credentials
