// Crypto against published vectors: FIPS-197 for AES, the classic DES examples, RFC 1321 for
// MD5, RFC 2202 for HMAC-SHA1, RFC 4648 for Base64; PKCS#7 padding refused when it is wrong.
#include "platform/storage/Crypto.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace skewers {
namespace {

// Feeds Crypto's functions tables of known answers, then damaged input they have to refuse. Hex
// builds the raw bytes of keys and plaintexts, two digits to a byte, and drops a lone last digit;
// results come back as raw bytes and go through HexUpper, so expected values are spelled in
// uppercase. Refusal takes two forms: encrypting with a key of the wrong length throws
// std::invalid_argument, while a failed decryption or Base64 decoding gives a result that tests
// false. The tests share no state.
std::string Hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(CryptoTest, AesMatchesFips197AndPadsAWholeBlockAfterAFullOne) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841D02DC09FBDC118597196A0B32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69C4E0D86A7B0430D8CDB78070B4C55A"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "DDA97CA4864CDFE06EAF70A0EC0D7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8EA2B7CA516745BFEAFC49904B496089"},
  };
  // The length of the key selects the AES variant: 32, 48 and 64 hex digits give 16, 24 and 32
  // bytes, for AES-128, AES-192 and AES-256.
  for (const Case& c : cases) {
    const std::string cipher = Crypto::AesEcbEncrypt(Hex(c.key), Hex(c.plain));
    ASSERT_EQ(cipher.size(), 32u);  // the block, then a whole block of padding
    EXPECT_EQ(Crypto::HexUpper(cipher.substr(0, 16)), c.cipher);
    // ECB: the padding block is the encryption of sixteen 0x10 bytes on its own.
    EXPECT_EQ(cipher.substr(16), Crypto::AesEcbEncrypt(Hex(c.key), "").substr(0, 16));
    EXPECT_EQ(Crypto::AesEcbDecrypt(Hex(c.key), cipher), Hex(c.plain));
  }
}

TEST(CryptoTest, DesMatchesTheClassicVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},  // a weak key, still usable
      {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
  };
  for (const Case& c : cases) {
    const std::string cipher = Crypto::DesEcbEncrypt(Hex(c.key), Hex(c.plain));
    ASSERT_EQ(cipher.size(), 16u);
    EXPECT_EQ(Crypto::HexUpper(cipher.substr(0, 8)), c.cipher);
    EXPECT_EQ(Crypto::DesEcbDecrypt(Hex(c.key), cipher), Hex(c.plain));
  }
}

TEST(CryptoTest, PaddedLengthsRoundTripAndBadPaddingOrLengthIsRefused) {
  const std::string aesKey = "Qe7!rTz2#pLk9vXa";
  for (std::size_t n = 0; n <= 33; ++n) {
    const std::string plain(n, static_cast<char>('a' + n % 26));
    const std::string cipher = Crypto::AesEcbEncrypt(aesKey, plain);
    // Padding adds 1 to 16 bytes, so the size goes up to the next multiple of 16 even from an
    // exact one: 15 gives 16, 16 gives 32, 33 gives 48.
    EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
    EXPECT_EQ(Crypto::AesEcbDecrypt(aesKey, cipher), plain) << n;
    EXPECT_EQ(Crypto::DesEcbDecrypt("h4Rp!c8N", Crypto::DesEcbEncrypt("h4Rp!c8N", plain)), plain) << n;
  }

  // Blocks whose decryption ends in a padding byte of 0, of 17, or in an inconsistent run.
  const auto rawBlock = [&](std::string block) { return Crypto::AesEcbEncrypt(aesKey, block).substr(0, 16); };
  // 0x11 is 17, more than a block can hold, and in the last tail the final 3 claims three padding
  // bytes, of which the middle one is 2.
  const std::string badTails[] = {std::string(15, 'x') + '\0', std::string(15, 'x') + '\x11',
                                  std::string(13, 'x') + "\x03\x02\x03"};
  // rawBlock cuts off the padding block that encryption appended, so the tail itself is what the
  // decryption takes for padding.
  for (const std::string& tail : badTails) EXPECT_FALSE(Crypto::AesEcbDecrypt(aesKey, rawBlock(tail))) << Crypto::HexUpper(tail);
  // The same helper with a correct tail is accepted, which shows that the refusals above come from
  // the padding bytes.
  EXPECT_TRUE(Crypto::AesEcbDecrypt(aesKey, rawBlock(std::string(14, 'x') + "\x02\x02")));

  const std::string cipher = Crypto::AesEcbEncrypt(aesKey, "hello");
  EXPECT_FALSE(Crypto::AesEcbDecrypt(aesKey, ""));
  EXPECT_FALSE(Crypto::AesEcbDecrypt(aesKey, cipher.substr(0, 15)));
  EXPECT_FALSE(Crypto::AesEcbDecrypt("short", cipher));
  EXPECT_FALSE(Crypto::DesEcbDecrypt("h4Rp!c8N", "1234567"));
  EXPECT_THROW(Crypto::AesEcbEncrypt("0123456789abcde", "x"), std::invalid_argument);
  EXPECT_THROW(Crypto::DesEcbEncrypt("1234567", "x"), std::invalid_argument);
}

TEST(CryptoTest, Md5MatchesRfc1321) {
  // The last message has 80 bytes, more than MD5's 64-byte block, so the digest has to carry its
  // state from one block to the next.
  const std::pair<const char*, const char*> cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(Crypto::HexUpper(Crypto::Md5(text)), digest) << text;
}

TEST(CryptoTest, HmacSha1MatchesRfc2202) {
  struct Case {
    std::string key;
    std::string data;
    const char* mac;
  };
  // An HMAC key longer than the 64-byte block is hashed before use; the 80-byte key takes that
  // path and the shorter ones are zero-padded.
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "B617318655057264E28BC0B6FB378C8EF146BE00"},
      {"Jefe", "what do ya want for nothing?", "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
  };
  for (const Case& c : cases) EXPECT_EQ(Crypto::HexUpper(Crypto::HmacSha1(c.key, c.data)), c.mac) << c.data;
}

TEST(CryptoTest, Base64MatchesRfc4648AndRefusesWhatIsNotBase64) {
  // Lengths 0 to 6 reach each remainder modulo 3 at least twice: one byte left over needs two '=',
  // two need one, none needs none.
  const std::pair<const char*, const char*> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Crypto::Base64Encode(bytes), text);
    EXPECT_EQ(Crypto::Base64Decode(text), bytes);
  }
  EXPECT_EQ(Crypto::Base64Decode("Zm9v\r\nYmFy"), "foobar");  // line breaks are skipped
  // The explicit length 3 keeps the bytes from the leading NUL on, where a plain C string would
  // end at once.
  EXPECT_EQ(Crypto::Base64Decode(Crypto::Base64Encode(std::string("\0\xff\x80", 3))), std::string("\0\xff\x80", 3));
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v!", "Zg==Zg==", "====", "not base64 at all", "中文"})
    EXPECT_FALSE(Crypto::Base64Decode(bad)) << bad;
}

}  // namespace
}  // namespace skewers
