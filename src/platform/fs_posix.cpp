#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/interrupted_posix.h"
#include "platform/system_facts.h"

namespace platform {
namespace {

IoFailure systemFailure(const std::filesystem::path& path, int error) {
  return ioFailure(path.string() + ": " + std::strerror(error));
}

// Closes the descriptor on every path out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  /// Closes now, reporting the error a deferred write may surface here.
  int close() {
    int status = ::close(fd_);
    fd_ = -1;
    return status == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes everything, then closes; gives 0 or the first errno.
int writeAllAndClose(Descriptor& file, std::string_view content) {
  const int error = posix::writeAll([&](const char* at, std::size_t n) { return ::write(file.get(), at, n); },
                                    content.data(), content.size());
  return error != 0 ? error : file.close();
}

// From the kernel's generator: std::random_device probes the processor first,
// which costs a launcher run more than everything else this file does.
std::uint64_t randomSeed() {
  std::uint64_t seed = 0;
  if (::getentropy(&seed, sizeof seed) != 0) {
    seed = static_cast<std::uint64_t>(::getpid()) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return seed;
}

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
  static thread_local std::mt19937_64 random{randomSeed()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
  std::string name(1, '.');
  name += path.filename().string();
  name += suffix;
  std::filesystem::path temporary = path;
  temporary.replace_filename(name);
  return temporary;
}

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
  if (errno == ENOENT) throw Failure(kNoSuchFileException, path);
  throw ioFailure(what + " " + path + ": " + std::strerror(errno));
}

std::string readAll(int fd, const std::filesystem::path& path) {
  std::string content;
  // One page: the files a warm run reads are a few hundred bytes, and a
  // larger buffer on the stack would reach pages the run never touches
  // otherwise, each a page fault.
  char buffer[4096];
  for (;;) {
    const ssize_t got = posix::retryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); });
    if (got < 0) throw systemFailure(path, errno);
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string readFile(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw systemFailure(path, errno);
  return readAll(file.get(), path);
}

std::optional<std::string> readFileIfExists(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    int error = errno;
    // Only a path that leads nowhere counts as missing (a part of it missing,
    // or not a folder, say); one that cannot be opened for another reason is
    // a failure.
    struct stat info {};
    if (error == ENOENT || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    throw systemFailure(path, error);
  }
  return readAll(file.get(), path);
}

BoundedRead readFileWithin(const std::filesystem::path& path, std::uint64_t limit) {
  // Opened first and then looked at through the descriptor: a path walk costs
  // more than a look at what is open, and a warm cache reads little else.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return {BoundedRead::Kind::Missing, {}};
    // A directory this user may not list is still a directory.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {BoundedRead::Kind::Directory, {}};
    throw systemFailure(path, error);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw systemFailure(path, errno);
  if (S_ISDIR(info.st_mode)) return {BoundedRead::Kind::Directory, {}};
  if (static_cast<std::uint64_t>(info.st_size) > limit) return {BoundedRead::Kind::TooLarge, {}};
  return {BoundedRead::Kind::Content, readAll(file.get(), path)};
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) throw systemFailure(path, errno);
  if (int error = writeAllAndClose(file, content)) throw systemFailure(path, error);
}

static void replaceWithMode(const std::filesystem::path& path, std::string_view content, mode_t mode) {
  std::filesystem::path temporary;
  int fd;
  do {
    temporary = temporarySibling(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) throw systemFailure(temporary, errno);
  Descriptor file(fd);
  int error = writeAllAndClose(file, content);
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw systemFailure(path, error);
  }
}

void replaceFileAtomically(const std::filesystem::path& path, std::string_view content) {
  replaceWithMode(path, content, 0666);
}

void replacePrivateFileAtomically(const std::filesystem::path& path, std::string_view content) {
  replaceWithMode(path, content, 0600);
}

std::string fileIdentity(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? "absent" : "error " + std::to_string(errno);
  }
  auto nanos = [](const struct timespec& time) {
    return std::to_string(static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec);
  };
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
         nanos(info.st_mtim) + ":" + nanos(info.st_ctim);
}

std::int64_t modifiedMillis(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

void setModifiedMillis(const std::filesystem::path& path, std::int64_t millis) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {millis / 1000, (millis % 1000) * 1000000}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw ioFailure(path.string() + ": " + std::strerror(errno));
}

void touchFile(const std::filesystem::path& path, std::int64_t millis) {
  // Through the open descriptor: one path walk, and no window in which
  // another process could replace the file between creating and dating it.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (file.get() < 0) throw systemFailure(path, errno);
  const struct timespec times[2] = {{0, UTIME_OMIT}, {millis / 1000, (millis % 1000) * 1000000}};
  if (::futimens(file.get(), times) != 0) throw systemFailure(path, errno);
  if (int error = file.close()) throw systemFailure(path, error);
}

void removeEntriesWithPrefix(const std::filesystem::path& directory, std::string_view prefix) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  // Names are collected first: deleting while the listing runs may make the
  // system skip entries.
  std::vector<std::string> matches;
  while (const struct dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name.starts_with(prefix) && name != "." && name != "..") matches.emplace_back(name);
  }
  for (const std::string& name : matches) ::unlinkat(::dirfd(listing), name.c_str(), 0);
  ::closedir(listing);
}

void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw ioFailure("cannot move " + from.string() + " to " + to.string() + ": " + std::strerror(errno));
  }
}

bool exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string readFileNoFollow(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (file.get() < 0) {
    if (errno == ELOOP) throw ioFailure("Refusing to follow a symbolic link: " + path);
    throwErrno("Cannot open", path);
  }
  return readAll(file.get(), path);
}

std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t limit) {
  // Non-blocking, so that a pipe in its place cannot stall the open.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > limit) {
    return std::nullopt;
  }
  std::string content(limit + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    ssize_t count = ::read(file.get(), content.data() + size, content.size() - size);
    if (count > 0) {
      size += static_cast<std::size_t>(count);
      if (size > limit) return std::nullopt;  // grew since the fstat
    } else if (count == 0) {
      content.resize(size);
      return content;
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
}

void createPrivateDirectories(const std::string& path) {
  std::string target = path.empty() ? "." : path;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  struct stat info {};
  // An existing directory, the common case, costs one look-up.
  if (::stat(target.c_str(), &info) != 0) {
    createDirectories(target);
    if (::stat(target.c_str(), &info) != 0) throwErrno("Cannot inspect directory", target);
  }
  if (!S_ISDIR(info.st_mode)) throw ioFailure("Not a directory: " + target);
  if (info.st_uid != ::getuid()) {
    throw ioFailure("Refusing to use " + target + ": the directory belongs to another user (uid " +
                    std::to_string(info.st_uid) + ")");
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
      ::chmod(target.c_str(), info.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) != 0) {
    throwErrno("Cannot restrict the permissions of", target);
  }
}

std::string system::workingDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) {
    throw ioFailure(std::string("Cannot read the working directory: ") + std::strerror(errno));
  }
  return std::string(buffer);
}

std::string absolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  const std::string& cwd = workingDirectory();
  if (path.empty()) return cwd;
  return cwd == "/" ? "/" + path : cwd + "/" + path;
}

std::string canonicalPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(absolutePath(path).c_str(), buffer) == nullptr) throwErrno("Cannot resolve", path);
  return buffer;
}

}  // namespace platform
