#pragma once
// How the configuration store reads JSON. The file and its entries may hold
// inline secrets ("value:…"); a dump of the bytes around a syntax error would
// show them in the clear, so reader errors here name only the offset.

#include "quenwick/jsonreader/reader_config.h"

namespace ruvov::cli::config {

inline quenwick::jsonreader::ReaderConfig secretSafeReading() {
  quenwick::jsonreader::ReaderConfig config;
  config.appendHexDumpToParseException = false;
  return config;
}

}  // namespace ruvov::cli::config
