/*
 * Loads libmagic's default database, which a null file name selects.
 */
#include <magic.h>

#include "dirizada/cache/mime_database.h"

namespace dirizada::cache {

int loadMimeDatabase(magic_set* cookie) { return magic_load(cookie, nullptr); }

}  // namespace dirizada::cache
