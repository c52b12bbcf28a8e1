#pragma once
// What the page asks of the save dialog, read and checked before anything is shown.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace lumeno::facilities {

struct SaveFilter {
  std::string name;
  /// Without the dot: "docx".
  std::vector<std::string> extensions;
};

struct SaveOptions {
  /// The folder to open in, when the default path names one.
  std::optional<std::string> folder;
  /// The file name the dialog proposes.
  std::optional<std::string> name;
  std::vector<SaveFilter> filters;
};

/// Reads save {defaultPath?, filters?} (absent or null keys mean "none"). `defaultPath` is a
/// file name or a path ending in one; a folder is taken only from an absolute path. A filter has
/// a non-empty name and one or more extensions of letters and digits. Fails with
/// "invalid_argument".
Result<SaveOptions> read_save_options(const nlohmann::json& args);

}  // namespace lumeno::facilities
