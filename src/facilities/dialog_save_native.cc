#include "facilities/dialog_save_native.h"

#include <memory>
#include <string>

#include "shell/gobject_ptr.h"

namespace lumeno::facilities {
namespace {

using shell::GObjectPtr;

// Owns the dialog until its one response; the signal handler frees it.
struct PendingDialog {
  GObjectPtr<GtkFileChooserNative> dialog;
  SaveDialogDone done;
};

Result<std::optional<std::string>> chosen_path(GtkFileChooser* chooser) {
  GObjectPtr<GFile> file(gtk_file_chooser_get_file(chooser));
  if (!file) return fail("dialog_failed", "no file");
  shell::GCharPtr path(g_file_get_path(file.get()));
  if (!path) return fail("dialog_failed", "not a local file");
  return std::optional<std::string>(path.get());
}

void save_dialog_answered(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  g_signal_handlers_disconnect_by_data(dialog, data);
  if (response == GTK_RESPONSE_ACCEPT) pending->done(chosen_path(GTK_FILE_CHOOSER(dialog)));
  else pending->done(std::optional<std::string>());
  gtk_native_dialog_destroy(dialog);
}

// Left to itself the chooser opens in the working directory, which is wherever the application
// was started from; a writer expects their documents folder, or home when they have none.
std::string writers_folder() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents != nullptr && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

bool set_folder(GtkFileChooser* chooser, const std::string& path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return false;
  GObjectPtr<GFile> folder(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  const bool set = gtk_file_chooser_set_current_folder(chooser, folder.get(), &error);
  g_clear_error(&error);
  return set;
}

void apply_options(GtkFileChooser* chooser, const SaveOptions& options) {
  // A folder from the page that no longer exists only loses the starting place.
  if (!options.folder || !set_folder(chooser, *options.folder)) set_folder(chooser, writers_folder());
  if (options.name) gtk_file_chooser_set_current_name(chooser, options.name->c_str());
  for (const SaveFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& extension : f.extensions) gtk_file_filter_add_suffix(filter, extension.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    g_object_unref(filter);
  }
}

}  // namespace

void show_native_save_dialog(GtkWindow* parent, const SaveOptions& options, SaveDialogDone done) {
  auto pending = std::make_unique<PendingDialog>(PendingDialog{
      GObjectPtr<GtkFileChooserNative>(
          gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr)),
      std::move(done)});
  GtkFileChooserNative* dialog = pending->dialog.get();
  apply_options(GTK_FILE_CHOOSER(dialog), options);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(save_dialog_answered), pending.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace lumeno::facilities
