#pragma once
// "deep-link|...": the lumeno: links the application was launched with.

#include <memory>
#include <string>
#include <vector>

#include "shell/facility.h"

namespace lumeno::facilities {

/// The lumeno: links among launch arguments, in order. Anything else, and links with control
/// characters or longer than a URL reasonably gets, is left out.
std::vector<std::string> deep_links_in(const std::vector<std::string>& args);

/// The deep-link facility: get_current -> the latest launch's links, or null when none came.
/// A forwarded launch with links also sends them to the page as "deep-link-new-url".
std::unique_ptr<shell::Facility> make_deep_link_facility();

}  // namespace lumeno::facilities
