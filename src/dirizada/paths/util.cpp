#include "dirizada/paths/util.h"

#include <atomic>
#include <system_error>

#include "dirizada/jniutils/windows_environment_variables.h"
#include "platform/char_class.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/properties.h"
#include "platform/terminal.h"
#include "platform/unicode.h"
#include "platform/text.h"

namespace dirizada::paths {
namespace {

// A cached yes/no published without a lock: 0 undecided, 1 no, 2 yes.
// Concurrent first callers may both compute; they compute the same answer.
class CachedAnswer {
 public:
  template <class Compute>
  bool get(Compute&& compute) {
    const int known = value_.load(std::memory_order_acquire);
    if (known != kUndecided) return known == kYes;
    const bool answer = compute();
    value_.store(answer ? kYes : kNo, std::memory_order_release);
    return answer;
  }

 private:
  static constexpr int kUndecided = 0, kNo = 1, kYes = 2;
  std::atomic<int> value_{kUndecided};
};

bool isOneOf(const std::string& value, std::initializer_list<std::u16string_view> words) {
  for (const auto word : words) {
    if (platform::equalsIgnoreCaseWord(value, word)) return true;
  }
  return false;
}

bool osNameIsWindows() {
  const std::string name = platform::Properties::process().getOr("os.name", "");
  return platform::fromUtf16(platform::toLowerCaseRoot(platform::toUtf16(name))).find("windows") !=
         std::string::npos;
}

bool computeUseJni() {
  if (!osNameIsWindows()) return false;
  std::string setting;
  if (auto env = platform::getEnv("DIRIZADA_JNI"); env && !env->empty()) {
    setting = *env;
  } else {
    setting = platform::Properties::process().getOr("dirizada.jni", "");
  }
  if (platform::equalsIgnoreCaseWord(setting, u"force")) return true;
  if (platform::equalsIgnoreCaseWord(setting, u"false")) return false;
  try {
    jniutils::WindowsEnvironmentVariables::get("PATH");
    return true;
  } catch (...) {
    const auto checkThrow = platform::Properties::process().get("dirizada.jni.check.throw");
    if (checkThrow && platform::equalsIgnoreCaseWord(*checkThrow, u"true")) {
      const auto failure = std::current_exception();
      throw platform::Failure(platform::kRuntimeException, platform::describe(failure), failure);
    }
    return false;
  }
}

CachedAnswer& ansiAnswer() {
  static CachedAnswer answer;
  return answer;
}

CachedAnswer& jniAnswer() {
  static CachedAnswer answer;
  return answer;
}

}  // namespace

void Util::createDirectories(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (!error) return;
  // A directory that appeared meanwhile, or was there all along behind a
  // link, is what the caller wanted.
  if (platform::isDirectory(path)) return;
  if (platform::exists(path)) throw platform::Failure(platform::kFileAlreadyExistsException, path.string());
  throw platform::ioFailure(path.string() + ": " + error.message());
}

bool Util::decideAnsiOutput(bool console,
                            const std::function<std::optional<std::string>(const std::string&)>& getEnv) {
  if (!console) return false;
  if (getEnv("INSIDE_EMACS")) return false;
  if (getEnv("CI")) return false;
  if (const auto progress = getEnv("DIRIZADA_PROGRESS")) {
    if (isOneOf(*progress, {u"true", u"enable", u"1"})) return true;
    if (isOneOf(*progress, {u"false", u"disable", u"0"})) return false;
  }
  return !getEnv("DIRIZADA_NO_TERM");
}

bool Util::computeUseAnsiOutput() {
  return decideAnsiOutput(platform::stdinAndStdoutAreTerminals(),
                          [](const std::string& name) { return platform::getEnv(name); });
}

bool Util::useAnsiOutput() { return ansiAnswer().get(computeUseAnsiOutput); }

bool Util::useJni(const std::function<void()>&) { return jniAnswer().get(computeUseJni); }

}  // namespace dirizada::paths
