// Shared pieces of the configuration, save-store and localisation suites: a fresh engine with
// the event bus (CoreTest), a data directory and an asset root of the test's own, and helpers
// to write table files and register the data managers.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/CoreFixture.h"
#include "core/Game.h"
#include "data/ConfigMgr.h"
#include "platform/scene/Resources.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TempDir.h"

namespace skewers::testing {

/// A temporary directory of the test's own (the data suites' name for it).
using DataTempDir = TempDir;

class DataTest : public CoreTest {
 protected:
  DataTest() {
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
  }
  ~DataTest() override {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
    Resources::SetAssetRoot({});
  }

  /// Writes `text` as the table file "_Configs/<name>.json" of the test's asset root and makes
  /// that root the asset root.
  void WriteTable(const std::string& name, const std::string& text) {
    const auto file = assets.path() / "_Configs" / (name + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    Resources::SetAssetRoot(assets.path());
  }
  /// Uses the tables of the game itself (assets/_Configs).
  void UseGameTables() { Resources::SetAssetRoot({}); }

  /// Registers the configuration registry, which loads the tables of the asset root now.
  ConfigMgr& Configs() {
    Bus();
    return *Game::AddMgr<ConfigMgr>();
  }

  /// The game's store, in the test's data directory.
  KeyValueStore& Store() { return KeyValueStore::Default(); }

  DataTempDir dataDir{"data"};
  DataTempDir assets{"assets"};
};

}  // namespace skewers::testing
