#include <sys/stat.h>

#include "platform/fs_path.h"

namespace platform {

bool FsPath::isDirectory() const {
  struct stat status {};
  return ::stat(text_.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace platform
