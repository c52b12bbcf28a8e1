/*
 * Checks a name by cutting off the fixed prefix and suffix and testing the two hex groups left
 * between them.
 */
#include "atomic_store/library_file_name.h"

namespace lumeno::atomic_store {
namespace {

constexpr std::string_view kPrefix = "lumeno-desk-";
constexpr std::string_view kSuffix = ".json";
constexpr std::size_t kHexGroup = 8;

// True for an empty view too, so the caller checks the length separately.
bool is_lower_hex(std::string_view s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

bool is_valid_library_file_name(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  // Keeps the unsigned subtraction below from wrapping; the fixed ends take 12 + 5 = 17
  // characters.
  if (name.size() < kPrefix.size() + kSuffix.size()) return false;
  std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const auto hyphen = middle.find('-');
  if (hyphen == std::string_view::npos) return false;
  std::string_view first = middle.substr(0, hyphen);
  // Any further hyphen lands in this group and fails the hex test.
  std::string_view second = middle.substr(hyphen + 1);
  return first.size() == kHexGroup && second.size() == kHexGroup && is_lower_hex(first) && is_lower_hex(second);
}

}  // namespace lumeno::atomic_store
