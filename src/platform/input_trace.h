#pragma once
// Which environment variables and properties a computation reads: a cache
// entry is keyed on exactly what the computation read, and tests check that
// a key holds every read. Only the reads made on the thread that opened the
// trace, while it is open, are recorded.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class InputTrace {
 public:
  enum class Kind { variable, property };
  struct Read {
    Kind kind;
    std::string name;
    bool operator==(const Read&) const = default;
  };

  /// Starts recording on this thread. A trace opened while another is open
  /// on the thread records the same reads, and the outer one still sees them.
  InputTrace();
  ~InputTrace();
  InputTrace(const InputTrace&) = delete;
  InputTrace& operator=(const InputTrace&) = delete;

  /// Each variable and property read, once, in the order first read: a
  /// deterministic computation reads the same again while their values stay.
  const std::vector<Read>& reads() const { return reads_; }
  bool holds(Kind kind, std::string_view name) const;
  /// Whether the whole environment or the whole property store was read,
  /// which no list of names can cover.
  bool readEverything() const { return readEverything_; }

  /// Called by the readers of the environment and the property store.
  static void noteVariable(std::string_view name);
  static void noteProperty(std::string_view name);
  static void noteEverything();

 private:
  void note(Kind kind, std::string_view name);

  InputTrace* outer_;
  std::vector<Read> reads_;
  std::set<std::pair<Kind, std::string>> seen_;
  bool readEverything_ = false;
};

}  // namespace platform
