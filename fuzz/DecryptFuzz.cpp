// Stored texts that are enciphered: any text deciphers to a text or to the empty text (what
// the save store treats as unreadable); it never crashes.
#include <cstdint>
#include <string>

#include "data/EncryptHelper.h"
#include "platform/base/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  skewers::EncryptHelper::AESDecrypt(text);
  skewers::EncryptHelper::DESDecrypt(text);
  return 0;
}
