#include "brod/client/client_init_data.h"

#include "brod/client/client_util.h"
#include "platform/byte_stream.h"

namespace brod::client {
namespace {

template <typename Items, typename Text>
std::string bracketed(const Items& items, Text text) {
  std::string result = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) result += ", ";
    first = false;
    result += text(item);
  }
  return result + "]";
}

std::string keysOf(const std::map<std::string, std::string>& map) {
  return bracketed(map, [](const auto& entry) { return entry.first; });
}

}  // namespace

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
  return std::string("ClientInitData{interactive=") + (interactive ? "true" : "false") + ", clientBrodVersion='" +
         clientBrodVersion + "', clientJavaVersion='" + clientJavaVersion.value_or("null") +
         "', args=" + bracketed(args, [](const std::string& arg) { return arg; }) + ", env=" + keysOf(env) +
         ", userSpecifiedProperties=" + keysOf(userSpecifiedProperties) + "}";
}

}  // namespace brod::client
