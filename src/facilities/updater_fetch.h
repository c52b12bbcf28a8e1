#pragma once
// Whole-body GET requests for the updater (the manifest, the package), carried by the same
// HTTP worker and transfer code as the page's requests. No redirect is followed; only a 200
// reply counts.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "facilities/http_headers.h"
#include "facilities/http_transfer.h"
#include "facilities/url_scope.h"
#include "shell/resources.h"

namespace lumeno::facilities {

struct FetchedBody {
  std::string bytes;
  /// The length the server announced, if it did.
  std::optional<std::uint64_t> content_length;
};

struct FetchRequest {
  ParsedUrl url;
  std::vector<Header> headers;
  /// Milliseconds before the whole fetch is abandoned; 0 for no limit beyond the transfer's own.
  long timeout_ms = 0;
  size_t max_bytes = 0;
};

using FetchDone = std::function<void(Result<FetchedBody>)>;

/// Fetches `request.url` and hands the body to `done`, exactly once, on the main loop. Fails with
/// "network" or "timeout" (the transfer failed or took too long), "bad_status" (any reply but
/// 200, redirects included) or "too_large" (more than `max_bytes`, announced or received).
void fetch_whole(FetchRequest request, std::shared_ptr<TransferDriver> driver, shell::ResourceTable& resources,
                 FetchDone done);

}  // namespace lumeno::facilities
