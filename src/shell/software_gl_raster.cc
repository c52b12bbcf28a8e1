#include "shell/software_gl_raster.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace lumeno::shell {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

/// Mesa reads LIBGL_ALWAYS_SOFTWARE as a boolean: unset, empty, "0" and "false" leave it off.
bool forced_on(const std::optional<std::string>& value) {
  return value.has_value() && !value->empty() && *value != "0" && *value != "false";
}

}  // namespace

bool wants_cpu_raster(const RasterFacts& facts) {
  if (facts.raster_chosen.has_value()) return false;
  return !facts.render_node || forced_on(facts.software_forced);
}

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code error;
  std::filesystem::directory_iterator entries(dri, error);
  // No such folder (or none readable) is a machine without a GPU Mesa can reach.
  if (error) return false;
  for (const auto& entry : entries) {
    if (std::string_view(entry.path().filename().native()).starts_with("renderD")) return true;
  }
  return false;
}

void choose_raster_for_this_machine() {
  const RasterFacts facts{
      .render_node = has_render_node("/dev/dri"),
      .software_forced = variable("LIBGL_ALWAYS_SOFTWARE"),
      .raster_chosen = variable(kCpuRasterVariable),
  };
  if (wants_cpu_raster(facts)) ::setenv(kCpuRasterVariable, "1", 0);
}

}  // namespace lumeno::shell
