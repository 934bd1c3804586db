#include "brod/client/repeat_collapsing_log.h"

namespace brod::client {

RepeatCollapsingLog::~RepeatCollapsingLog() {
  endTry();
  writeRepeats();
}

LogFunction RepeatCollapsingLog::tryLog() {
  return [this](const std::string& line) { current_.push_back(line); };
}

void RepeatCollapsingLog::endTry() {
  if (current_.empty()) return;
  if (current_ == previous_) {
    ++repeats_;
  } else {
    writeRepeats();
    for (const auto& line : current_) sink_(line);
    previous_ = std::move(current_);
  }
  current_.clear();
}

void RepeatCollapsingLog::writeRepeats() {
  if (repeats_ == 0) return;
  sink_("(the " + std::to_string(repeats_) + (repeats_ == 1 ? " next try" : " next tries") +
        " logged the same lines)");
  repeats_ = 0;
}

}  // namespace brod::client
