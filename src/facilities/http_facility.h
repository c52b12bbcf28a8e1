#pragma once
// "http|...": the page's HTTP requests, limited to the grant's scope.

#include <memory>

#include "shell/facility.h"

namespace lumeno::facilities {

/// The HTTP facility. Operations: fetch {method, url, headers, body? (base64), connectTimeout?}
/// -> rid; fetch_send {rid} -> {status, statusText, url, headers, rid (the body)};
/// fetch_read_body {rid} -> {done: false, data (base64)} | {done: true, data? (the last piece of
/// a reply that had already ended)}; fetch_cancel {rid};
/// fetch_cancel_body {rid}. Every operation refuses ("url_not_allowed") a request whose parsed
/// URL matches none of the scope's patterns.
std::unique_ptr<shell::Facility> make_http_facility();

}  // namespace lumeno::facilities
