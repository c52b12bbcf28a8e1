#include "platform/data_dir.h"

#include <glib.h>

#include "config/build_settings.h"

namespace lumeno::platform {

Result<std::filesystem::path> app_data_dir() {
  // g_get_user_data_dir honours XDG_DATA_HOME and falls back to ~/.local/share.
  const char* base = g_get_user_data_dir();
  if (base == nullptr || *base == '\0') return fail("store_no_dir");
  std::filesystem::path dir(base);
  if (!dir.is_absolute()) return fail("store_no_dir");
  return dir / std::string(config::kIdentifier);
}

}  // namespace lumeno::platform
