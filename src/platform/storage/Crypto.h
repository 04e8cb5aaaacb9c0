// Crypto: the ciphers, digests and encodings the game's save helpers need, over nettle. Every
// function takes and gives bytes in std::string (any byte values, not necessarily text).
//
//   std::string cipher = Crypto::AesEcbEncrypt(key16, plain);        // PKCS#7 padded
//   std::optional<std::string> plain = Crypto::AesEcbDecrypt(key16, cipher);
//
// Supports: AES (128-, 192- and 256-bit keys) and DES in ECB mode with PKCS#7 padding, MD5,
// HMAC-SHA1, standard Base64 with padding, upper-case hexadecimal. DES accepts the weak keys
// (as the key is not ours to choose). Does not support: other modes (CBC, GCM), streaming.
// ECB and DES are kept because the stored format uses them; they are not secure choices.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skewers::Crypto {

/// AES in ECB mode with PKCS#7 padding (always at least one byte of padding, so the output is
/// one to sixteen bytes longer than `plain`). Throws std::invalid_argument when `key` is not
/// 16, 24 or 32 bytes.
std::string AesEcbEncrypt(std::string_view key, std::string_view plain);
/// The inverse of AesEcbEncrypt; none when the key length is wrong, the cipher text is empty
/// or not a whole number of blocks, or the padding is not valid PKCS#7.
std::optional<std::string> AesEcbDecrypt(std::string_view key, std::string_view cipher);

/// DES in ECB mode with PKCS#7 padding. Throws std::invalid_argument when `key` is not 8
/// bytes (its parity bits are ignored).
std::string DesEcbEncrypt(std::string_view key, std::string_view plain);
/// The inverse of DesEcbEncrypt; none on the same faults as AesEcbDecrypt.
std::optional<std::string> DesEcbDecrypt(std::string_view key, std::string_view cipher);

/// The 16-byte MD5 digest of `data`.
std::string Md5(std::string_view data);
/// The 20-byte HMAC-SHA1 of `data` keyed with `key` (any length).
std::string HmacSha1(std::string_view key, std::string_view data);

/// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string Base64Encode(std::string_view bytes);
/// The bytes of a Base64 text; spaces, tabs and line breaks are skipped. None when the rest is
/// not whole groups of four Base64 characters with correct padding.
std::optional<std::string> Base64Decode(std::string_view text);

/// Each byte as two upper-case hexadecimal digits, without separators.
std::string HexUpper(std::string_view bytes);

}  // namespace skewers::Crypto
