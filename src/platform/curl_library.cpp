/*
 * Opens libcurl and fills a table of function pointers from its exported names, once for the
 * process. The first call of get does the work through load, and a missing symbol ends it with an
 * exception instead of leaving an empty slot.
 */
#include "platform/curl_library.h"

#include "platform/dynamic_library.h"

namespace platform {
namespace {

// The soname of libcurl's ABI since 2006; the loader looks for it on its
// usual path.
constexpr const char* kLibraryName = "libcurl.so.4";

CurlLibrary load() {
  const DynamicLibrary library = DynamicLibrary::open(kLibraryName);
  CurlLibrary curl{};
  // Each slot has its type from curl's header, but the symbol is found by the string alone. The
  // compiler cannot check that the two agree, so change them together.
  library.bind(curl.globalInit, "curl_global_init");
  library.bind(curl.shareInit, "curl_share_init");
  library.bind(curl.shareSetopt, "curl_share_setopt");
  library.bind(curl.easyInit, "curl_easy_init");
  library.bind(curl.easyReset, "curl_easy_reset");
  library.bind(curl.easyCleanup, "curl_easy_cleanup");
  library.bind(curl.easySetopt, "curl_easy_setopt");
  library.bind(curl.easyPause, "curl_easy_pause");
  library.bind(curl.easyStrerror, "curl_easy_strerror");
  library.bind(curl.multiInit, "curl_multi_init");
  library.bind(curl.multiCleanup, "curl_multi_cleanup");
  library.bind(curl.multiAddHandle, "curl_multi_add_handle");
  library.bind(curl.multiRemoveHandle, "curl_multi_remove_handle");
  library.bind(curl.multiPerform, "curl_multi_perform");
  library.bind(curl.multiInfoRead, "curl_multi_info_read");
  library.bind(curl.multiPoll, "curl_multi_poll");
  library.bind(curl.slistAppend, "curl_slist_append");
  library.bind(curl.slistFreeAll, "curl_slist_free_all");
  library.bind(curl.getdate, "curl_getdate");
  return curl;
}

}  // namespace

const CurlLibrary& CurlLibrary::get() {
  // The static is set only when load returns, and threads arriving meanwhile wait for it.
  static const CurlLibrary library = load();
  return library;
}

}  // namespace platform
