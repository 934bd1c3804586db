#include "dirizada/paths/cache_path.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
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
// Which units below U+0081 escape; every unit from there up does.
constexpr auto kEscapedBelow0x81 = [] {
  std::array<bool, 0x81> escaped{};
  for (const char16_t unit : kEscapedUnits) escaped[unit] = true;
  return escaped;
}();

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

// Where a backslash separates paths (Windows) it stays a character of its
// segment, as "%5C", as it is on POSIX systems: no URL gains path elements
// there, or climbs out of the cache through "..". ("%" itself is escaped, so
// no two URLs meet.)
std::string escapeBackslashWhereItSeparates(std::string path) {
  if (platform::Properties::process().getOr("file.separator", "/") != "\\") return path;
  std::string escaped;
  for (const char c : path) {
    if (c == '\\') {
      escaped += "%5C";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Whether a "." or ".." lies between separators ("/" or a backslash) or the ends.
bool hasDotElement(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    const std::string_view element = path.substr(start, i - start);
    if (element == "." || element == "..") return true;
    start = i + 1;
  }
  return false;
}

std::filesystem::path localFileOfFileUrl(std::string_view url) {
  if (isSyntacticUri(url)) return platform::fsPathFromFileUri(url).text();
  return platform::fsPathOfFileUriPath(url.substr(url.starts_with("file:///") ? 7 : 5)).text();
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

// How this process holds the structure lock of one cache directory. The
// file lock excludes other processes; the threads of this process share it.
// What they do under it (create lock files, download files and their
// directories, move finished files in) never conflicts between them, and
// queueing them one at a time made every download wait for all the others.
// A hold lasts while any thread is inside. No thread joins a hold older than
// kLongestSharedHold, so another process waiting for the file gets its turn.
struct SharedHold {
  std::condition_variable changed;
  int inside = 0;
  bool taking = false;
  std::chrono::steady_clock::time_point since;
  std::unique_ptr<platform::LockFile> file;
};

constexpr std::chrono::milliseconds kLongestSharedHold{20};

struct RegistryEntry {
  std::mutex lock;
  // Guarded by `lock`.
  SharedHold hold;
};

struct LockRegistry {
  std::mutex guard;
  std::map<std::string, std::unique_ptr<RegistryEntry>, std::less<>> entries;
};

LockRegistry& lockRegistry() {
  static LockRegistry registry;
  return registry;
}

RegistryEntry& registryEntry(const std::filesystem::path& path) {
  auto& registry = lockRegistry();
  const std::string key = "dirizada-jvm-lock-" + path.string();
  std::lock_guard guard(registry.guard);
  auto& slot = registry.entries[key];
  if (!slot) slot = std::make_unique<RegistryEntry>();
  return *slot;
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

// The structure lock file of `cache`, locked, and still the file at its
// path: a lock on a file deleted meanwhile would exclude nobody. `refuse`
// reports a file that cannot be opened.
template <class Refuse>
std::unique_ptr<platform::LockFile> lockedStructureFile(const std::filesystem::path& cache, const Refuse& refuse) {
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
    // and a creator of a new one hold the lock at the same time.
    if (file->isStillAtPath()) return file;
    file.reset();
  }
}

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
  // Each unit written is below U+D800, so it is written as UTF-8 on its own;
  // an ASCII text, every URL nearly, is its own units and is not converted.
  std::string out;
  out.reserve(text.size());
  const auto append = [&out](char16_t unit) {
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      platform::appendUtf8(out, unit);
    }
  };
  const auto escapeUnit = [&append](char16_t unit) {
    const auto code = [](unsigned value) { return static_cast<char16_t>(value < 10 ? u'0' + value : value + 55); };
    append(u'%');
    append(code(unit >> 4));
    append(code(unit & 0xF));
  };
  const auto kept = [](char16_t unit) { return unit < 0x81 && !kEscapedBelow0x81[unit]; };
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Every cached file's path is escaped, so the runs kept as they are are
    // copied whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto unit = static_cast<char16_t>(text[i]);
      if (kept(unit)) continue;
      out.append(text.substr(run, i - run));
      escapeUnit(unit);
      run = i + 1;
    }
    out.append(text.substr(run));
  } else {
    for (const char16_t unit : platform::toUtf16(platform::decodeUtf8Replacing(text))) {
      if (kept(unit)) {
        append(unit);
      } else {
        escapeUnit(unit);
      }
    }
  }
  return out;
}

std::filesystem::path CachePath::localFile(std::string_view url, const std::filesystem::path& cache,
                                           const std::optional<std::string>& user, bool localArtifactsShouldBeCached) {
  // Only a refusal shows the URL.
  const auto shown = [url] { return util::maskUrlUserInfo(url); };
  if (hasControl(url)) invalid("URL " + shown() + " contains a control character");
  if (user && (hasControl(*user) || user->find_first_of("/\\") != std::string::npos)) {
    invalid("User name of URL " + shown() + " contains a path separator or a control character");
  }
  if (url.starts_with("file:/") && !localArtifactsShouldBeCached) {
    // A name of the URL must not climb out of the repository once decoded,
    // as "1%2F..%2F.." in a version would.
    if (platform::fileUriHidesPathStructure(url)) {
      invalid("URL " + shown() + " hides a path separator or a \".\" or \"..\" element in escapes");
    }
    return localFileOfFileUrl(url);
  }

  const std::string safeUrl = util::withoutUrlPassword(url);
  const auto colon = safeUrl.find(':');
  if (colon == std::string::npos || colon == 0 || safeUrl[0] == '/') malformed("No protocol found in URL " + shown());
  const std::string protocol = safeUrl.substr(0, colon);
  std::string_view rest = std::string_view(safeUrl).substr(colon + 1);
  if (rest.starts_with("///")) {
    rest.remove_prefix(3);
  } else if (rest.starts_with("/")) {
    rest.remove_prefix(1);
  } else {
    malformed("URL " + shown() + " doesn't contain an absolute path");
  }
  std::string remainder(rest);
  if (remainder.ends_with("/")) remainder += ".directory";
  remainder.erase(
      0, remainder.find_first_not_of('/') == std::string::npos ? remainder.size() : remainder.find_first_not_of('/'));
  if (user) remainder = *user + "@" + remainder;

  const auto base = platform::FsPath::parse(cache.string()).normalize();
  const std::string relative = escapeBackslashWhereItSeparates(escape(protocol + "/" + remainder));
  const auto resolved = base.resolve(relative);
  // Below a normalized base only a "." or ".." element of the relative part
  // can make the normalized path differ, and most URLs have none.
  if (hasDotElement(relative) && resolved.normalize() != resolved) {
    invalid(shown() + " contains at least one redundant path element");
  }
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

std::mutex& CachePath::lockFor(const std::filesystem::path& path) { return registryEntry(path).lock; }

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
  RegistryEntry& entry = registryEntry(cache);
  SharedHold& hold = entry.hold;
  std::unique_lock inProcess(entry.lock);
  hold.changed.wait(inProcess, [&] {
    return !hold.taking && (hold.inside == 0 || std::chrono::steady_clock::now() - hold.since < kLongestSharedHold);
  });
  if (hold.inside == 0) {
    hold.taking = true;
    inProcess.unlock();
    std::unique_ptr<platform::LockFile> file;
    try {
      file = lockedStructureFile(cache, refuse);
    } catch (...) {
      inProcess.lock();
      hold.taking = false;
      hold.changed.notify_all();
      throw;
    }
    inProcess.lock();
    hold.taking = false;
    hold.file = std::move(file);
    hold.since = std::chrono::steady_clock::now();
    hold.changed.notify_all();
  }
  ++hold.inside;
  inProcess.unlock();
  heldStructureLocks.insert(heldKey);
  struct Release {
    RegistryEntry& entry;
    const std::string key;
    ~Release() {
      heldStructureLocks.erase(key);
      std::lock_guard inProcess(entry.lock);
      if (--entry.hold.inside > 0) return;
      entry.hold.file->unlock();
      OpenStructureLocks::get().give(std::move(entry.hold.file));
      entry.hold.changed.notify_all();
    }
  } release{entry, heldKey};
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
