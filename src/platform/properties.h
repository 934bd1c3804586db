#pragma once
// The process property store: one process-wide, thread-safe map from dotted
// names to texts, seeded with the platform's standard entries. It remembers
// which entries were set from the command line ("-D") or by the program, as
// opposed to the seeded defaults.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Properties {
 public:
  /// The process-wide store, seeded on first use.
  static Properties& process();

  std::optional<std::string> get(std::string_view name) const;
  std::string getOr(std::string_view name, std::string_view fallback) const;
  /// Sets an entry and marks it as set by the user or the program.
  void set(std::string_view name, std::string_view value);
  void remove(std::string_view name);
  /// Every entry, ordered by name.
  std::map<std::string, std::string> all() const;
  /// The entries set through set() whose value still differs from the seed.
  std::map<std::string, std::string> userSet() const;

  struct Entry {
    std::string value;
    /// Whether userSet() holds the entry.
    bool userSet = false;
    bool operator==(const Entry&) const = default;
  };
  /// Every entry and whether it counts as user-set: what a module carrying
  /// its own copy of this store is handed.
  std::map<std::string, Entry> snapshot() const;
  /// Replaces every entry with a snapshot's: the user-set ones as set by the
  /// user, the others as seeds.
  void restore(const std::map<std::string, Entry>& entries);

  /// A store seeded with the standard entries; tests build their own.
  Properties();
  ~Properties();
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The separator of path lists, the process's "path.separator" (";" on
/// Windows, where ":" follows every drive letter, and ":" elsewhere).
char pathListSeparator();

}  // namespace platform
