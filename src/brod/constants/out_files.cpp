/*
 * Turns environment variables into the output directory of each mode, and the text of the daemon's
 * id and port files into integers. The directories are worked out once, on the first call of
 * shared(), and outFor() then only picks one of the two. Both parse functions share one strict
 * decimal template, which answers nullopt for bad text and never throws for it.
 */
#include "brod/constants/out_files.h"

#include <charconv>
#include <string>

#include "platform/env.h"
#include "platform/failure.h"

namespace brod::constants {
namespace {

template <typename Int>
std::optional<Int> parseDecimal(std::string_view content) {
  std::string_view digits = content;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // from_chars accepts a leading '-' itself but never '+', spaces or a second sign.
  if (digits.empty() || (digits.front() == '-' && content.front() == '+')) return std::nullopt;
  Int value{};
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Overflow sets error, and a trailing character leaves end short of the text, so as 32 bits both
  // "2147483648" and "80\n" give nullopt.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::array<OutFolderMode, 2> allOutFolderModes() { return {OutFolderMode::REGULAR, OutFolderMode::BSP}; }

std::string_view outFolderModeName(OutFolderMode mode) { return mode == OutFolderMode::REGULAR ? "REGULAR" : "BSP"; }

std::string_view lowerCaseOutFolderModeName(OutFolderMode mode) {
  return mode == OutFolderMode::REGULAR ? "regular" : "bsp";
}

OutFolderSettings OutFolderSettings::fromEnvironment(const EnvLookup& lookup) {
  OutFolderSettings settings;
  settings.envOutOrNull = lookup("BROD_OUTPUT_DIR");
  settings.envBspOutOrNull = lookup("BROD_BSP_OUTPUT_DIR");
  settings.mergeBspOut =
      lookup("BROD_NO_SEPARATE_BSP_OUTPUT_DIR") == "1" || (settings.envOutOrNull && !settings.envBspOutOrNull);
  settings.out = settings.envOutOrNull.value_or(settings.defaultOut);
  // Needs out from the line above. With only BROD_OUTPUT_DIR=x, both modes use "x"; with no
  // variable set they use "out" and ".bsp/brod-bsp-out".
  settings.bspOut = settings.mergeBspOut ? settings.out : settings.envBspOutOrNull.value_or(settings.defaultBspOut);
  return settings;
}

const std::string& OutFolderSettings::outFor(OutFolderMode mode) const {
  switch (mode) {
    case OutFolderMode::REGULAR:
      return out;
    case OutFolderMode::BSP:
      return bspOut;
  }
  // Reached only by a value cast into the enum from outside its two enumerators.
  throw platform::Failure(platform::kIllegalArgumentException,
                          "Unknown out folder mode: " + std::to_string(static_cast<int>(mode)));
}

const OutFolderSettings& OutFiles::shared() {
  static const OutFolderSettings settings = OutFolderSettings::fromEnvironment(platform::getEnv);
  return settings;
}

std::optional<std::int64_t> parseProcessId(std::string_view content) { return parseDecimal<std::int64_t>(content); }

std::optional<std::int32_t> parseSocketPort(std::string_view content) { return parseDecimal<std::int32_t>(content); }

}  // namespace brod::constants
