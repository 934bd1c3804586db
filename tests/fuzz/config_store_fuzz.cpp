// The configuration store: a file flattened into dotted names, then every
// kind of key decoded from it.

#include "fuzz/fuzz_input.h"
#include "ruvov/cli/config/config_db.h"
#include "ruvov/cli/config/keys.h"
#include "ruvov/cli/config/password_option.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ruvov::cli::config::ConfigDb;
  const auto db = ConfigDb::apply(std::span(data, size), "config.json");
  // A file reference holding a NUL is refused by the path parser with an
  // exception, as the platform's paths refuse it.
  if (db.isRight()) {
    const ruvov::cli::config::Keys& keys = ruvov::cli::config::Keys::get();
    brod::fuzz::refusalsAllowed([&] {
      db.right().get(keys.userName);
      db.right().get(keys.actions);
      db.right().get(keys.repositoryMirrors);
    });
    brod::fuzz::refusalsAllowed([&] { db.right().get(keys.proxyPassword); });
    brod::fuzz::refusalsAllowed([&] { db.right().get(keys.repositoryCredentials); });
    brod::fuzz::refusalsAllowed([&] { db.right().get(keys.publishCredentials); });
  }
  brod::fuzz::refusalsAllowed([&] { ruvov::cli::config::PasswordOption::parse(brod::fuzz::textOf(data, size)); });
  return 0;
}
