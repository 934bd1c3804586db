#pragma once
// A polling loop logs the same few lines on every try. This log keeps the
// first try's lines and, instead of repeating them, one line that counts the
// tries which logged exactly the same lines again.

#include <functional>
#include <string>
#include <vector>

namespace brod::client {

using LogFunction = std::function<void(const std::string&)>;

class RepeatCollapsingLog {
 public:
  explicit RepeatCollapsingLog(LogFunction sink) : sink_(std::move(sink)) {}
  /// Ends the current try and writes the pending repeat count.
  ~RepeatCollapsingLog();
  RepeatCollapsingLog(const RepeatCollapsingLog&) = delete;
  RepeatCollapsingLog& operator=(const RepeatCollapsingLog&) = delete;

  /// The function the lines of the current try are logged through.
  LogFunction tryLog();
  /// Writes the current try's lines unless the previous try logged the same.
  void endTry();

 private:
  void writeRepeats();

  LogFunction sink_;
  std::vector<std::string> previous_;
  std::vector<std::string> current_;
  int repeats_ = 0;
};

}  // namespace brod::client
