#pragma once
// The update packages' signatures. The built-in public key and each package's signature are
// Base64 texts in the minisign layout, so releases can be signed with that ordinary tool:
//
//   public key:  "untrusted comment: <text>\n" + Base64("Ed" | key id (8) | Ed25519 key (32)) + "\n"
//   signature:   "untrusted comment: <text>\n" + Base64(algorithm (2) | key id (8) | signature (64)) + "\n"
//              + "trusted comment: <text>\n"   + Base64(global signature (64)) + "\n"
//
// Algorithm "Ed" signs the package bytes, "ED" their BLAKE2b-512 digest; the global signature
// covers the package signature followed by the trusted comment's text, so that comment cannot
// be swapped either.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace lumeno::facilities {

struct UpdatePublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

/// Reads the configured public key. Fails with "key_invalid" for anything but the layout above.
Result<UpdatePublicKey> parse_update_key(std::string_view base64_text);

/// Checks `package` against its detached `signature` (Base64 text, layout above) and `key`.
/// Fails with "signature_invalid" for a malformed signature, another key's signature, or bytes
/// that are not the ones signed.
Result<void> verify_package(std::string_view package, std::string_view signature, const UpdatePublicKey& key);

/// Strict standard Base64: padding required, no other characters. Fails with "invalid_base64".
Result<std::string> decode_base64(std::string_view text);

}  // namespace lumeno::facilities
