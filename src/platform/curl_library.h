#pragma once
// libcurl, loaded the first time an HTTP request is sent rather than when the
// process starts: mapping it and the thirty-odd libraries it needs costs a
// run several milliseconds, and a run answered from the cache sends nothing.
// Only the types come from curl's header; every call goes through this table,
// and nothing links the library itself.

#include <curl/curl.h>

namespace platform {

struct CurlLibrary {
  /// The process's one copy, loaded on first use. Throws Failure
  /// ("java.lang.UnsatisfiedLinkError") naming the library and the loader's
  /// reason when it cannot be loaded; a later call tries again.
  static const CurlLibrary& get();

  decltype(&curl_global_init) globalInit;
  decltype(&curl_share_init) shareInit;
  decltype(&curl_share_setopt) shareSetopt;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_reset) easyReset;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_pause) easyPause;
  decltype(&curl_easy_strerror) easyStrerror;
  decltype(&curl_multi_init) multiInit;
  decltype(&curl_multi_cleanup) multiCleanup;
  decltype(&curl_multi_add_handle) multiAddHandle;
  decltype(&curl_multi_remove_handle) multiRemoveHandle;
  decltype(&curl_multi_perform) multiPerform;
  decltype(&curl_multi_info_read) multiInfoRead;
  decltype(&curl_multi_poll) multiPoll;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;
  decltype(&curl_getdate) getdate;
};

}  // namespace platform
