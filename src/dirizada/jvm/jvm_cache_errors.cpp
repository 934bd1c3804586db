/*
 * Builds the message texts and fields of the JVM cache's failures. A constructor passes a fixed
 * type name and a finished message up to platform::Failure, and its own fields are filled after
 * that. The failures about an unpacked archive go through ArchiveContentException, which keeps the
 * directory and the URL for them.
 */
#include "dirizada/jvm/jvm_cache_errors.h"

namespace dirizada::jvm {
namespace {

// The names "bin" and "lib" give "bin, lib"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

// The base is initialised before id_, so the message still reads the full id; the move has to come
// second.
MalformedJvmId::MalformedJvmId(std::string id)
    : JvmCacheException("dirizada.jvm.JvmCache$MalformedJvmId", "Malformed JVM id '" + id + "'"), id_(std::move(id)) {}

NoIndexSpecified::NoIndexSpecified()
    : JvmCacheException("dirizada.jvm.JvmCache$NoIndexSpecified", "No index specified") {}

JvmNotFoundInIndex::JvmNotFoundInIndex(std::string id, std::string reason)
    : JvmCacheException("dirizada.jvm.JvmCache$JvmNotFoundInIndex", "JVM " + id + " not found in index: " + reason),
      id_(std::move(id)),
      reason_(std::move(reason)) {}

UnsafeJvmArchiveUrl::UnsafeJvmArchiveUrl(std::string url)
    : JvmCacheException("dirizada.jvm.JvmCache$UnsafeJvmArchiveUrl",
                        "JVM archives are only taken from https: or file: URLs, not " + url),
      url_(std::move(url)) {}

ArchiveContentException::ArchiveContentException(std::string_view typeName, std::string message,
                                                 std::filesystem::path directory, std::string archiveUrl)
    : JvmCacheException(typeName, std::move(message)),
      directory_(std::move(directory)),
      archiveUrl_(std::move(archiveUrl)) {}

// directory and archiveUrl are passed on as copies, because the message argument beside them reads
// both and C++ does not fix the order in which arguments are evaluated.
EmptyArchive::EmptyArchive(std::filesystem::path directory, std::string archiveUrl)
    : ArchiveContentException("dirizada.jvm.JvmCache$EmptyArchive",
                              directory.string() + " is empty (from " + archiveUrl + ")", directory, archiveUrl) {}

NoDirectoryFoundInArchive::NoDirectoryFoundInArchive(std::filesystem::path directory, std::string archiveUrl)
    : ArchiveContentException("dirizada.jvm.JvmCache$NoDirectoryFoundInArchive",
                              directory.string() + " does not contain a directory (from " + archiveUrl + ")", directory,
                              archiveUrl) {}

// joined reads names while the base is being built, ahead of the move into rootNames_.
UnexpectedContentInArchive::UnexpectedContentInArchive(std::filesystem::path directory, std::string archiveUrl,
                                                       std::vector<std::string> names)
    : ArchiveContentException(
          "dirizada.jvm.JvmCache$UnexpectedContentInArchive",
          "Unexpected content at the root of " + directory.string() + " (from " + archiveUrl + "): " + joined(names),
          directory, archiveUrl),
      rootNames_(std::move(names)) {}

}  // namespace dirizada::jvm
