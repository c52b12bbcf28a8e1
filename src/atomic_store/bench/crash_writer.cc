// Helper of kill_during_writes.sh: writes library versions in a loop until killed, or checks
// that a library file is one whole version.
//
//   lumeno_store_crash_writer write DIR     writes versions 1, 2, 3, ... for ever
//   lumeno_store_crash_writer check DIR     exit 0: whole version; 1: torn; 2: absent

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "atomic_store/library_store.h"

namespace {

constexpr const char* kName = "lumeno-desk-0badcafe-00c0ffee.json";

/// Version n: a header naming n and its length, then a body whose length varies with n, so a
/// file mixing two versions or cut short cannot pass as either.
std::string version(unsigned long n) {
  const std::size_t body = 64 * 1024 + (n % 7) * 9973;
  const std::string head = "{\"n\":" + std::to_string(n) + ",\"len\":" + std::to_string(body) + ",\"pad\":\"";
  return head + std::string(body, static_cast<char>('a' + n % 26)) + "\"}";
}

bool is_whole_version(const std::string& text) {
  unsigned long n = 0;
  if (std::sscanf(text.c_str(), "{\"n\":%lu,", &n) != 1) return false;
  return text == version(n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  // The killed writer's claim on the folder goes with it, so the check can claim it again.
  auto folder = lumeno::platform::DataFolder::claim(argv[2]);
  if (!folder.ok()) return 1;
  if (std::strcmp(argv[1], "write") == 0) {
    for (unsigned long n = 1;; ++n) {
      if (!lumeno::atomic_store::write_library_file(**folder, kName, version(n)).ok()) return 1;
    }
  }
  if (std::strcmp(argv[1], "check") == 0) {
    auto text = lumeno::atomic_store::read_library_file(**folder, kName);
    if (!text.ok()) return 1;
    if (!text->has_value()) return 2;
    return is_whole_version(**text) ? 0 : 1;
  }
  return 64;
}
