#include "platform/input_trace.h"

#include <stdexcept>

namespace platform {
namespace {
thread_local InputTrace* openTrace = nullptr;
}  // namespace

InputTrace::InputTrace() {
  if (openTrace != nullptr) throw std::logic_error("an input trace is already open on this thread");
  openTrace = this;
}

InputTrace::~InputTrace() { openTrace = nullptr; }

void InputTrace::noteVariable(std::string_view name) {
  if (openTrace != nullptr) openTrace->variables_.emplace(name);
}

void InputTrace::noteProperty(std::string_view name) {
  if (openTrace != nullptr) openTrace->properties_.emplace(name);
}

void InputTrace::noteEverything() {
  if (openTrace != nullptr) openTrace->readEverything_ = true;
}

}  // namespace platform
