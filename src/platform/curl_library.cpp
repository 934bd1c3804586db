#include "platform/curl_library.h"

#include "platform/dynamic_library.h"

namespace platform {
namespace {

// The soname of libcurl's ABI since 2006; the loader looks for it on its
// usual path.
constexpr const char* kLibraryName = "libcurl.so.4";

template <typename Function>
void bind(const DynamicLibrary& library, Function*& slot, const char* name) {
  slot = reinterpret_cast<Function*>(library.symbol(name));
}

CurlLibrary load() {
  const DynamicLibrary library = DynamicLibrary::open(kLibraryName);
  CurlLibrary curl{};
  bind(library, curl.globalInit, "curl_global_init");
  bind(library, curl.shareInit, "curl_share_init");
  bind(library, curl.shareSetopt, "curl_share_setopt");
  bind(library, curl.easyInit, "curl_easy_init");
  bind(library, curl.easyReset, "curl_easy_reset");
  bind(library, curl.easyCleanup, "curl_easy_cleanup");
  bind(library, curl.easySetopt, "curl_easy_setopt");
  bind(library, curl.easyPause, "curl_easy_pause");
  bind(library, curl.easyStrerror, "curl_easy_strerror");
  bind(library, curl.multiInit, "curl_multi_init");
  bind(library, curl.multiCleanup, "curl_multi_cleanup");
  bind(library, curl.multiAddHandle, "curl_multi_add_handle");
  bind(library, curl.multiRemoveHandle, "curl_multi_remove_handle");
  bind(library, curl.multiPerform, "curl_multi_perform");
  bind(library, curl.multiInfoRead, "curl_multi_info_read");
  bind(library, curl.multiPoll, "curl_multi_poll");
  bind(library, curl.slistAppend, "curl_slist_append");
  bind(library, curl.slistFreeAll, "curl_slist_free_all");
  bind(library, curl.getdate, "curl_getdate");
  return curl;
}

}  // namespace

const CurlLibrary& CurlLibrary::get() {
  static const CurlLibrary library = load();
  return library;
}

}  // namespace platform
