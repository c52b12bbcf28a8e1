#pragma once
// "dialog|save": the save dialog through which the writer picks where an export goes.

#include <memory>

#include "facilities/fs_save_grants.h"
#include "shell/facility.h"

namespace lumeno::facilities {

/// The dialog facility: save {defaultPath?, filters?} shows the save dialog over the window
/// "main" and replies with the chosen path, or null when the writer cancels. The chosen path is
/// granted in `grants`, which is what lets the file-system facility write there. One dialog at
/// a time. Refusals: "invalid_argument", "dialog_busy" (one is already showing),
/// "dialog_failed" (no local path was chosen).
/// Test builds answer from LUMENO_TEST_SAVE_DIALOG when it is set: "cancel", or the path to
/// return (granted like a real choice).
std::unique_ptr<shell::Facility> make_dialog_facility(std::shared_ptr<SaveGrants> grants);

}  // namespace lumeno::facilities
