#pragma once
// The desktop's own save dialog (GTK 4.8: GtkFileChooserNative, which the portal replaces with
// the desktop's dialog where one runs).

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "facilities/dialog_save_options.h"
#include "shell/result.h"

namespace lumeno::facilities {

/// The writer's answer: the chosen local path, or nothing when they cancelled. Fails with
/// "dialog_failed" when the choice has no local path (a remote location).
using SaveDialogDone = std::function<void(Result<std::optional<std::string>>)>;

/// Shows a modal save dialog over `parent` (may be null) and calls `done` once, on the main
/// thread, when the writer answers. Main thread only.
void show_native_save_dialog(GtkWindow* parent, const SaveOptions& options, SaveDialogDone done);

}  // namespace lumeno::facilities
