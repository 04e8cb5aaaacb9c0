// What one run of the game leaves behind in the program's globals, put back as a fresh program
// finds it, so that the next test starts like a new launch.
#pragma once

#include <optional>

#include "core/flow/CommonMgr.h"
#include "data/RandomHelper.h"
#include "platform/scene/Resources.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"

namespace skewers::testing {

/// The store closed, no data directory or asset root set, the random draws unseeded, and the
/// time factors the game flow sets at a pause or a level's end back at 1.
inline void ResetGameGlobals() {
  CommonMgr::timeScale = 1;
  CommonMgr::physicalScale = 1;
  KeyValueStore::ResetDefault();
  DataDirectory::Set({});
  Resources::SetAssetRoot({});
  RandomHelper::SetSeed(std::nullopt);
}

}  // namespace skewers::testing
