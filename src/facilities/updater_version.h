#pragma once
// Which of two semantic versions is newer, by the precedence rules of Semantic Versioning 2.0:
// numbers first, then a pre-release ranks below its release; build metadata never counts.

#include "config/app_context.h"

namespace lumeno::facilities {

/// Negative when `a` precedes `b`, zero when they rank equal, positive when `a` is newer.
int compare_versions(const config::SemanticVersion& a, const config::SemanticVersion& b);

/// Whether `offered` replaces `running`: only a newer version ever does.
bool offers_update(const config::SemanticVersion& running, const config::SemanticVersion& offered);

}  // namespace lumeno::facilities
