// Shared pieces of the services suites: a fresh engine with the event bus (CoreTest), a
// temporary directory per test, generated sound files and a settable player record.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "platform/scene/Resources.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "services/PlayerRecordView.h"
#include "support/TempDir.h"
#include "support/ToneFile.h"

namespace skewers::testing {



class ServicesTest : public CoreTest {
 protected:
  ServicesTest() {
    PlayerRecordView::SetSource([this] { return record; });
    KeyValueStore::ResetDefault();
    DataDirectory::Set(data.path());
  }
  ~ServicesTest() override {
    Resources::SetAssetRoot({});
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }

  /// Makes `assets` the asset root, with tones at the given resource paths ("sounds/a").
  void UseAssets(const std::vector<std::string>& soundPaths, double seconds = 2.0) {
    for (const std::string& p : soundPaths)
      ASSERT_TRUE(WriteTone(assets.path() / (p + ".wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, seconds));
    Resources::SetAssetRoot(assets.path());
  }

  PlayerRecordView record;  ///< what the services read as the player's record
  TempDir assets{"services-assets"};
  TempDir data{"services-data"};  ///< the data directory (key-value store, analytics outbox)
};

}  // namespace skewers::testing
