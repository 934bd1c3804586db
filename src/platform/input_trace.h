#pragma once
// Which environment variables and properties a computation reads: a cache
// keyed on a fixed list of inputs is checked against what the computation
// really depends on by running it under a trace. Only the reads made on the
// thread that opened the trace, while it is open, are recorded.

#include <set>
#include <string>
#include <string_view>

namespace platform {

class InputTrace {
 public:
  /// Starts recording on this thread; traces do not nest.
  InputTrace();
  ~InputTrace();
  InputTrace(const InputTrace&) = delete;
  InputTrace& operator=(const InputTrace&) = delete;

  const std::set<std::string, std::less<>>& variables() const { return variables_; }
  const std::set<std::string, std::less<>>& properties() const { return properties_; }
  /// Whether the whole environment or the whole property store was read,
  /// which no list of names can cover.
  bool readEverything() const { return readEverything_; }

  /// Called by the readers of the environment and the property store.
  static void noteVariable(std::string_view name);
  static void noteProperty(std::string_view name);
  static void noteEverything();

 private:
  std::set<std::string, std::less<>> variables_;
  std::set<std::string, std::less<>> properties_;
  bool readEverything_ = false;
};

}  // namespace platform
