// The localisation table: any file at _Configs/StringLocalizationConfig is read into the
// string maps or refused with an error; the manager never crashes, holds exactly the two
// languages, and every lookup gives a text ("Not found" included), in both languages.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/ConfigMgr.h"
#include "data/LocalizeMgr.h"
#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"

namespace {
struct RunDir {
  RunDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skewers-localize-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    std::filesystem::create_directories(path / "_Configs");
    skewers::LocalizeMgr::SetSystemLanguageOverride("zh_CN");
  }
  ~RunDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  static RunDir dir;
  { std::ofstream(dir.path / "_Configs" / "StringLocalizationConfig.json", std::ios::binary | std::ios::trunc).write(
        reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); }
  skewers::Resources::SetAssetRoot(dir.path);  // empties the cache: the file is read again
  {
    skewers::Engine engine;
    skewers::Game::AddMgr<skewers::DelegateMgr>(false);
    skewers::Game::SetIsInited(true);
    skewers::Game::AddMgr<skewers::ConfigMgr>();
    skewers::LocalizeMgr* mgr = skewers::Game::AddMgr<skewers::LocalizeMgr>();
    if (!mgr) std::abort();
    engine.RunFrames(1);  // Start chooses the language
    if (mgr->locals.size() != 2 || !mgr->locals.count(6) || !mgr->locals.count(10)) std::abort();
    for (std::int32_t lang : {6, 10}) {
      mgr->ChangeLanguage(lang);
      if (mgr->currentLang != lang) std::abort();
      for (const auto& [text, id] : mgr->keyIdPairs) {
        if (mgr->GetByKey(text).empty() && mgr->locals[lang].count(id) == 0) std::abort();
        (void)mgr->GetByKey(id);
      }
      if (mgr->GetByKey(std::uint32_t{0xFFFFFFFFu}) != skewers::LocalizeMgr::kNotFound &&
          mgr->locals[lang].count(0xFFFFFFFFu) == 0)
        std::abort();
    }
  }
  skewers::Resources::SetAssetRoot({});
  return 0;
}
