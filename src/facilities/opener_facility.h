#pragma once
// "opener|open_url": a service page in the writer's browser.

#include <memory>

#include "shell/facility.h"

namespace lumeno::facilities {

/// The opener facility: open_url {url} opens the URL with the desktop's default handler when it
/// matches the scope. Refusals: "url_not_allowed" (outside the scope, or carrying credentials),
/// "invalid_url", "invalid_argument" (a `with` program: the page does not choose what runs),
/// "open_failed".
std::unique_ptr<shell::Facility> make_opener_facility();

}  // namespace lumeno::facilities
