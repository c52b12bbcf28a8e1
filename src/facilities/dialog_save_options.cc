/*
 * Turns the page's JSON arguments into SaveOptions, checking types and sizes before a value is
 * stored. read_save_options takes the default path first and then the filters, and returns the
 * first error it meets, so a caller never sees half-read options.
 */
#include "facilities/dialog_save_options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "shell/call.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// Generous for a real name, small enough that a page cannot make the dialog choke.
constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::size_t kMaxFilters = 16;
constexpr std::size_t kMaxExtensions = 16;
constexpr std::size_t kMaxExtensionBytes = 16;

Error invalid(std::string detail) { return fail(std::string(shell::kInvalidArgument), std::move(detail)); }

// The pointer leads into `args` and is good only while that lives. Null covers both an absent key
// and a JSON null.
const json* optional_key(const json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

// A NUL is refused because the dialog code passes names on through c_str(), which would cut them
// short there.
bool plain_text(const std::string& text) {
  return !text.empty() && text.size() <= kMaxTextBytes && text.find('\0') == std::string::npos;
}

bool is_extension(const json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return !text.empty() && text.size() <= kMaxExtensionBytes &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

Result<SaveFilter> read_filter(const json& value) {
  if (!value.is_object()) return invalid("filter");
  auto name = shell::string_arg(value, "name");
  if (!name || !plain_text(*name)) return invalid("filter name");
  auto extensions = value.find("extensions");
  // The emptiness test is needed because all_of is true for an empty array.
  if (extensions == value.end() || !extensions->is_array() || extensions->empty() ||
      extensions->size() > kMaxExtensions || !std::all_of(extensions->begin(), extensions->end(), is_extension)) {
    return invalid("filter extensions");
  }
  SaveFilter filter{*name, {}};
  // get cannot throw on a type mismatch here: is_extension has already required strings.
  for (const json& e : *extensions) filter.extensions.push_back(e.get<std::string>());
  return filter;
}

Result<void> read_default_path(const json& value, SaveOptions& out) {
  if (!value.is_string() || !plain_text(value.get_ref<const std::string&>())) return invalid("defaultPath");
  const auto& text = value.get_ref<const std::string&>();
  // "/home/a/x.docx" has its last slash at 7, giving folder "/home/a" and name "x.docx"; "/x.docx"
  // gives "/" and "x.docx". "docs/x.docx" yields just the name, and "/home/a/" just the folder.
  const auto slash = text.rfind('/');
  if (slash == std::string::npos) {
    out.name = text;
    return {};
  }
  if (text.front() == '/') out.folder = slash == 0 ? "/" : text.substr(0, slash);
  if (slash + 1 < text.size()) out.name = text.substr(slash + 1);
  return {};
}

}  // namespace

Result<SaveOptions> read_save_options(const json& args) {
  SaveOptions out;
  if (const json* path = optional_key(args, "defaultPath")) {
    if (auto read = read_default_path(*path, out); !read) return read.error();
  }
  if (const json* filters = optional_key(args, "filters")) {
    if (!filters->is_array() || filters->size() > kMaxFilters) return invalid("filters");
    for (const json& f : *filters) {
      auto filter = read_filter(f);
      if (!filter) return filter.error();
      out.filters.push_back(std::move(*filter));
    }
  }
  return out;
}

}  // namespace lumeno::facilities
