#pragma once
// The interface's build output, compressed into the executable (generated at build time).

#include "config/asset_table.h"

namespace lumeno::config {

/// The embedded asset table of this build.
const EmbeddedAssetTable& embedded_asset_table();

}  // namespace lumeno::config
