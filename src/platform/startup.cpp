/*
 * Sorts the arguments in one pass: each is stored as a property, dropped, or kept for the
 * launcher. A malformed "-XX:" argument ends the pass at once, but properties stored before it
 * remain in the store.
 */
#include "platform/startup.h"

#include <algorithm>
#include <string_view>

#include "platform/properties.h"

namespace platform {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A memory size: decimal digits, optionally followed by one of the units
// k, m, g or t in either case.
bool isSize(std::string_view text) {
  // Takes off one unit letter at most: "512m" leaves "512", while "m" alone leaves nothing and is
  // refused.
  if (!text.empty() && std::string_view("kKmMgGtT").find(text.back()) != std::string_view::npos) {
    text.remove_suffix(1);
  }
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

bool isSizeOption(std::string_view argument) {
  for (std::string_view prefix : {"-Xms", "-Xmx", "-Xmn", "-Xss"}) {
    // An option with a bad size, such as "-Xmxfoo", is no size option and so reaches the launcher.
    if (argument.starts_with(prefix)) return isSize(argument.substr(prefix.size()));
  }
  return false;
}

// "+Name", "-Name" or "Name=value", with a non-empty name free of "=".
bool isWellFormedXXOption(std::string_view option) {
  if (option.starts_with('+') || option.starts_with('-')) {
    std::string_view name = option.substr(1);
    return !name.empty() && name.find('=') == std::string_view::npos;
  }
  std::size_t equals = option.find('=');
  // Accepts "Name=" with an empty value but refuses "=5".
  return equals != std::string_view::npos && equals > 0;
}

}  // namespace

StartupArguments filterStartupArguments(const std::vector<std::string>& arguments, Properties& store) {
  constexpr std::string_view kXXPrefix = "-XX:";
  StartupArguments result;
  for (const std::string& argument : arguments) {
    std::string_view text = argument;
    if (text.starts_with("-D")) {
      // "-Da=b=c" stores "b=c" under "a", and a repeated name keeps its last value. Without "=",
      // the argument goes on to the launcher.
      if (std::size_t equals = text.find('='); equals != std::string_view::npos) {
        store.set(text.substr(2, equals - 2), text.substr(equals + 1));
        continue;
      }
    } else if (text.starts_with(kXXPrefix)) {
      if (!isWellFormedXXOption(text.substr(kXXPrefix.size()))) {
        result.error =
            "error: Invalid runtime option '" + argument + "': expected -XX:+Name, -XX:-Name or -XX:Name=value";
        return result;
      }
      continue;
    } else if (isSizeOption(text)) {
      continue;
    }
    result.arguments.push_back(argument);
  }
  return result;
}

}  // namespace platform
