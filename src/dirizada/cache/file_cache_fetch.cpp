// Texts through the cache: descriptors, metadata, directory pages and their
// listings, after the same download and checks as any other file.

#include <algorithm>
#include <filesystem>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/file_cache.h"
#include "dirizada/cache/internal/windows_retries.h"
#include "dirizada/util/web_page.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace dirizada::cache {
namespace {

using Text = util::Either<std::string, std::string>;

constexpr std::string_view kListingSuffix = "/.links";

std::string canonicalText(const std::filesystem::path& path) {
  try {
    return platform::canonicalPath(path.string());
  } catch (const std::exception&) {
    return std::filesystem::absolute(path).lexically_normal().string();
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? "\n" : "") + names[i];
  return text;
}

// Names go into a page of ours, so markup in a file name stays text.
std::string htmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

Text woops(const std::filesystem::path& directory) {
  return util::Left("Woops: " + canonicalText(directory) + " is a directory");
}

Text notFound(const std::filesystem::path& missing) { return util::Left(canonicalText(missing) + " not found"); }

platform::IoFailure tooLargeForText() {
  return platform::ioFailure("larger than " + std::to_string(FileCache::kMaxTextBytes) + " bytes, not read as text");
}

Text couldNotRead(const std::filesystem::path& file, const std::exception_ptr& failure) {
  const std::optional<std::string> message = platform::messageOf(failure);
  return util::Left("Could not read (file:" + canonicalText(file) + "): " + message.value_or("null"));
}

// The content of a file that must not be larger than the text bound. On
// Windows a read refused while another program has the file is repeated.
std::string readText(const std::filesystem::path& file, const internal::Retry& retry) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (!error && size > FileCache::kMaxTextBytes) throw tooLargeForText();
  return platform::decodeUtf8Replacing(
      retry.retry([&] { return platform::readFile(file); }, internal::accessDeniedOnWindows));
}

// A listing page, or the names a directory's page was listed into before.
Text readListing(const std::filesystem::path& file, const util::Artifact& artifact, const internal::Retry& retry) {
  try {
    const std::filesystem::path links = auxiliaryFile(file, "links");
    if (file.filename() == ".directory" && std::filesystem::is_regular_file(links))
      return util::Right(readText(links, retry));
    return util::Right(joined(util::WebPage::listElements(artifact.url, readText(file, retry))));
  } catch (...) {
    return couldNotRead(file, std::current_exception());
  }
}

// The text of a file after one look at it, or none when it is a directory:
// a warm lookup is made of little else, and each look is a path walk.
std::optional<Text> readContent(const std::filesystem::path& file, const internal::Retry& retry) {
  platform::BoundedRead look;
  try {
    look = retry.retry([&] { return platform::readFileWithin(file, FileCache::kMaxTextBytes); },
                       internal::accessDeniedOnWindows);
  } catch (...) {
    return couldNotRead(file, std::current_exception());
  }
  switch (look.kind) {
    case platform::BoundedRead::Kind::Missing:
      return notFound(file);
    case platform::BoundedRead::Kind::Directory:
      return std::nullopt;
    case platform::BoundedRead::Kind::TooLarge:
      return couldNotRead(file, std::make_exception_ptr(tooLargeForText()));
    case platform::BoundedRead::Kind::Content:
      break;
  }
  return util::Right(platform::decodeUtf8Replacing(look.content));
}

Text localDirectory(const std::filesystem::path& directory, bool listing) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return platform::toUtf16(a) < platform::toUtf16(b); });
  if (listing) return util::Right(joined(names));
  std::string entries;
  for (const std::string& name : names) {
    const std::string shown = htmlEscaped(name);
    entries += "<li><a href=\"" + shown + "\">" + shown + "</a></li>";
  }
  return util::Right("<!DOCTYPE html>\n<html>\n<head></head>\n<body>\n<ul>\n" + entries +
                     "\n</ul>\n</body>\n</html>\n");
}

// The names a cached directory page lists, or a local directory's entries.
Text listingOf(const std::filesystem::path& file, const util::Artifact& artifact, const internal::Retry& retry) {
  const std::filesystem::file_status status = std::filesystem::status(file);
  if (!std::filesystem::exists(status)) return notFound(file);
  if (!std::filesystem::is_directory(status)) return readListing(file, artifact, retry);
  if (artifact.url.starts_with("file:")) return localDirectory(file, true);
  const std::filesystem::path page = file / ".directory";
  const std::filesystem::file_status pageStatus = std::filesystem::status(page);
  if (!std::filesystem::exists(pageStatus)) return notFound(page);
  if (std::filesystem::is_directory(pageStatus)) return woops(file);
  return readListing(page, artifact, retry);
}

// The text a cached file gives: its content, or for a directory its page
// (or listing).
Text textOf(const std::filesystem::path& file, bool listing, const util::Artifact& artifact,
            const internal::Retry& retry) {
  if (listing) return listingOf(file, artifact, retry);
  if (std::optional<Text> text = readContent(file, retry)) return std::move(*text);
  if (artifact.url.starts_with("file:")) return localDirectory(file, false);
  if (std::optional<Text> page = readContent(file / ".directory", retry)) return std::move(*page);
  return woops(file);
}

}  // namespace

std::vector<FileCache::Fetch> FileCache::fetchs() const {
  const Snapshot self = std::make_shared<const FileCache>(*this);
  std::vector<Fetch> fetches;
  for (const CachePolicy* policy : cachePolicies) {
    fetches.push_back(
        [self, policy](const util::Artifact& artifact) { return fetchPerPolicy(self, artifact, policy); });
  }
  return fetches;
}

util::EitherT<std::string, std::string> FileCache::fetchPerPolicy(const Snapshot& self, const util::Artifact& requested,
                                                                  const CachePolicy* policy) {
  const bool listing = requested.url.ends_with(kListingSuffix);
  const ArtifactPtr artifact = std::make_shared<const util::Artifact>(
      listing ? requested.withUrl(requested.url.substr(0, requested.url.size() - std::string_view(".links").size()))
              : requested);
  // One step after the file is had: each step is a continuation with its
  // own allocations, and a warm lookup is made of little else.
  return util::EitherT<std::string, std::string>(
      filePerPolicy(self, artifact, policy, self->retry)
          .computation()
          .map([artifact, listing, retry = self->retry0()](const FileResult::Result& found) -> Text {
            if (found.isLeft()) return util::Left(found.left()->description());
            return textOf(found.right(), listing, *artifact, retry);
          }));
}

}  // namespace dirizada::cache
