/*
 * Makes the key by drawing random bytes and encoding them as Z85 text, and compares a given key
 * with the expected one.
 */
#include "shell/invoke_key.h"

#include <sodium.h>

namespace lumeno::shell {
namespace {

constexpr std::string_view kZ85 =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

}  // namespace

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char group[5];
    // Digits come out lowest first, so the group is filled from its end: bytes 0, 0, 0, 86 give
    // "00011", as 86 is 1 * 85 + 1.
    for (int k = 4; k >= 0; --k) {
      group[k] = kZ85[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

Result<std::string> make_invoke_key() {
  if (sodium_init() < 0) return fail("no_random");
  std::array<std::uint8_t, kInvokeKeyBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return z85_encode(bytes);
}

bool same_key(std::string_view expected, std::string_view given) {
  // sodium_memcmp reads the same length from both texts, so sizes must agree first; an empty
  // expected key matches nothing.
  if (expected.size() != given.size() || expected.empty()) return false;
  return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

}  // namespace lumeno::shell
