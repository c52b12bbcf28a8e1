#pragma once
// The per-run invoke key: the injected bridge script sends it with every call, and the shell
// answers only calls that carry it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace lumeno::shell {

inline constexpr std::size_t kInvokeKeyBytes = 16;

/// 16 random bytes as 20 characters. Fails with "no_random" when no randomness is available.
Result<std::string> make_invoke_key();

/// Z85: four bytes to five printable characters that need no escaping in a JavaScript string.
/// `bytes` must be a multiple of four long.
std::string z85_encode(std::span<const std::uint8_t> bytes);

/// Compares in time independent of where the texts differ.
bool same_key(std::string_view expected, std::string_view given);

}  // namespace lumeno::shell
