/*
 * Reads files without following a final link, prepares directories that only their owner may write
 * to, and makes paths absolute or canonical. createPrivateDirectories() first has
 * makeDirectories() build the tree, then checks the last directory's owner and mode. Failed calls
 * report through errno, which throwErrno() reads, so no other call may change it in between.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/failure.h"
#include "platform/fs.h"

namespace platform {
namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
  if (errno == ENOENT) throw Failure(kNoSuchFileException, path);
  throw ioFailure(what + " " + path + ": " + std::strerror(errno));
}

void makeDirectories(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) throw ioFailure("Not a directory: " + path);
    return;
  }
  auto slash = path.find_last_of('/');
  // Parents come first, by recursion. It ends at an existing directory, at a name without a slash,
  // or just below "/".
  if (slash != std::string::npos && slash > 0) makeDirectories(path.substr(0, slash));
  // EEXIST is accepted because another process may create the directory after the stat above.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throwErrno("Cannot create directory", path);
}

}  // namespace

std::string readFileNoFollow(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ELOOP) throw ioFailure("Refusing to follow a symbolic link: " + path);
    throwErrno("Cannot open", path);
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      content.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      break;
    } else if (errno != EINTR) {
      // close() may overwrite errno, which throwErrno() needs.
      int saved = errno;
      ::close(fd);
      errno = saved;
      throwErrno("Cannot read", path);
    }
  }
  ::close(fd);
  return content;
}

void createPrivateDirectories(const std::string& path) {
  std::string target = path.empty() ? "." : path;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  makeDirectories(target);
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) throwErrno("Cannot inspect directory", target);
  if (info.st_uid != ::getuid()) {
    throw ioFailure("Refusing to use " + target + ": the directory belongs to another user (uid " +
                    std::to_string(info.st_uid) + ")");
  }
  // The mask 07777 strips the file type bits from st_mode. A mode of 0775 becomes 0755; without
  // group or other write bits, chmod is not called.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
      ::chmod(target.c_str(), info.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) != 0) {
    throwErrno("Cannot restrict the permissions of", target);
  }
}

std::string absolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) throwErrno("Cannot read the working directory", path);
  std::string cwd(buffer);
  if (path.empty()) return cwd;
  // A working directory of "/" already ends in the separator.
  return cwd == "/" ? "/" + path : cwd + "/" + path;
}

std::string canonicalPath(const std::string& path) {
  char buffer[PATH_MAX];
  // realpath needs the whole path to exist; the error names the path as the caller gave it.
  if (::realpath(absolutePath(path).c_str(), buffer) == nullptr) throwErrno("Cannot resolve", path);
  return buffer;
}

}  // namespace platform
