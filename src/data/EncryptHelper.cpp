/*
 * Turns text into Base64 cipher text and back, and makes hexadecimal digests, by chaining Crypto
 * primitives. Encryption encrypts and then encodes; decryption decodes and then decrypts. An empty
 * key argument selects the key from the settings, looked up again at each call. Encrypting reports
 * an unusable key by exception, while decrypting answers failure with the empty text.
 */
#include "data/EncryptHelper.h"

#include <stdexcept>

#include "platform/storage/Crypto.h"

namespace skewers {

const Setting EncryptHelper::kAESKeySetting{"AESKey", "SKEWERS_AES_KEY", "Qe7!rTz2#pLk9vXa"};
const Setting EncryptHelper::kDESKeySetting{"DESKey", "SKEWERS_DES_KEY", "h4Rp!c8N"};

std::string EncryptHelper::AESKey() { return Settings::Get(kAESKeySetting); }
std::string EncryptHelper::DESKey() { return Settings::Get(kDESKeySetting); }

std::string EncryptHelper::AESEncrypt(std::string_view value, std::string_view _aeskey) {
  const std::string key = _aeskey.empty() ? AESKey() : std::string(_aeskey);
  try {
    return Crypto::Base64Encode(Crypto::AesEcbEncrypt(key, value));
  } catch (const std::invalid_argument& e) {
    // Rethrows the same exception type, so existing handlers still match, with the function's name
    // put before the reason.
    throw std::invalid_argument(std::string("EncryptHelper.AESEncrypt: ") + e.what());
  }
}

std::string EncryptHelper::AESDecrypt(std::string_view value, std::string_view _aeskey) {
  const std::string key = _aeskey.empty() ? AESKey() : std::string(_aeskey);
  const std::optional<std::string> cipher = Crypto::Base64Decode(value);
  if (!cipher) return {};
  // An encrypted empty text also decrypts to the empty text, so a caller cannot tell that result
  // from a failure.
  return Crypto::AesEcbDecrypt(key, *cipher).value_or(std::string());
}

std::string EncryptHelper::DESEncrypt(std::string_view value, std::string_view _deskey) {
  const std::string key = _deskey.empty() ? DESKey() : std::string(_deskey);
  try {
    // Padding always adds at least one byte: an 8-byte value becomes 16 cipher bytes before
    // encoding.
    return Crypto::Base64Encode(Crypto::DesEcbEncrypt(key, value));
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument(std::string("EncryptHelper.DESEncrypt: ") + e.what());
  }
}

std::string EncryptHelper::DESDecrypt(std::string_view value, std::string_view _deskey) {
  const std::string key = _deskey.empty() ? DESKey() : std::string(_deskey);
  const std::optional<std::string> cipher = Crypto::Base64Decode(value);
  if (!cipher) return {};
  return Crypto::DesEcbDecrypt(key, *cipher).value_or(std::string());
}

std::string EncryptHelper::MD5(std::string_view value) { return Crypto::HexUpper(Crypto::Md5(value)); }

std::string EncryptHelper::HMACMD5(std::string_view value, std::string_view hmacKey) {
  return Crypto::HexUpper(Crypto::HmacSha1(hmacKey, value));
}

std::string EncryptHelper::Base64Encode(std::string_view value) { return Crypto::Base64Encode(value); }

std::string EncryptHelper::Base64Decode(std::string_view value) {
  std::optional<std::string> bytes = Crypto::Base64Decode(value);
  // Unlike the decrypt functions, this one throws on bad Base64; the check must also precede the
  // dereference below.
  if (!bytes) throw std::invalid_argument("EncryptHelper.Base64Decode: the text is not Base64");
  return std::move(*bytes);
}

}  // namespace skewers
