/*
 * Creates directories and answers two yes/no questions for the process: whether output may use
 * ANSI escapes and whether the Windows native helper is used. Each question has a rule function
 * that works only on its arguments and a cached entry point that feeds it the real environment and
 * properties. The answers live in two separate function-local cells and do not change once stored,
 * so later changes to the environment have no effect on them.
 */
#include "dirizada/paths/util.h"

#include <atomic>
#include <system_error>

#include "dirizada/windows_helper/windows_environment_variables.h"
#include "platform/char_class.h"
#include "platform/env.h"
#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/properties.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "platform/unicode.h"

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
    // When this throws, nothing has been stored yet, so the next call computes again.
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

// The cell is not keyed by the computation passed to it, so each question needs its own.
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
  // The error code form keeps a failure from throwing here, so that it can first be weighed
  // against what is now at the path.
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (!error) return;
  // A directory that appeared meanwhile, or was there all along behind a
  // link, is what the caller wanted.
  if (platform::isDirectory(path)) return;
  // Something in the way: a file, or a link that leads nowhere (which
  // exists() does not see, but which the creation ran into).
  if (error == std::errc::file_exists || platform::exists(path)) {
    throw platform::Failure(platform::kFileAlreadyExistsException, path.string());
  }
  throw platform::ioFailure(path.string() + ": " + error.message());
}

bool Util::decideAnsiOutput(bool console, const std::function<std::optional<std::string>(const std::string&)>& getEnv) {
  // The console test comes first: DIRIZADA_PROGRESS set to "true" cannot turn escapes on for
  // redirected output.
  if (!console) return false;
  if (getEnv("INSIDE_EMACS")) return false;
  // Presence counts, not the value: CI set to "false" still turns escapes off.
  if (getEnv("CI")) return false;
  if (const auto progress = getEnv("DIRIZADA_PROGRESS")) {
    if (isOneOf(*progress, {u"true", u"enable", u"1"})) return true;
    if (isOneOf(*progress, {u"false", u"disable", u"0"})) return false;
  }
  // Reached when DIRIZADA_PROGRESS is absent or holds an unrecognised word such as "auto".
  return !getEnv("DIRIZADA_NO_TERM");
}

bool Util::computeUseAnsiOutput() {
  return decideAnsiOutput(platform::stdinAndStdoutAreTerminals(),
                          [](const std::string& name) { return platform::getEnv(name); });
}

bool Util::useAnsiOutput() { return ansiAnswer().get(computeUseAnsiOutput); }

bool Util::decideUseJni(const JniSettings& settings) {
  const std::string lowerName = platform::fromUtf16(platform::toLowerCaseRoot(platform::toUtf16(settings.osName)));
  if (lowerName.find("windows") == std::string::npos) return false;
  // An empty variable counts as absent: an empty DIRIZADA_JNI with the property "force" gives
  // "force".
  const std::string setting =
      settings.jniEnv && !settings.jniEnv->empty() ? *settings.jniEnv : settings.jniProperty.value_or("");
  // "force" answers yes without the trial; any other word except "false", even "true", leaves the
  // answer to the trial.
  if (platform::equalsIgnoreCaseWord(setting, u"force")) return true;
  if (platform::equalsIgnoreCaseWord(setting, u"false")) return false;
  try {
    settings.trial();
    return true;
  } catch (...) {
    if (settings.checkThrow && platform::equalsIgnoreCaseWord(*settings.checkThrow, u"true")) {
      const auto failure = std::current_exception();
      // The original exception travels along as the cause.
      throw platform::Failure(platform::kRuntimeException, platform::describe(failure), failure);
    }
    return false;
  }
}

bool Util::useJni(const std::function<void()>&) {
  return jniAnswer().get([] {
    const auto& properties = platform::Properties::process();
    return decideUseJni(JniSettings{properties.getOr("os.name", ""), platform::getEnv("DIRIZADA_JNI"),
                                    properties.get("dirizada.jni"), properties.get("dirizada.jni.check.throw"),
                                    [] { windows_helper::WindowsEnvironmentVariables::get("PATH"); }});
  });
}

}  // namespace dirizada::paths
