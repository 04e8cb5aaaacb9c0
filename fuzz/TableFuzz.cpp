// Configuration tables: any file under _Configs decodes into a table or is refused with an
// error naming it; it never crashes.
#include <cstdint>
#include <string>

#include "data/ConfigSO.h"
#include "platform/base/Debug.h"
#include "platform/scene/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  skewers::AssetFile file;
  file.path = "_Configs/Fuzz";
  file.fileName = "_Configs/Fuzz.json";
  file.bytes.assign(reinterpret_cast<const char*>(data), size);
  std::string error;
  skewers::ConfigSO<>::Decode(file, error);
  return 0;
}
