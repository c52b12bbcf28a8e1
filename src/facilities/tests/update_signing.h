#pragma once
// A throwaway update-signing key pair, made afresh for each test run: the real signing key never
// comes near the repository. It writes keys and signatures in the layout updater_signature.h reads.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace lumeno::facilities::testing {

inline std::string b64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

class SigningKey {
 public:
  SigningKey() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_.data(), secret_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  std::string key_id_hex() const {
    std::string hex;
    for (auto it = key_id_.rbegin(); it != key_id_.rend(); ++it) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", *it);
      hex += pair;
    }
    return hex;
  }

  /// The Base64 public key as the application context carries it.
  std::string public_key() const {
    std::string raw = "Ed" + bytes(key_id_) + bytes(public_);
    return b64("untrusted comment: minisign public key " + key_id_hex() + "\n" + b64(raw) + "\n");
  }

  /// A detached signature of `package`; `prehashed` signs its BLAKE2b-512 digest ("ED").
  std::string sign(std::string_view package, bool prehashed = false, std::string_view trusted = "timestamp:1") const {
    std::string message(package);
    if (prehashed) {
      std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
      crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(package.data()),
                         package.size(), nullptr, 0);
      message = bytes(digest);
    }
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    detached(message, sig);
    std::array<unsigned char, crypto_sign_BYTES> global{};
    detached(bytes(sig) + std::string(trusted), global);
    std::string line = (prehashed ? "ED" : "Ed") + bytes(key_id_) + bytes(sig);
    return b64("untrusted comment: signature from lumeno secret key\n" + b64(line) + "\ntrusted comment: " +
               std::string(trusted) + "\n" + b64(bytes(global)) + "\n");
  }

 private:
  template <size_t N>
  static std::string bytes(const std::array<unsigned char, N>& a) {
    return std::string(reinterpret_cast<const char*>(a.data()), N);
  }
  void detached(std::string_view message, std::array<unsigned char, crypto_sign_BYTES>& out) const {
    crypto_sign_detached(out.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_.data());
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_{};
  std::array<unsigned char, 8> key_id_{};
};

}  // namespace lumeno::facilities::testing
