/*
 * Starts and joins POSIX threads with a chosen stack size. The name and body travel to the new
 * thread in a heap object, which the thread frees when its body ends.
 */
#include <pthread.h>

#include <system_error>

#include "platform/thread.h"
#include "platform/thread_name.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

struct Thread::Handle {
  pthread_t id;
};

namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

// Runs on the new thread and names it before the body starts. The body must not throw, as an
// uncaught exception ends the process.
void* runStart(void* argument) {
  std::unique_ptr<Start> start(static_cast<Start*>(argument));
  setCurrentThreadName(std::move(start->name));
  start->body();
  return nullptr;
}

}  // namespace

Thread Thread::start(std::string name, std::function<void()> body, std::size_t stackBytes) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
  Thread thread;
  thread.handle_ = std::make_unique<Handle>();
  int error = pthread_create(&thread.handle_->id, &attributes, runStart, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    // Without this the destructor would join a thread that was never created.
    thread.handle_.reset();
    throw std::system_error(error, std::generic_category(), "cannot start thread");
  }
  start.release();  // owned by the new thread now
  return thread;
}

Thread::Thread() noexcept = default;
Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The thread held so far is waited for first, so an assignment can block.
    join();
    handle_ = std::move(other.handle_);
  }
  return *this;
}

Thread::~Thread() { join(); }

void Thread::join() {
  if (!handle_) return;
  pthread_join(handle_->id, nullptr);
  // Clearing the handle makes a second join harmless.
  handle_.reset();
}

void useSingleAllocatorArena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace platform
