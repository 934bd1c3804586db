/*
 * Reads the command line into a plain structure, then resolves the modules and prints the outcome.
 * Parsing checks only the options and that a module is present; the text of modules and
 * repositories is checked when the command runs, before the cache is opened or any resolution
 * starts. Bad input is reported as std::invalid_argument throughout. With --fetch the files are
 * listed after the module lines.
 */
#include "resolve_command.h"

#include <cstdio>
#include <stdexcept>
#include <unordered_set>

#include "dirizada/cache/file_cache.h"
#include "dirizada/fetch.h"
#include "dirizada/platform_repository_parser.h"

namespace dirizada_resolve {

namespace {

// Accepts exactly two colons. For "org:name:1.0" they stand at 3 and 8, so the name is the 8 - 3 -
// 1 = 4 characters from position 4, and the version starts at 9.
std::shared_ptr<const dirizada::core::Dependency> rootDependency(const std::string& text) {
  const auto first = text.find(':');
  const auto second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
  if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) {
    throw std::invalid_argument("not MODULE:VERSION (organisation:name:version): " + text);
  }
  using namespace dirizada::core;
  const auto module =
      Module::apply(Organization(text.substr(0, first)), ModuleName(text.substr(first + 1, second - first - 1)));
  return Dependency::apply(
      {.module = module, .versionConstraint = dirizada::version::VersionConstraint::apply(text.substr(second + 1))});
}

std::shared_ptr<const dirizada::core::Repository> repository(const std::string& text) {
  auto parsed = dirizada::PlatformRepositoryParser::repository(text);
  // The left side holds the parser's message. Throwing it as std::invalid_argument puts a bad
  // repository on the same footing as a bad module.
  if (parsed.isLeft()) throw std::invalid_argument(parsed.left());
  return parsed.right();
}

void printResolution(const dirizada::core::Resolution& resolution) {
  // Dependencies that differ only in what they ask of a module (its
  // configuration, type or classifier) name the same module line.
  std::unordered_set<std::string> printed;
  const auto& retained = resolution.retainedVersions();
  for (const auto& dependency : resolution.orderedDependencies0(false, false)) {
    const auto& module = *dependency->module();
    const auto version = retained.find(dependency->module());
    // Prints the version the resolution settled on, which may differ from the one asked for. A
    // module with no retained version shows its constraint instead.
    const std::string shown =
        version == retained.end() ? dependency->versionConstraint().asString() : version->second.repr();
    std::string line = module.organization().value() + ":" + module.name().value() + ":" + shown;
    // insert reports true only for a line not seen before, so duplicates drop out while the order
    // of first appearance stays.
    if (printed.insert(line).second) std::printf("%s\n", line.c_str());
  }
}

}  // namespace

ResolveCommand parseCommand(const std::vector<std::string>& arguments) {
  ResolveCommand command;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // Moves index on to the value, so the loop doesn't read it again as an argument: with "--cache
    // dir a:b:1" it goes from 0 to 1 here and resumes at 2. The next argument is taken as it
    // stands, even if it begins with "--".
    const auto value = [&]() -> const std::string& {
      if (index + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      return arguments[++index];
    };
    if (argument == "--help") {
      command.help = true;
    } else if (argument == "--repository") {
      command.repositories.push_back(value());
    } else if (argument == "--cache") {
      // A repeated --cache replaces the earlier one, whereas repositories add up in the order
      // given.
      command.cache = value();
    } else if (argument == "--fetch") {
      command.fetch = true;
    } else if (argument.starts_with("--")) {
      // Must stay after the known options, since they begin with "--" too.
      throw std::invalid_argument("unknown option " + argument);
    } else {
      command.modules.push_back(argument);
    }
  }
  // --help lifts the need for a module, but an unknown option or a missing value still throws.
  if (command.modules.empty() && !command.help) throw std::invalid_argument("no MODULE:VERSION given");
  return command;
}

RunOutcome runCommand(const ResolveCommand& command) {
  if (command.help) {
    // A string_view promises no terminating NUL, so the length is passed as the precision, which
    // printf requires to be an int.
    std::printf("%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
    return {0, nullptr};
  }
  std::vector<std::shared_ptr<const dirizada::core::Dependency>> dependencies;
  for (const auto& module : command.modules) dependencies.push_back(rootDependency(module));
  std::vector<std::shared_ptr<const dirizada::core::Repository>> repositories;
  for (const auto& text : command.repositories) repositories.push_back(repository(text));
  const dirizada::cache::FileCache cache =
      command.cache ? dirizada::cache::FileCache::apply(*command.cache) : dirizada::cache::FileCache::apply();
  auto fetch = dirizada::Fetch::apply(cache).withDependencies(dependencies);
  // Called only when repositories were named, because passing an empty list could displace the
  // ones Fetch starts with.
  if (!repositories.empty()) fetch = fetch.withRepositories(repositories);
  const auto& context = platform::ExecutionContext::global();
  if (!command.fetch) {
    // Held through a shared pointer so the outcome can carry it as const void and still destroy it
    // by its real type.
    const auto resolution = std::make_shared<const dirizada::core::Resolution>(fetch.resolve().io().unsafeRun(context));
    printResolution(*resolution);
    return {0, resolution};
  }
  const auto result = std::make_shared<const dirizada::Fetch::Result>(fetch.ioResult().unsafeRun(context));
  printResolution(result->resolution);
  for (const auto& [artifact, file] : result->artifacts()) {
    // A tab separates the URL from the local file, and these lines come without the removal of
    // duplicates applied to modules.
    std::printf("%s\t%s\n", artifact.url.c_str(), file.c_str());
  }
  return {0, result};
}

}  // namespace dirizada_resolve
