#include "dirizada/paths/cache_path.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "dirizada/paths/util.h"
#include "dirizada/util/secret_mask.h"
#include "platform/char_class.h"
#include "platform/file_lock.h"
#include "platform/file_uri.h"
#include "platform/fs_path.h"
#include "platform/numeric.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::paths {
namespace {

constexpr std::string_view kStructureLockException = "dirizada.paths.CachePath$StructureLockException";
constexpr std::u16string_view kEscapedUnits = u" %$&+,:;=?@<>#";

[[noreturn]] void malformed(std::string message) {
  throw platform::Failure(kMalformedUrlException, std::move(message));
}

[[noreturn]] void invalid(std::string message) {
  throw platform::Failure(platform::kIllegalArgumentException, std::move(message));
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool hasControl(std::string_view text) {
  for (const char c : text) {
    if (isControl(c)) return true;
  }
  return false;
}

// The characters a URI may hold as they are, any non-ASCII byte included; a
// "%" must start a two-digit escape and at most one "#" may occur.
bool isSyntacticUri(std::string_view url) {
  static constexpr std::string_view kPunctuation = "-_.!~*'();/?:@&=+$,#";
  std::size_t hashes = 0;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (c >= 0x80 || std::isalnum(c)) continue;
    if (c == '%') {
      if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
        return false;
      }
      i += 2;
      continue;
    }
    if (kPunctuation.find(static_cast<char>(c)) == std::string_view::npos) return false;
    if (c == '#' && ++hashes > 1) return false;
  }
  return true;
}

std::filesystem::path localFileOfFileUrl(std::string_view url) {
  if (isSyntacticUri(url)) return platform::fsPathFromFileUri(url).text();
  return std::string(url.substr(url.starts_with("file:///") ? 7 : 5));
}

std::optional<double> parseDouble(const std::string& text) {
  const std::string_view trimmed = platform::trim(text);
  if (trimmed.empty()) return std::nullopt;
  const std::string digits(trimmed);
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  if (end != digits.c_str() + digits.size()) return std::nullopt;
  return value;
}

struct LockRegistry {
  std::mutex guard;
  std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> locks;
};

LockRegistry& lockRegistry() {
  static LockRegistry registry;
  return registry;
}

// The cache directories whose structure lock this thread holds: taking one
// again would wait on itself, so such an attempt fails instead.
thread_local std::set<std::string> heldStructureLocks;

// The structure lock files of the cache directories used last, kept open
// between acquisitions: every download takes the lock several times, and
// opening and closing the file each time cost a path walk and three system
// calls while all other downloads wait. A file is taken out while in use, so
// one closed to make room is never one that somebody holds.
class OpenStructureLocks {
 public:
  static OpenStructureLocks& get() {
    static auto* locks = new OpenStructureLocks();
    return *locks;
  }
  std::unique_ptr<platform::LockFile> take(const std::string& path) {
    std::lock_guard lock(guard_);
    const auto it = std::find_if(files_.begin(), files_.end(), [&](const auto& file) { return file->path() == path; });
    if (it == files_.end()) return nullptr;
    std::unique_ptr<platform::LockFile> file = std::move(*it);
    files_.erase(it);
    return file;
  }
  void give(std::unique_ptr<platform::LockFile> file) {
    std::unique_ptr<platform::LockFile> oldest;
    std::lock_guard lock(guard_);
    if (files_.size() == kKept) {
      oldest = std::move(files_.front());
      files_.erase(files_.begin());
    }
    files_.push_back(std::move(file));
  }

 private:
  static constexpr std::size_t kKept = 4;
  std::mutex guard_;
  std::vector<std::unique_ptr<platform::LockFile>> files_;
};

}  // namespace

CachePath::StructureLockException::StructureLockException(std::exception_ptr cause)
    : Failure(kStructureLockException, platform::describe(cause), cause) {}

CachePath::Settings CachePath::Settings::from(const platform::Properties& properties) {
  Settings settings;
  if (auto count = properties.get("dirizada.structure-lock-retry-count")) {
    if (auto value = platform::decodeInteger(*count, INT32_MIN, INT32_MAX)) settings.retryCount = *value;
  }
  if (auto delay = properties.get("dirizada.structure-lock-retry-initial-delay-ms")) {
    if (auto value = platform::decodeInteger(*delay, INT64_MIN, INT64_MAX)) settings.retryInitialDelayMs = *value;
  }
  // An unparseable multiplier falls back like the other two settings.
  if (auto multiplier = properties.get("dirizada.structure-lock-retry-multiplier")) {
    if (auto value = parseDouble(*multiplier)) settings.retryMultiplier = *value;
  }
  if (auto flag = properties.get("dirizada.cache.throw-exceptions")) {
    settings.throwExceptions = platform::equalsIgnoreCaseWord(*flag, u"true");
  }
  return settings;
}

const CachePath::Settings& CachePath::settings() {
  static const Settings settings = Settings::from(platform::Properties::process());
  return settings;
}

std::string CachePath::escape(std::string_view text) {
  std::u16string out;
  for (const char16_t unit : platform::toUtf16(platform::decodeUtf8Replacing(text))) {
    if (unit < 0x81 && kEscapedUnits.find(unit) == std::u16string_view::npos) {
      out.push_back(unit);
      continue;
    }
    const auto code = [](unsigned value) { return static_cast<char16_t>(value < 10 ? u'0' + value : value + 55); };
    out.push_back(u'%');
    out.push_back(code(unit >> 4));
    out.push_back(code(unit & 0xF));
  }
  return platform::fromUtf16(out);
}

std::filesystem::path CachePath::localFile(std::string_view url, const std::filesystem::path& cache,
                                           const std::optional<std::string>& user, bool localArtifactsShouldBeCached) {
  const std::string shown = util::maskUrlUserInfo(url);
  if (hasControl(url)) invalid("URL " + shown + " contains a control character");
  if (user && (hasControl(*user) || user->find_first_of("/\\") != std::string::npos)) {
    invalid("User name of URL " + shown + " contains a path separator or a control character");
  }
  if (url.starts_with("file:/") && !localArtifactsShouldBeCached) return localFileOfFileUrl(url);

  const std::string safeUrl = util::withoutUrlPassword(url);
  const auto colon = safeUrl.find(':');
  if (colon == std::string::npos || colon == 0 || safeUrl[0] == '/') malformed("No protocol found in URL " + shown);
  const std::string protocol = safeUrl.substr(0, colon);
  std::string_view rest = std::string_view(safeUrl).substr(colon + 1);
  if (rest.starts_with("///")) {
    rest.remove_prefix(3);
  } else if (rest.starts_with("/")) {
    rest.remove_prefix(1);
  } else {
    malformed("URL " + shown + " doesn't contain an absolute path");
  }
  std::string remainder(rest);
  if (remainder.ends_with("/")) remainder += ".directory";
  remainder.erase(
      0, remainder.find_first_not_of('/') == std::string::npos ? remainder.size() : remainder.find_first_not_of('/'));
  if (user) remainder = *user + "@" + remainder;

  const auto base = platform::FsPath::parse(cache.string()).normalize();
  const auto resolved = base.resolve(escape(protocol + "/" + remainder));
  if (resolved.normalize() != resolved) invalid(shown + " contains at least one redundant path element");
  return resolved.text();
}

std::filesystem::path CachePath::lockFile(const std::filesystem::path& file) {
  return file.parent_path() / (file.filename().string() + ".lock");
}

std::filesystem::path CachePath::temporaryFile(const std::filesystem::path& file) {
  std::string name = ".";
  name += file.filename().string();
  name += ".part";
  return file.parent_path() / name;
}

std::mutex& CachePath::lockFor(const std::filesystem::path& path) {
  auto& registry = lockRegistry();
  const std::string key = "dirizada-jvm-lock-" + path.string();
  std::lock_guard guard(registry.guard);
  auto& slot = registry.locks[key];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

void CachePath::withStructureLockOnce(const std::filesystem::path& cache, const std::function<void()>& action,
                                      const Settings& settings) {
  const auto refuse = [&](std::exception_ptr cause) {
    if (settings.throwExceptions) std::rethrow_exception(cause);
    throw StructureLockException(cause);
  };
  // Keyed by the absolute, normalised path so another spelling of the same
  // directory is caught as well.
  const std::string heldKey = platform::FsPath::parse(cache.string()).toAbsolute().normalize().text();
  if (heldStructureLocks.contains(heldKey)) {
    refuse(std::make_exception_ptr(platform::Failure("java.nio.channels.OverlappingFileLockException",
                                                     cache.string() + " is already locked by this thread")));
  }
  std::lock_guard inProcess(lockFor(cache));
  const std::string lockPath = (cache / ".structure.lock").string();
  std::unique_ptr<platform::LockFile> file = OpenStructureLocks::get().take(lockPath);
  for (;;) {
    if (!file) {
      Util::createDirectories(cache);
      try {
        file = std::make_unique<platform::LockFile>(lockPath);
      } catch (const platform::IoFailure&) {
        refuse(std::current_exception());
      }
    }
    file->lock();
    // The file stays in place: removing it would let a waiter on the old file
    // and a creator of a new one hold the lock at the same time. Should
    // another program delete it all the same, a lock on it excludes nobody.
    if (file->isStillAtPath()) break;
    file.reset();
  }
  heldStructureLocks.insert(heldKey);
  struct Release {
    std::unique_ptr<platform::LockFile> file;
    const std::string key;
    ~Release() {
      heldStructureLocks.erase(key);
      file->unlock();
      OpenStructureLocks::get().give(std::move(file));
    }
  } release{std::move(file), heldKey};
  action();
}

void CachePath::withStructureLockErased(const std::filesystem::path& cache, const std::function<void()>& action,
                                        const Settings& settings) {
  std::int64_t delay = settings.retryInitialDelayMs;
  for (std::int32_t attempt = 1; attempt < settings.retryCount; ++attempt) {
    try {
      withStructureLockOnce(cache, action, settings);
      return;
    } catch (const StructureLockException&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max<std::int64_t>(delay, 0)));
      delay = platform::saturatingInt64(static_cast<double>(delay) * settings.retryMultiplier);
    }
  }
  withStructureLockOnce(cache, action, settings);
}

}  // namespace dirizada::paths
