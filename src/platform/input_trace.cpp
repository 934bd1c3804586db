/*
 * Links the open traces of a thread into a list, innermost first, headed by a thread-local
 * pointer. The static functions start at that head and do nothing when no trace is open.
 */
#include "platform/input_trace.h"

namespace platform {
namespace {
thread_local InputTrace* innermostTrace = nullptr;
}  // namespace

InputTrace::InputTrace() : outer_(innermostTrace) { innermostTrace = this; }

// Makes the enclosing trace current again, so traces must close in the reverse order of opening,
// on their own thread.
InputTrace::~InputTrace() { innermostTrace = outer_; }

bool InputTrace::holds(Kind kind, std::string_view name) const {
  return seen_.contains(std::pair{kind, std::string(name)});
}

void InputTrace::note(Kind kind, std::string_view name) {
  for (InputTrace* trace = this; trace != nullptr; trace = trace->outer_) {
    // The set tells whether a read is new; only then does the vector take it, which keeps
    // first-read order.
    if (trace->seen_.emplace(kind, name).second) trace->reads_.push_back({kind, std::string(name)});
  }
}

void InputTrace::noteVariable(std::string_view name) {
  if (innermostTrace != nullptr) innermostTrace->note(Kind::variable, name);
}

void InputTrace::noteProperty(std::string_view name) {
  if (innermostTrace != nullptr) innermostTrace->note(Kind::property, name);
}

void InputTrace::noteEverything() {
  for (InputTrace* trace = innermostTrace; trace != nullptr; trace = trace->outer_) trace->readEverything_ = true;
}

}  // namespace platform
