// Record JSON: any text is read into the player record or refused; what was read writes back
// to a text that reads again to the same record (the writer's output is always readable).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/PlayerData.h"
#include "platform/base/Debug.h"
#include "platform/storage/RecordJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  skewers::PlayerData record;
  std::string error;
  if (!skewers::RecordJson::Read(text, record, error)) return 0;
  const std::string once = skewers::RecordJson::Write(record);
  skewers::PlayerData again;
  if (!skewers::RecordJson::Read(once, again, error)) std::abort();  // our own text must read back
  if (skewers::RecordJson::Write(again) != once) std::abort();       // and to the same record
  return 0;
}
