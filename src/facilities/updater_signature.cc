/*
 * Decodes minisign-style keys and signatures and checks a package against them with libsodium.
 * Both texts arrive wrapped in a further Base64 layer, so each is decoded once as a whole, split
 * into lines, and its data lines decoded again. Verification first matches layout, sizes and key
 * id, then checks the package signature, and last the global signature that binds the trusted
 * comment; success is returned only after both hold.
 */
#include "facilities/updater_signature.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace lumeno::facilities {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// Two algorithm bytes, eight key id bytes and the 32-byte key make 42; the signature line below
// comes to 2 + 8 + 64 = 74.
constexpr size_t kKeyBytes = 2 + 8 + crypto_sign_PUBLICKEYBYTES;
constexpr size_t kSignatureBytes = 2 + 8 + crypto_sign_BYTES;

// The lines of `text`; a final line feed ends the last line rather than starting an empty one.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text = text.substr(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (sodium_init() < 0) return fail("invalid_base64", "sodium_init");
  // Four characters decode to at most three bytes, so 8 characters need 6 and get 9; the surplus
  // is cut off by the resize below.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at a foreign character and still reports success, so
  // comparing end with the text's end is what refuses trailing data.
  if (text.size() % 4 != 0 ||
      sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return fail("invalid_base64");
  }
  out.resize(length);
  return out;
}

Result<UpdatePublicKey> parse_update_key(std::string_view base64_text) {
  auto text = decode_base64(base64_text);
  if (!text || text->empty() || text->back() != '\n') return fail("key_invalid", "outer base64");
  auto lines = lines_of(*text);
  if (lines.size() != 2 || !starts_with(lines[0], kUntrusted)) return fail("key_invalid", "layout");
  auto raw = decode_base64(lines[1]);
  if (!raw || raw->size() != kKeyBytes || raw->substr(0, 2) != "Ed") return fail("key_invalid", "key line");
  UpdatePublicKey key;
  std::copy_n(bytes(*raw) + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(bytes(*raw) + 10, key.key.size(), key.key.begin());
  return key;
}

Result<void> verify_package(std::string_view package, std::string_view signature, const UpdatePublicKey& key) {
  auto text = decode_base64(signature);
  if (!text) return fail("signature_invalid", "outer base64");
  auto lines = lines_of(*text);
  if (lines.size() != 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted)) {
    return fail("signature_invalid", "layout");
  }
  auto raw = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!raw || raw->size() != kSignatureBytes || !global || global->size() != crypto_sign_BYTES) {
    return fail("signature_invalid", "signature lines");
  }
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  if (!std::equal(key.key_id.begin(), key.key_id.end(), bytes(*raw) + 2)) return fail("signature_invalid", "key id");
  const unsigned char* sig = bytes(*raw) + 10;

  std::string_view signed_bytes = package;
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  // The prehashed form signs the 64-byte digest in place of the package. signed_bytes is then a
  // view of digest, which is declared outside this block so that it lives until the check.
  if (algorithm == "ED") {
    crypto_generichash(digest.data(), digest.size(), bytes(package), package.size(), nullptr, 0);
    signed_bytes = std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size());
  } else if (algorithm != "Ed") {
    return fail("signature_invalid", "algorithm");
  }
  if (crypto_sign_verify_detached(sig, bytes(signed_bytes), signed_bytes.size(), key.key.data()) != 0) {
    return fail("signature_invalid", "package");
  }
  // The signed message is the 64 signature bytes followed by the comment's text, so the line's
  // prefix is cut off first.
  std::string covered(reinterpret_cast<const char*>(sig), crypto_sign_BYTES);
  covered += lines[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(bytes(*global), bytes(covered), covered.size(), key.key.data()) != 0) {
    return fail("signature_invalid", "trusted comment");
  }
  return {};
}

}  // namespace lumeno::facilities
