/*
 * Wraps nettle's one-shot calls so that bytes go in as string views and come out as new strings.
 * Encryption runs the key check, then Pad, then Ecb; decryption checks key and length, runs Ecb,
 * then lets Unpad judge the result. A wrong key length throws when encrypting but gives an empty
 * optional when decrypting, where bad input is an expected outcome. No state outlives a call,
 * since each cipher or digest context is a local.
 */
#include "platform/storage/Crypto.h"

#include <nettle/aes.h>
#include <nettle/base64.h>
#include <nettle/des.h>
#include <nettle/hmac.h>
#include <nettle/md5.h>

#include <cstdint>
#include <stdexcept>

namespace skewers::Crypto {

namespace {

const std::uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

/// `plain` followed by PKCS#7 padding to a whole number of `block`-byte blocks.
std::string Pad(std::string_view plain, std::size_t block) {
  // Ranges from 1 to `block`, never 0: with 16-byte blocks, 5 bytes gain 11 bytes of value 11, and
  // 16 bytes gain a whole block of 16s. Unpad relies on there being a last byte that tells the
  // count.
  const std::size_t pad = block - plain.size() % block;
  std::string out(plain);
  out.append(pad, static_cast<char>(pad));
  return out;
}

/// `data` without its PKCS#7 padding; none when the padding is not valid.
std::optional<std::string> Unpad(std::string data, std::size_t block) {
  if (data.empty()) return std::nullopt;
  const auto pad = static_cast<unsigned char>(data.back());
  // The test against data.size() must come before the loop, whose start index would otherwise wrap
  // below zero.
  if (pad == 0 || pad > block || pad > data.size()) return std::nullopt;
  for (std::size_t i = data.size() - pad; i < data.size(); ++i)
    if (static_cast<unsigned char>(data[i]) != pad) return std::nullopt;
  // erase, not resize: GCC 12 at -O3 reports the growing branch of a shrinking resize as an
  // overlapping copy (-Wrestrict, a false positive inside std::string).
  data.erase(data.size() - pad);
  return data;
}

/// One ECB pass of `crypt(ctx, length, dst, src)` over whole blocks.
template <class Ctx, class Fn>
std::string Ecb(const Ctx& ctx, Fn crypt, std::string_view in) {
  // nettle needs a length that is a multiple of the block size, which Pad or the decrypting
  // caller's modulo check ensures. The output has the same size as the input.
  std::string out(in.size(), '\0');
  crypt(&ctx, in.size(), Bytes(out), Bytes(in));
  return out;
}

bool AesKeyLength(std::size_t n) { return n == AES128_KEY_SIZE || n == AES192_KEY_SIZE || n == AES256_KEY_SIZE; }

// Expects a key length that AesKeyLength has accepted. Each direction sets its own key schedule,
// because AES decryption uses a different one from encryption.
std::string AesCrypt(std::string_view key, std::string_view in, bool encrypt) {
  switch (key.size()) {
    case AES128_KEY_SIZE: {
      aes128_ctx ctx;
      if (encrypt) {
        aes128_set_encrypt_key(&ctx, Bytes(key));
        return Ecb(ctx, aes128_encrypt, in);
      }
      aes128_set_decrypt_key(&ctx, Bytes(key));
      return Ecb(ctx, aes128_decrypt, in);
    }
    case AES192_KEY_SIZE: {
      aes192_ctx ctx;
      if (encrypt) {
        aes192_set_encrypt_key(&ctx, Bytes(key));
        return Ecb(ctx, aes192_encrypt, in);
      }
      aes192_set_decrypt_key(&ctx, Bytes(key));
      return Ecb(ctx, aes192_decrypt, in);
    }
    // Stands for 32-byte keys; an unchecked length landing here would make nettle read 32 bytes
    // whatever the key holds.
    default: {
      aes256_ctx ctx;
      if (encrypt) {
        aes256_set_encrypt_key(&ctx, Bytes(key));
        return Ecb(ctx, aes256_encrypt, in);
      }
      aes256_set_decrypt_key(&ctx, Bytes(key));
      return Ecb(ctx, aes256_decrypt, in);
    }
  }
}

}  // namespace

std::string AesEcbEncrypt(std::string_view key, std::string_view plain) {
  if (!AesKeyLength(key.size()))
    throw std::invalid_argument("AES needs a key of 16, 24 or 32 bytes, not " + std::to_string(key.size()));
  return AesCrypt(key, Pad(plain, AES_BLOCK_SIZE), true);
}

std::optional<std::string> AesEcbDecrypt(std::string_view key, std::string_view cipher) {
  if (!AesKeyLength(key.size()) || cipher.empty() || cipher.size() % AES_BLOCK_SIZE != 0) return std::nullopt;
  return Unpad(AesCrypt(key, cipher, false), AES_BLOCK_SIZE);
}

std::string DesEcbEncrypt(std::string_view key, std::string_view plain) {
  if (key.size() != DES_KEY_SIZE) throw std::invalid_argument("DES needs a key of 8 bytes, not " + std::to_string(key.size()));
  des_ctx ctx;
  des_set_key(&ctx, Bytes(key));  // false only for weak keys, which still work
  return Ecb(ctx, des_encrypt, Pad(plain, DES_BLOCK_SIZE));
}

std::optional<std::string> DesEcbDecrypt(std::string_view key, std::string_view cipher) {
  if (key.size() != DES_KEY_SIZE || cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return std::nullopt;
  des_ctx ctx;
  des_set_key(&ctx, Bytes(key));
  // The same des_set_key schedule serves both directions, so only the function passed to Ecb
  // differs from encryption.
  return Unpad(Ecb(ctx, des_decrypt, cipher), DES_BLOCK_SIZE);
}

std::string Md5(std::string_view data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), Bytes(data));
  std::string digest(MD5_DIGEST_SIZE, '\0');
  md5_digest(&ctx, digest.size(), Bytes(digest));
  return digest;
}

std::string HmacSha1(std::string_view key, std::string_view data) {
  hmac_sha1_ctx ctx;
  hmac_sha1_set_key(&ctx, key.size(), Bytes(key));
  hmac_sha1_update(&ctx, data.size(), Bytes(data));
  std::string digest(SHA1_DIGEST_SIZE, '\0');
  hmac_sha1_digest(&ctx, digest.size(), Bytes(digest));
  return digest;
}

std::string Base64Encode(std::string_view bytes) {
  // Every started group of three bytes takes four characters, so 5 bytes give 8. The raw encoder
  // writes exactly that many and no terminator.
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(out.data(), bytes.size(), Bytes(bytes));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact.push_back(c);
  // Counted after whitespace is dropped, so line breaks don't upset it; "SGVsbG8" without its "="
  // has 7 characters and is refused.
  if (compact.size() % BASE64_TEXT_BLOCK_SIZE != 0) return std::nullopt;

  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  std::string out(BASE64_DECODE_LENGTH(compact.size()), '\0');
  // Goes in as the room available and comes back as the bytes written. "SGVsbG8=" reserves 6 and
  // yields 5, hence the resize below; empty text yields an empty string, not none.
  std::size_t length = out.size();
  if (!base64_decode_update(&ctx, &length, Bytes(out), compact.size(), compact.data())) return std::nullopt;
  // Catches input that ends inside an unfinished group, which the update call alone accepts.
  if (!base64_decode_final(&ctx)) return std::nullopt;
  out.resize(length);
  return out;
}

std::string HexUpper(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Plain char may be signed, and a negative value would index before kDigits. As unsigned, 0xAF
    // splits into 10 and 15, giving "AF".
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

}  // namespace skewers::Crypto
