/*
 * Checks a string store that starts out filled with JVM-style seeds and tells user settings apart
 * from them. An entry counts as user-set when its value differs from its seed or it has none,
 * whatever calls led there. Most tests build a store of their own; the last one writes to the
 * process-wide store and leaves its test.thread entries there.
 */
#include "platform/properties.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace platform {
namespace {

TEST(Properties, SeededWithTheJvmSpellingsPartsCompare) {
  Properties store;
  const std::pair<const char*, const char*> fixed[] = {
      {"java.io.tmpdir", "/tmp"}, {"java.version", "23.0.1"}, {"java.class.path", ""}, {"file.separator", "/"},
      {"path.separator", ":"},    {"line.separator", "\n"},   {"os.name", "Linux"},
  };
  for (const auto& [name, value] : fixed) EXPECT_EQ(store.get(name), value) << name;
  // The JVM's names: a 64-bit x86 machine is amd64 here, though uname calls it x86_64.
  const std::string arch = store.getOr("os.arch", "");
  EXPECT_TRUE(arch == "amd64" || arch == "aarch64") << arch;
  EXPECT_FALSE(store.getOr("os.version", "").empty());
  EXPECT_EQ(store.get("user.dir"), std::filesystem::current_path().string());
  EXPECT_FALSE(store.getOr("user.home", "").empty());
  EXPECT_TRUE(store.userSet().empty());
}

TEST(Properties, UserHomeComesFromThePasswordDatabaseNotHome) {
  const std::string seeded = Properties().getOr("user.home", "");
  const char* home = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer; after that, home serves just as a null
  // check.
  const std::string saved = home ? home : "";
  setenv("HOME", "/nonexistent-home-for-test", 1);
  // A new store, so that its seeds are worked out while HOME is wrong.
  EXPECT_EQ(Properties().getOr("user.home", ""), seeded);
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_NE(seeded, "/nonexistent-home-for-test");
}

TEST(Properties, UserAccountEntriesBehaveAsSeededWhateverTouchesThemFirst) {
  const std::map<std::string, std::string> all = Properties().all();
  ASSERT_TRUE(all.contains("user.home"));
  ASSERT_TRUE(all.contains("user.name"));
  const std::string home = all.at("user.home");
  {
    // The first touch of the account entries is a set here and a remove in the next block. A store
    // that fills them in late must neither overwrite the new value nor bring the removed entry
    // back.
    Properties store;
    store.set("user.home", home);  // the seeded value: not a user setting
    store.set("user.name", "someone-else");
    EXPECT_EQ(store.userSet(), (std::map<std::string, std::string>{{"user.name", "someone-else"}}));
    EXPECT_EQ(store.get("user.name"), "someone-else");
  }
  {
    Properties store;
    store.remove("user.name");
    EXPECT_FALSE(store.get("user.name"));
    EXPECT_FALSE(store.all().contains("user.name"));
    EXPECT_EQ(store.get("user.home"), home);
  }
}

TEST(Properties, UserSetTracksChangedAndNewEntries) {
  Properties store;
  store.set("proxy.host", "h");
  store.set("java.version", "17");
  store.set("file.separator", "/");  // set, but to the seeded value
  // java.version differs from its seed 23.0.1 and proxy.host has no seed, so both count;
  // file.separator still equals its seed.
  EXPECT_EQ(store.userSet(), (std::map<std::string, std::string>{{"java.version", "17"}, {"proxy.host", "h"}}));
  store.remove("proxy.host");
  EXPECT_FALSE(store.get("proxy.host"));
  EXPECT_EQ(store.getOr("proxy.host", "fallback"), "fallback");
  EXPECT_EQ(store.userSet(), (std::map<std::string, std::string>{{"java.version", "17"}}));
  store.remove("os.name");
  EXPECT_FALSE(store.all().contains("os.name"));
}

TEST(Properties, ARestoredSnapshotKeepsWhatCountsAsUserSet) {
  Properties launcher;
  launcher.set("test.given", "1");
  launcher.set("java.version", "17");
  launcher.set("file.separator", "/");  // set, but to the seeded value
  std::map<std::string, Properties::Entry> snapshot = launcher.snapshot();
  // The flag beside the value says whether the entry counts as user-set.
  EXPECT_EQ(snapshot.at("test.given"), (Properties::Entry{"1", true}));
  EXPECT_EQ(snapshot.at("file.separator"), (Properties::Entry{"/", false}));
  EXPECT_TRUE(snapshot.contains("user.home")) << "the user-account seeds are part of it";

  Properties module;
  // Must be gone after restore, which replaces the whole content instead of merging: all() has to
  // equal the launcher's.
  module.set("module.only", "x");
  module.restore(snapshot);
  EXPECT_EQ(module.all(), launcher.all());
  EXPECT_EQ(module.userSet(), launcher.userSet());
  EXPECT_EQ(module.snapshot(), snapshot);
  // Had restore kept the values but lost the seeds, this call would turn file.separator into a
  // user setting.
  module.set("file.separator", "/");
  EXPECT_EQ(module.userSet(), launcher.userSet()) << "a seed of the snapshot is still a seed";
}

TEST(Properties, ProcessStoreIsOneInstanceSafeAcrossThreads) {
  Properties& store = Properties::process();
  EXPECT_EQ(&store, &Properties::process());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&store, t] {
      // Each thread has a name to itself, so it must read back what it just wrote. The call to
      // all() walks the entries while other threads change them.
      const std::string name = "test.thread." + std::to_string(t);
      for (int i = 0; i < 200; ++i) {
        store.set(name, std::to_string(i));
        EXPECT_EQ(store.get(name), std::to_string(i));
        store.all();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(store.get("test.thread.3"), "199");
}

}  // namespace
}  // namespace platform
