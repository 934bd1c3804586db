/*
 * Renders record fields as text, showing pools and scopes by fixed names rather than by their
 * contents.
 */
#include "dirizada/cache/record_fields.h"

#include <charconv>

namespace dirizada::cache {

std::string poolText(const std::shared_ptr<platform::FixedThreadPool>& pool) {
  return pool ? "FixedThreadPool" : "null";
}

std::string handlerScopesText(const HandlerScopes& scopes) {
  std::string text = "List(";
  for (std::size_t i = 0; i < scopes.size(); ++i) text += i ? ", HandlerScope" : "HandlerScope";
  return text + ")";
}

std::string doubleText(double value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  std::string text(digits, end);
  // 2.0 comes out of to_chars as "2" and gains ".0"; "1e+30", "inf" and "nan" each hold a listed
  // character and stay unchanged.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace dirizada::cache
