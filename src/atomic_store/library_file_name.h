#pragma once
// Which names the library file commands accept.

#include <string_view>

namespace lumeno::atomic_store {

/// True for "lumeno-desk-" + 8 lower-case hex digits + "-" + 8 lower-case hex digits + ".json"
/// and nothing else. A name that passes holds no separator, "..", or NUL, so it always names a
/// file directly inside the store directory.
bool is_valid_library_file_name(std::string_view name);

}  // namespace lumeno::atomic_store
