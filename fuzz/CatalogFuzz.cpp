// The addressable catalog: any text is read into a catalog or refused with an error naming the
// file; it never crashes, every path kept is a resource path that stays below the asset root,
// and every address is kept once.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "data/Addressables.h"
#include "platform/base/Debug.h"
#include "platform/scene/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto locator = skewers::Addressables::ParseCatalog(text, "aa/fuzz", error);
  if (!locator) {
    if (error.rfind("catalog aa/fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  std::set<std::string> addresses;
  for (const auto& entry : locator->entries()) {
    if (entry.primaryKey.empty() || !addresses.insert(entry.primaryKey).second) std::abort();
    std::string again, pathError;
    // A kept path is already in normal form and passes the asset root's check again.
    if (!skewers::Resources::NormalizePath(entry.internalId, again, pathError) || again != entry.internalId ||
        again.empty())
      std::abort();
  }
  for (const auto& key : locator->Keys()) (void)locator->Locate(key);
  return 0;
}
