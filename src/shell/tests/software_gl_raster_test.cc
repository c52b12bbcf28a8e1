/*
 * Checks the two halves of the raster decision separately: wants_cpu_raster turns given facts into
 * a yes or no, and has_render_node looks for a render node in a folder. Temporary folders stand in
 * for the dri one, so the results don't depend on the machine's GPU.
 */
#include "shell/software_gl_raster.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"

namespace lumeno::shell {
namespace {

TEST(SoftwareGlRaster, AsksForCpuRasterOnlyWhereGlIsSoftwareAndNobodyChose) {
  struct Case {
    const char* name;
    RasterFacts facts;
    bool cpu;
  };
  // A raster choice already made wins: without a render node the answer is true, yet raster_chosen
  // "0" or "1" turns it false. For software_forced, "0" and the empty string count as not forced.
  const Case cases[] = {
      {"a GPU", {.render_node = true}, false},
      {"no render node", {.render_node = false}, true},
      {"software forced over a GPU", {.render_node = true, .software_forced = "1"}, true},
      {"software forced with true", {.render_node = true, .software_forced = "true"}, true},
      {"software forcing switched off", {.render_node = true, .software_forced = "0"}, false},
      {"software forcing set empty", {.render_node = true, .software_forced = ""}, false},
      {"no render node, but GPU raster chosen", {.render_node = false, .raster_chosen = "0"}, false},
      {"no render node, CPU raster chosen already", {.render_node = false, .raster_chosen = "1"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(wants_cpu_raster(c.facts), c.cpu) << c.name;
}

TEST(SoftwareGlRaster, FindsARenderNodeAmongTheDriFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool found;
  };
  const Case cases[] = {
      {"no files", {}, false},
      {"a card without a render node", {"card0"}, false},
      {"a card and its render node", {"card0", "renderD128"}, true},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps renderD128 from leaking into another.
    test_support::TempDir dir;
    for (const auto& file : c.files) test_support::spit(dir.path() / file, "");
    EXPECT_EQ(has_render_node(dir.path()), c.found) << c.name;
  }
  test_support::TempDir dir;
  EXPECT_FALSE(has_render_node(dir.path() / "missing")) << "no dri folder";
}

}  // namespace
}  // namespace lumeno::shell
