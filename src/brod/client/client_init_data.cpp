/*
 * Serialises one launcher invocation for the daemon and renders the same fields for the log. The
 * write path hands the fields to the ClientUtil encoders in a fixed order, while the text path
 * builds one string with two bracketed-list helpers, the one for map keys reusing the general one.
 */
#include "brod/client/client_init_data.h"

#include "brod/client/client_util.h"
#include "platform/byte_stream.h"

namespace brod::client {
namespace {

// `text` maps an item to what is appended for it; no items give "[]" and two give "[a, b]".
template <typename Items, typename Text>
void appendBracketed(std::string& result, const Items& items, Text text) {
  result += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) result += ", ";
    first = false;
    result += text(item);
  }
  result += ']';
}

void appendKeys(std::string& result, const std::map<std::string, std::string>& map) {
  appendBracketed(result, map, [](const auto& entry) -> const std::string& { return entry.first; });
}

}  // namespace

// No field carries a tag, so a reader can tell them apart only by position: the order of these
// writes is part of the format.
void ClientInitData::write(platform::OutputStream& out) const {
  const char flag = interactive ? 1 : 0;
  out.write(&flag, 1);
  ClientUtil::writeString(out, clientBrodVersion);
  ClientUtil::writeString(out, clientJavaVersion);
  ClientUtil::writeArgs(args, out);
  ClientUtil::writeMap(env, out);
  ClientUtil::writeMap(userSpecifiedProperties, out);
  out.flush();
}

std::string ClientInitData::toString() const {
  std::string text = "ClientInitData{interactive=";
  text += interactive ? "true" : "false";
  text += ", clientBrodVersion='";
  text += clientBrodVersion;
  text += "', clientJavaVersion='";
  text += clientJavaVersion.value_or("null");
  text += "', args=";
  appendBracketed(text, args, [](const std::string& arg) -> const std::string& { return arg; });
  text += ", env=";
  appendKeys(text, env);
  text += ", userSpecifiedProperties=";
  appendKeys(text, userSpecifiedProperties);
  text += '}';
  return text;
}

}  // namespace brod::client
