#pragma once
// Settings of one read. Reads use the defaults, except where the input may
// hold secrets: the configuration store leaves the hex dump out of its errors.

#include <cstdint>

namespace quenwick::jsonreader {

struct ReaderConfig {
  /// A scratch buffer grown past this many code units is replaced after a read.
  std::int32_t preferredCharBufSize = 4096;
  /// Rows of 16 bytes shown before and after the row of a fault in error dumps.
  std::int32_t hexDumpSize = 2;
  /// After the top-level value only whitespace may remain.
  bool checkForEndOfInput = true;
  bool appendHexDumpToParseException = true;
};

}  // namespace quenwick::jsonreader
