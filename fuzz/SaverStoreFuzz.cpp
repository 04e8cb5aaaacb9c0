// The save store's stored texts, plain and AES-encoded: whatever text stands under the player
// record's key (written by an older build, damaged, or edited by hand), Load gives a record or
// none, and LoadArr the lines it can read; a record that was read saves and reads back to the
// same text. The same bytes, AES-encoded with the store's key, reach the JSON reader through
// the decoding path. The store lives in memory in a directory of this run's own: nothing is
// flushed per input.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/EncryptHelper.h"
#include "data/PlayerData.h"
#include "data/SaverMgr.h"
#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"

namespace {
struct RunDir {
  RunDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skewers-saver-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    skewers::DataDirectory::Set(path);
  }
  ~RunDir() {
    skewers::KeyValueStore::ResetDefault();
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

/// Reads what stands under the player key, decoded or not; a record that reads saves (in memory)
/// and reads back to the same text.
void Check(skewers::SaverMgr& saver, bool coded) {
  skewers::KeyValueStore& store = skewers::KeyValueStore::Default();
  const std::string key = skewers::SaverMgr::KeyOf<skewers::PlayerData>();
  (void)saver.LoadArr<skewers::PlayerData>({}, coded);
  const std::optional<skewers::PlayerData> record = saver.Load<skewers::PlayerData>({}, coded);
  if (!record) return;
  const std::string once = skewers::SaverMgr::_Serialize(*record);
  store.SetString(key, coded ? skewers::EncryptHelper::AESEncrypt(once) : once);
  const std::optional<skewers::PlayerData> again = saver.Load<skewers::PlayerData>({}, coded);
  if (!again || skewers::SaverMgr::_Serialize(*again) != once) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  static RunDir dir;
  static skewers::SaverMgr saver;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  skewers::KeyValueStore& store = skewers::KeyValueStore::Default();
  const std::string key = skewers::SaverMgr::KeyOf<skewers::PlayerData>();

  store.SetString(key, text);  // a plain text, and the same bytes taken as an encoded one
  Check(saver, false);
  store.SetString(key, text);
  Check(saver, true);
  store.SetString(key, skewers::EncryptHelper::AESEncrypt(text));  // the bytes as the plain record
  Check(saver, true);
  store.DeleteKey(key);
  return 0;
}
