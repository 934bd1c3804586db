#include <magic.h>

#include <filesystem>
#include <string>

#include "dirizada/cache/mime_database.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace dirizada::cache {

int loadMimeDatabase(magic_set* cookie) {
  // libmagic would look under HOME and LOCALAPPDATA first, and open files by
  // their ANSI names, which cannot spell every folder. So the database shipped
  // beside the executable (and the resolver module) is read here and handed
  // over as a buffer, which must outlive the handle: one handle serves the
  // process, and so does this buffer.
  static const std::string database =
      platform::readFile(std::filesystem::path(platform::executablePath()).parent_path() / "magic.mgc");
  void* buffers[] = {const_cast<char*>(database.data())};
  std::size_t sizes[] = {database.size()};
  return magic_load_buffers(cookie, buffers, sizes, 1);
}

}  // namespace dirizada::cache
