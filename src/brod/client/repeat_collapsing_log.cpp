/*
 * Collects a try's lines in current_ and compares them one by one with previous_, staying silent
 * while they match. The tries A B, A B, A C reach the sink as A, B, the count line for one repeat,
 * A, C.
 */
#include "brod/client/repeat_collapsing_log.h"

namespace brod::client {

RepeatCollapsingLog::~RepeatCollapsingLog() {
  // Ending the last try may still raise the count, so it comes before the count is written.
  endTry();
  writeRepeats();
}

LogFunction RepeatCollapsingLog::tryLog() {
  return [this](const std::string& line) { add(line); };
}

void RepeatCollapsingLog::add(const std::string& line) {
  // The held lines are flushed before this one is stored; otherwise it would reach the sink twice.
  if (repeating_ && (current_.size() >= previous_.size() || previous_[current_.size()] != line)) release();
  current_.push_back(line);
  if (!repeating_) sink_(line);
}

void RepeatCollapsingLog::release() {
  writeRepeats();
  for (const auto& held : current_) sink_(held);
  repeating_ = false;
}

void RepeatCollapsingLog::endTry() {
  // A try without lines is neither counted nor breaks a run of repeats.
  if (current_.empty()) return;
  if (repeating_ && current_.size() == previous_.size()) {
    ++repeats_;
  } else {
    if (repeating_) release();  // a try that stopped short of the previous one's lines
    previous_ = std::move(current_);
  }
  current_.clear();
  repeating_ = true;
}

void RepeatCollapsingLog::writeRepeats() {
  if (repeats_ == 0) return;
  sink_("(the " + std::to_string(repeats_) + (repeats_ == 1 ? " next try" : " next tries") + " logged the same lines)");
  repeats_ = 0;
}

}  // namespace brod::client
