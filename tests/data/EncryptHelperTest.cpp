// EncryptHelper: the store's AES and DES texts match an independent implementation (OpenSSL's
// command line gave the expected texts), decrypting never fails loudly, the digests are upper
// case hexadecimal, and the default keys follow the settings.
#include "data/EncryptHelper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"

namespace skewers {
namespace {

namespace fs = std::filesystem;

/// An empty data directory and no key variables, so the built-in keys apply.
class EncryptHelperTest : public ::testing::Test {
 protected:
  EncryptHelperTest() {
    dir = fs::path(::testing::TempDir()) / ("skewers-encrypt-" + std::to_string(getpid()));
    fs::remove_all(dir);
    DataDirectory::Set(dir);
    unsetenv("SKEWERS_AES_KEY");
    unsetenv("SKEWERS_DES_KEY");
  }
  ~EncryptHelperTest() override {
    unsetenv("SKEWERS_AES_KEY");
    unsetenv("SKEWERS_DES_KEY");
    DataDirectory::Set({});
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(EncryptHelperTest, AesAndDesWithTheBuiltInKeysMatchOpenSsl) {
  // echo -n TEXT | openssl enc -aes-128-ecb -K <hex of "Qe7!rTz2#pLk9vXa"> -base64 -A
  EXPECT_EQ(EncryptHelper::AESEncrypt(""), "MPEdg5kbT5O0fbXHufKG8Q==");
  EXPECT_EQ(EncryptHelper::AESEncrypt(R"({"_id":0,"coin":5})"), "8ja+BQZlzGf0E1+omc5J8Iu+UVTf5muNdYZqcIZtrSM=");
  // echo -n 你好 | openssl enc -des-ecb -K <hex of "h4Rp!c8N"> -base64 -provider legacy
  EXPECT_EQ(EncryptHelper::DESEncrypt("你好"), "yTe6nNxT/28=");
  EXPECT_EQ(EncryptHelper::AESDecrypt("8ja+BQZlzGf0E1+omc5J8Iu+UVTf5muNdYZqcIZtrSM="), R"({"_id":0,"coin":5})");
  EXPECT_EQ(EncryptHelper::DESDecrypt("yTe6nNxT/28="), "你好");
  EXPECT_EQ(EncryptHelper::AESDecrypt(EncryptHelper::AESEncrypt("番茄", "0123456789abcdef"), "0123456789abcdef"), "番茄");
}

TEST_F(EncryptHelperTest, DecryptingAnythingUnusableGivesTheEmptyText) {
  const std::string good = EncryptHelper::AESEncrypt("secret");
  const std::string cases[] = {"not base64!", "", "Zg==", good.substr(0, good.size() - 4), "MPEdg5kbT5O0fbXHufKG8Q"};
  for (const std::string& c : cases) {
    EXPECT_EQ(EncryptHelper::AESDecrypt(c), "") << c;
    EXPECT_EQ(EncryptHelper::DESDecrypt(c), "") << c;
  }
  EXPECT_EQ(EncryptHelper::AESDecrypt(good, "another key 16b!"), "");  // wrong key: the padding check fails
  EXPECT_EQ(EncryptHelper::AESDecrypt(good, "short"), "");
}

TEST_F(EncryptHelperTest, AnUnusableKeyIsAnErrorForTheCallerThatDoesNotShowTheKey) {
  try {
    EncryptHelper::AESEncrypt("x", "my secret");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("EncryptHelper.AESEncrypt"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find("my secret"), std::string::npos);
  }
  EXPECT_THROW(EncryptHelper::DESEncrypt("x", "seven.."), std::invalid_argument);
}

TEST_F(EncryptHelperTest, DigestsAreUpperCaseHexadecimal) {
  EXPECT_EQ(EncryptHelper::MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(EncryptHelper::MD5("番茄"), "2A31C61781BAD84EC252FC746CD93CDF");
  EXPECT_EQ(EncryptHelper::HMACMD5("what do ya want for nothing?", "Jefe"), "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79");
  EXPECT_EQ(EncryptHelper::Base64Encode("番茄"), "55Wq6IyE");
  EXPECT_EQ(EncryptHelper::Base64Decode("55Wq6IyE"), "番茄");
  EXPECT_THROW(EncryptHelper::Base64Decode("55Wq6Iy"), std::invalid_argument);
}

TEST_F(EncryptHelperTest, DefaultKeysComeFromTheEnvironmentThenTheSettingsFileThenTheBuiltInValues) {
  EXPECT_EQ(EncryptHelper::AESKey(), "Qe7!rTz2#pLk9vXa");
  EXPECT_EQ(EncryptHelper::DESKey(), "h4Rp!c8N");

  fs::create_directories(dir);
  std::ofstream(dir / "settings.json") << R"({"AESKey":"file-key-16-byte","DESKey":"filekey8"})";
  EXPECT_EQ(EncryptHelper::AESKey(), "file-key-16-byte");
  EXPECT_EQ(EncryptHelper::DESDecrypt(EncryptHelper::DESEncrypt("x"), "filekey8"), "x");

  setenv("SKEWERS_AES_KEY", "env key 16 bytes", 1);
  EXPECT_EQ(EncryptHelper::AESKey(), "env key 16 bytes");
  EXPECT_EQ(EncryptHelper::AESDecrypt(EncryptHelper::AESEncrypt("y"), "env key 16 bytes"), "y");
  EXPECT_EQ(EncryptHelper::DESKey(), "filekey8");
}

}  // namespace
}  // namespace skewers
