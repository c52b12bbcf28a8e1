#pragma once
// WebKit rasterises the page on the GPU through GL, also when the only GL driver is Mesa's
// software one (no DRM render node: a virtual machine, a container, a build runner). There every
// new kind of drawing first compiles its shader programs on the CPU, and the compositor shows no
// frame until they are built: the first blurred rounded shadow of a session (the desk's lifted
// sheet) held the window undrawn for one to two and a half seconds, the page itself idle. Mesa
// keeps the programs on disk, so it strikes a machine's first session and every session of a
// fresh profile. Skia's CPU raster draws the same without compiling anything, and on a software
// driver it is no slower, so on such a machine the web processes are asked for it.
// WebKitGTK 2.50 still rasterises on the GPU path over llvmpipe, so the choice is made here,
// through the variable WebKit itself reads.

#include <filesystem>
#include <optional>
#include <string>

namespace lumeno::shell {

/// The variable WebKit's web processes read to rasterise on the CPU.
inline constexpr const char* kCpuRasterVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

/// What decides the raster mode on this machine.
struct RasterFacts {
  /// A DRM render node exists, so Mesa can drive a GPU.
  bool render_node = false;
  /// LIBGL_ALWAYS_SOFTWARE as set, if set: Mesa then renders in software whatever the hardware.
  std::optional<std::string> software_forced;
  /// The CPU raster variable as set, if set: whoever set it has chosen already.
  std::optional<std::string> raster_chosen;
};

/// True when the web processes should be asked for CPU raster.
bool wants_cpu_raster(const RasterFacts& facts);

/// Whether `dri` (normally /dev/dri) holds a render node.
bool has_render_node(const std::filesystem::path& dri);

/// Reads this machine's facts and, when they ask for it, sets the CPU raster variable for the
/// web processes started later. Call before any other thread runs: it changes the environment.
void choose_raster_for_this_machine();

}  // namespace lumeno::shell
