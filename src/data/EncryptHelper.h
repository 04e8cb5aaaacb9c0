// EncryptHelper: the save store's string cipher and digest functions.
//
// Texts are taken and given as UTF-8 bytes. The AES and DES functions give Base64 text; their
// default keys are the settings "AESKey" and "DESKey" (docs/settings.md: a settings file in the
// data directory or the environment variables SKEWERS_AES_KEY and SKEWERS_DES_KEY override the
// built-in values). Keys are never written to the log.
//
// Supports: AES (ECB, PKCS#7; 16-, 24- or 32-byte keys), DES (ECB, PKCS#7; 8-byte keys), MD5,
// HMAC-SHA1, Base64. Does not support: other cipher modes, keys given as raw bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/Settings.h"

namespace skewers {

class EncryptHelper {
 public:
  /// The setting behind AESKey(): 16 characters by default.
  static const Setting kAESKeySetting;
  /// The setting behind DESKey(): 8 characters by default.
  static const Setting kDESKeySetting;

  /// The default key of the AES functions.
  static std::string AESKey();
  /// The default key of the DES functions.
  static std::string DESKey();

  /// Base64 of the AES encryption of `value`'s bytes, with `_aeskey` (AESKey() when empty).
  /// Throws std::invalid_argument when the key is not 16, 24 or 32 bytes.
  static std::string AESEncrypt(std::string_view value, std::string_view _aeskey = {});
  /// The text decrypted from the Base64 `value` with `_aeskey` (AESKey() when empty), or the
  /// empty text on any failure: bad Base64, wrong key, bad padding, unusable key length.
  static std::string AESDecrypt(std::string_view value, std::string_view _aeskey = {});
  /// Base64 of the DES encryption of `value`'s bytes, with `_deskey` (DESKey() when empty).
  /// Throws std::invalid_argument when the key is not 8 bytes.
  static std::string DESEncrypt(std::string_view value, std::string_view _deskey = {});
  /// The text decrypted from the Base64 `value` with `_deskey` (DESKey() when empty), or the
  /// empty text on any failure.
  static std::string DESDecrypt(std::string_view value, std::string_view _deskey = {});

  /// The MD5 digest of `value`'s bytes as 32 upper-case hexadecimal digits.
  static std::string MD5(std::string_view value);
  /// HMAC with SHA-1 (not MD5, whatever the name says) of `value`'s bytes keyed with
  /// `hmacKey`'s bytes, as 40 upper-case hexadecimal digits.
  static std::string HMACMD5(std::string_view value, std::string_view hmacKey);
  /// Base64 of `value`'s bytes.
  static std::string Base64Encode(std::string_view value);
  /// The text whose bytes the Base64 `value` holds. Throws std::invalid_argument when `value`
  /// is not Base64.
  static std::string Base64Decode(std::string_view value);
};

}  // namespace skewers
