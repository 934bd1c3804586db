#pragma once
// Where libmagic's compiled type database comes from on each system.

struct magic_set;

namespace dirizada::cache {

/// Loads the type database into `cookie`, as magic_load does: 0 on success,
/// -1 with the reason in magic_error. On Linux it is the system's own; on
/// Windows, which has none, it is the "magic.mgc" shipped beside the
/// executable. Throws a Failure when that file cannot be read.
int loadMimeDatabase(magic_set* cookie);

}  // namespace dirizada::cache
