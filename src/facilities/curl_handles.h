/*
 * Pairs libcurl handle types with the calls that release them, as deleters for std::unique_ptr,
 * which skips them when it holds null.
 */
#pragma once
// Owners for libcurl handles, so every exit path releases them.

#include <curl/curl.h>

#include <memory>

namespace lumeno::facilities {

struct CurlUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlEasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlMultiFree {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
// Frees the whole chain, so the owner must hold the list's head, not a later node.
struct CurlSlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
// Text that libcurl allocated goes back through curl_free, not free or delete.
struct CurlTextFree {
  void operator()(char* p) const { curl_free(p); }
};

using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;
using CurlEasy = std::unique_ptr<CURL, CurlEasyFree>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiFree>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;
using CurlText = std::unique_ptr<char, CurlTextFree>;

}  // namespace lumeno::facilities
