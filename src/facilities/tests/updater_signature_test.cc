/*
 * Checks update keys and package signatures by making good ones with SigningKey and then damaging
 * them one piece at a time. Both are Base64 around several lines of text, with more Base64 inside,
 * so the helpers unwrap the outer layer, change the text and wrap it again. That way a case
 * reaches the check it targets instead of failing at the outer decode. Key faults must all report
 * key_invalid, and signature faults signature_invalid.
 */
#include "facilities/updater_signature.h"

#include <gtest/gtest.h>

#include <functional>

#include "facilities/tests/update_signing.h"

namespace lumeno::facilities {
namespace {

using testing::b64;
using testing::SigningKey;

// The literal is split because E is a hex digit and would otherwise join the \x7f escape. The
// explicit lengths keep the zero byte near the end, so code that stopped at a terminator would
// miss "tail".
const std::string kPackage = std::string("\x7f" "ELF", 4) + std::string(1000, '\x01') + std::string(1, '\0') + "tail";

// Decodes the outer Base64, lets `edit` change the text, and encodes it again.
std::string edited(const std::string& signature, const std::function<void(std::string&)>& edit) {
  auto text = decode_base64(signature);
  EXPECT_TRUE(text.ok());
  edit(*text);
  return b64(*text);
}

// Flips one bit of the decoded signature line (line 2), keeping it valid Base64.
std::string flipped_signature_byte(const std::string& signature, size_t at) {
  // The index counts decoded bytes: the callers use 1 for the algorithm, 3 for the key id and 20
  // for the signature itself.
  return edited(signature, [&](std::string& text) {
    auto start = text.find('\n') + 1;
    auto end = text.find('\n', start);
    auto raw = decode_base64(text.substr(start, end - start));
    // ASSERT needs a function returning void, which this lambda is; on failure it leaves only the
    // lambda, and edited still returns the unchanged text encoded.
    ASSERT_TRUE(raw.ok());
    (*raw)[at] = static_cast<char>((*raw)[at] ^ 0x01);
    text.replace(start, end - start, b64(*raw));
  });
}

TEST(UpdateKey, ReadsTheContextLayout) {
  SigningKey signer;
  EXPECT_EQ(signer.public_key().size(), 152u);
  EXPECT_TRUE(parse_update_key(signer.public_key()).ok());
}

TEST(UpdateKey, RefusesMalformedKeys) {
  SigningKey signer;
  const std::string good = signer.public_key();
  struct Case {
    const char* name;
    std::string key;
  };
  // The comment case swaps nine characters for nine, so only the prefix is wrong and the key line
  // keeps its place.
  const Case cases[] = {
      {"empty (a build without a key)", ""},
      {"not base64", "not base64!"},
      {"base64 without padding", good.substr(0, good.size() - 1)},
      {"one line", b64("untrusted comment: x\n")},
      {"no comment line", edited(good, [](std::string& t) { t.replace(0, 9, "trustedxx"); })},
      {"no final line feed", edited(good, [](std::string& t) { t.pop_back(); })},
      {"short key line", edited(good, [](std::string& t) { t = t.substr(0, t.find('\n') + 1) + b64("Ed1234") + "\n"; })},
      {"other algorithm", edited(good, [](std::string& t) {
         auto start = t.find('\n') + 1;
         // The extra 1 leaves out the final line feed, which is not part of the Base64 and is
         // added back below.
         auto raw = *decode_base64(t.substr(start, t.size() - start - 1));
         raw[1] = 'X';
         t = t.substr(0, start) + b64(raw) + "\n";
       })},
  };
  for (const auto& c : cases) {
    auto key = parse_update_key(c.key);
    ASSERT_FALSE(key.ok()) << c.name;
    EXPECT_EQ(key.error().code, "key_invalid") << c.name;
  }
}

TEST(PackageSignature, VerifiesOnlyTheSignedBytesUnderTheRightKey) {
  SigningKey signer, stranger;
  const auto key = *parse_update_key(signer.public_key());
  const std::string good = signer.sign(kPackage);

  // Good signatures, raw and prehashed.
  EXPECT_TRUE(verify_package(kPackage, good, key).ok());
  EXPECT_TRUE(verify_package(kPackage, signer.sign(kPackage, /*prehashed=*/true), key).ok());

  std::string flipped_package = kPackage;
  // Index 500 lies in the run of 0x01 bytes, which covers 4 to 1003, so this byte becomes 0x41 and
  // the length stays the same.
  flipped_package[500] ^= 0x40;
  struct Case {
    const char* name;
    std::string package;
    std::string signature;
  };
  const Case cases[] = {
      {"another key's signature", kPackage, stranger.sign(kPackage)},
      {"package byte flipped", flipped_package, good},
      {"package truncated", kPackage.substr(0, kPackage.size() - 1), good},
      {"package extended", kPackage + "x", good},
      {"signature byte flipped", kPackage, flipped_signature_byte(good, 20)},
      {"key id changed", kPackage, flipped_signature_byte(good, 3)},
      {"algorithm changed", kPackage, flipped_signature_byte(good, 1)},
      {"trusted comment swapped", kPackage, edited(good, [](std::string& t) {
         // The searched text is 28 characters long, so adding 27 lands on its last one, the first
         // digit of the timestamp. The comment still reads as well formed; it fails because it is
         // signed too.
         auto at = t.find("trusted comment: timestamp:1") + 27;
         t[at] = '2';
       })},
      {"signature truncated", kPackage, good.substr(0, good.size() - 8)},
      {"signature not base64", kPackage, "%%%%"},
      {"signature empty", kPackage, ""},
      {"two lines only", kPackage, edited(good, [](std::string& t) {
         // Keeps everything up to and including the second line feed, which drops the trusted
         // comment and what follows it.
         t = t.substr(0, t.find('\n', t.find('\n') + 1) + 1);
       })},
      {"inner line not base64", kPackage, edited(good, [](std::string& t) {
         t.replace(t.find('\n') + 1, 4, "!!!!");
       })},
  };
  for (const auto& c : cases) {
    auto verified = verify_package(c.package, c.signature, key);
    ASSERT_FALSE(verified.ok()) << c.name;
    EXPECT_EQ(verified.error().code, "signature_invalid") << c.name;
  }
}

}  // namespace
}  // namespace lumeno::facilities
