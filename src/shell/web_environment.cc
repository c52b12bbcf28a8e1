#include "shell/web_environment.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace lumeno::shell {
namespace {

/// The switches a writer's machine may need to show the page at all (a GPU driver that draws
/// nothing, a software-only one): they pick a drawing path and open nothing to anyone.
constexpr std::array<std::string_view, 7> kDrawingSwitches = {
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING", "WEBKIT_SKIA_CPU_PAINTING_THREADS", "WEBKIT_SKIA_GPU_PAINTING_THREADS",
    "WEBKIT_DISABLE_DMABUF_RENDERER",   "WEBKIT_DMABUF_RENDERER_FORCE_SHM", "WEBKIT_DISABLE_COMPOSITING_MODE",
    "WEBKIT_FORCE_COMPOSITING_MODE",
};

}  // namespace

bool production_keeps_variable(std::string_view name) {
  if (!name.starts_with("WEBKIT_") && !name.starts_with("JSC_")) return true;
  return std::find(kDrawingSwitches.begin(), kDrawingSwitches.end(), name) != kDrawingSwitches.end();
}

void clear_webkit_environment() {
  // Names first, then unset: unsetenv moves the entries environ points at.
  std::vector<std::string> cleared;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (!production_keeps_variable(name)) cleared.emplace_back(name);
  }
  for (const std::string& name : cleared) ::unsetenv(name.c_str());
}

}  // namespace lumeno::shell
