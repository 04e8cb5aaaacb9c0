// The save store: keys, the stored texts, new players, lists, integers, and the mend for a
// stored player record that cannot be read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/EncryptHelper.h"
#include "data/PlayerData.h"
#include "data/ResLevelCfg.h"
#include "data/SaverMgr.h"
#include "support/ReadOnlyDir.h"

namespace skewers {
namespace {

using testing::DataTest;

// The key is the qualified type name. An extra key is appended after an underscore, and the copy
// of an unreadable record is kept under the same name with ".unreadable".
constexpr const char* kPlayerKey = "Pellow.Common.PlayerData";
// The coin value of 5 is what tests look for to recognise the first row; the second row is there
// to show that it is not picked.
constexpr const char* kFirstRow =
    R"({"configType":"PlayerData","configs":[{"_id":1,"currentLevel":1,"maxLevel":1,"coin":5,"isAudioOn":true,)"
    R"("isAudioFXOn":true,"isShakeOn":true,"isRemoveAds":false},{"_id":2,"currentLevel":9}]})";

PlayerData Player(std::int32_t level, std::int32_t coin) {
  PlayerData p;
  p.currentLevel = level;
  // maxLevel differs from currentLevel so that a mix-up of the two fields would show in the stored
  // text.
  p.maxLevel = level + 1;
  p.coin = coin;
  p.isAudioOn = true;
  return p;
}

class SaverMgrTest : public DataTest {
 protected:
  SaverMgr& Saver() {
    // The config manager has to exist first, because LoadData takes a new player's record from its
    // table.
    Configs();
    return *Game::AddMgr<SaverMgr>(false);
  }
  /// Reopens the store from its file, as the next run of the game would see it.
  KeyValueStore& Reopened() {
    // Dropping the default store makes the next access read the file again, so values that were
    // set but not flushed are missing from it.
    KeyValueStore::ResetDefault();
    return Store();
  }
};

TEST_F(SaverMgrTest, SaveWritesOneLineUnderTheQualifiedNameAndFlushes) {
  SaverMgr& saver = Saver();
  saver.Save(Player(3, 40));
  saver.Save(Player(4, 50), "2");
  // Reading through a reopened store proves that Save flushed by itself.
  KeyValueStore& store = Reopened();
  EXPECT_EQ(store.GetString(kPlayerKey),
            "{\"_id\":0,\"currentLevel\":3,\"maxLevel\":4,\"coin\":40,\"isAudioOn\":true,\"isAudioFXOn\":false,"
            "\"isShakeOn\":false,\"isRemoveAds\":false}");
  EXPECT_TRUE(store.HasKey("Pellow.Common.PlayerData_2"));
  EXPECT_EQ(saver.Load<PlayerData>("2")->currentLevel, 4);
  EXPECT_EQ(SaverMgr::KeyOf<PlayerData>(""), kPlayerKey) << "an empty extra key adds nothing";
}

TEST_F(SaverMgrTest, LoadDataOnAFreshStoreLogsNewDataAndCopiesTheFirstRowWritingNothing) {
  WriteTable("PlayerData", kFirstRow);
  SaverMgr& saver = Saver();
  ConfigMgr& configs = *Game::GetMgr<ConfigMgr>();
  std::optional<PlayerData> p = saver.LoadData<PlayerData>();
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>New Data  Pellow.Common.PlayerData"));
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, *configs.GetOne<PlayerData>());
  p->coin = 999;
  EXPECT_EQ(configs.GetOne<PlayerData>()->coin, 5) << "a copy: the table is untouched";
  // The store in memory is checked before the file, because reopening would discard an unflushed
  // value and hide the write.
  EXPECT_FALSE(Store().HasKey(kPlayerKey));
  EXPECT_FALSE(Reopened().HasKey(kPlayerKey));
}

TEST_F(SaverMgrTest, LoadDataGivesTheStoredRecordOnceThereIsOne) {
  WriteTable("PlayerData", kFirstRow);
  SaverMgr& saver = Saver();
  saver.Save(Player(6, 70));
  log.Clear();
  // The table's first row has 5 coins, so getting 70 back shows that the stored record takes
  // precedence over it.
  EXPECT_EQ(saver.LoadData<PlayerData>(), Player(6, 70));
  EXPECT_FALSE(log.Contains("New Data"));
}

TEST_F(SaverMgrTest, LoadOfAnAbsentKeyGivesANewRecord) {
  SaverMgr& saver = Saver();
  // Load gives a default record for an absent key and does not look at the player table; only
  // LoadData copies the first row.
  EXPECT_EQ(saver.Load<PlayerData>(), PlayerData());
  EXPECT_FALSE(Store().HasKey(kPlayerKey));
}

TEST_F(SaverMgrTest, AnUnreadablePlayerRecordIsKeptAsideAndTheFirstRowIsUsed) {
  struct Case {
    const char* stored;
    bool useDecoding;
  };
  const Case cases[] = {
      {"{\"_id\":0,\"currentLevel\":", false},  // cut short
      {"{\"currentLevel\":\"three\"}", false},   // a value of the wrong kind
      {"[1,2,3]", false},                        // not a record
      {"%%% not base64 %%%", true},              // does not decode
  };
  WriteTable("PlayerData", kFirstRow);
  for (const Case& c : cases) {
    Store().SetString(kPlayerKey, c.stored);
    // The copy kept in an earlier round is deleted, so one found later must come from this round's
    // text.
    Store().DeleteKey(std::string(kPlayerKey) + ".unreadable");
    Store().Flush();
    SaverMgr& saver = Saver();
    log.Clear();
    std::optional<PlayerData> p = saver.LoadData<PlayerData>({}, c.useDecoding);
    ASSERT_TRUE(p) << c.stored;
    EXPECT_EQ(p->coin, 5) << "the first row of the player table";
    EXPECT_TRUE(log.Contains("cannot be read", LogLevel::Error)) << c.stored;
    EXPECT_TRUE(log.Contains("kept under Pellow.Common.PlayerData.unreadable", LogLevel::Error));
    EXPECT_EQ(Reopened().GetString("Pellow.Common.PlayerData.unreadable"), c.stored) << "kept, and flushed";
    // The restart removes the managers, so the next round's Saver() adds a new one. The table
    // written before the loop is still there.
    Restart({});
  }
}

TEST_F(SaverMgrTest, SaveArrJoinsRecordsWithLineFeedsAndLoadArrReadsThemBack) {
  SaverMgr& saver = Saver();
  std::vector<ResLevelCfg> levels(3);
  for (int i = 0; i < 3; ++i) {
    levels[i].SetId(i + 1);
    levels[i].path = "Level" + std::to_string(i + 1);
  }
  saver.SaveArr(levels);
  // Line feeds stand between records only, with none at the end. JSON escapes a line feed inside a
  // string, so a raw one can only be a separator.
  EXPECT_EQ(Reopened().GetString("Pellow.Common.ResLevelCfg"),
            "{\"_id\":1,\"path\":\"Level1\"}\n{\"_id\":2,\"path\":\"Level2\"}\n{\"_id\":3,\"path\":\"Level3\"}");
  EXPECT_EQ(saver.LoadArr<ResLevelCfg>(), levels);

  log.Clear();
  EXPECT_EQ(saver.LoadArr<ResLevelCfg>("absent"), std::nullopt) << "none, not an empty list";
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>New Data  Pellow.Common.ResLevelCfg"));
  saver.SaveArr(std::vector<ResLevelCfg>{}, "empty");
  // The fallback "unset" tells a stored empty text from an absent key. An empty list is stored as
  // the former and is read back as an empty list, not as none.
  EXPECT_EQ(Store().GetString("Pellow.Common.ResLevelCfg_empty", "unset"), "");
  EXPECT_EQ(saver.LoadArr<ResLevelCfg>("empty"), std::vector<ResLevelCfg>{});
}

TEST_F(SaverMgrTest, EncodedRecordsAreStoredAsAesTextAndReadBack) {
  SaverMgr& saver = Saver();
  saver.Save(Player(2, 10), {}, true);
  const std::string stored = Store().GetString(kPlayerKey);
  // The encoding is applied to the same one-line JSON that a plain save writes. This comparison
  // needs AESEncrypt to give the same text for the same input each time.
  EXPECT_EQ(stored, EncryptHelper::AESEncrypt(SaverMgr::_Serialize(Player(2, 10))));
  EXPECT_EQ(saver.Load<PlayerData>({}, true), Player(2, 10));
  // The flag is not stored with the record, so the caller must pass the same value when loading as
  // when saving.
  EXPECT_EQ(saver.Load<PlayerData>({}, false), std::nullopt) << "encoded text is not JSON";
}

TEST_F(SaverMgrTest, LoadIntStoresTheDefaultOfAnAbsentKeyWithoutFlushing) {
  SaverMgr& saver = Saver();
  EXPECT_EQ(saver.LoadInt("Fps", 30), 30);
  EXPECT_TRUE(log.Contains("no such key for int Fps", LogLevel::Error));
  // No default is passed this time, so 30 can only be the value that the first call stored.
  EXPECT_EQ(saver.LoadInt("Fps"), 30);
  saver.SaveInt("Other", 7);
  EXPECT_EQ(saver.LoadInt("Other"), 7);
  KeyValueStore onDisk(Store().path());  // a second view of the file sees flushed values only
  EXPECT_FALSE(onDisk.HasKey("Fps"));
  EXPECT_FALSE(onDisk.HasKey("Other"));
}

TEST_F(SaverMgrTest, ASaveThatCannotReachTheDiskSaysSoToItsCallerAndAnUnreadableRecordIsNotSaidToBeKept) {
  WriteTable("PlayerData", kFirstRow);
  // 1e400 is beyond the range of a double, about 1.8e308, so parsing fails although the text looks
  // like a record.
  Store().SetString(kPlayerKey, "{\"coin\":1e400}");  // a record the reader refuses
  ASSERT_TRUE(Store().Flush());
  // Dropping the store here makes the next access open the file while the directory is already
  // read-only.
  KeyValueStore::ResetDefault();
  // Reads the raw file past the store, so the comparison covers what is on disk and not what the
  // store holds in memory.
  const auto bytes = [&] {
    std::ifstream in(dataDir.path() / "store.db", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  {
    testing::ReadOnlyDir readOnly(dataDir.path());
    // The test stops here if the directory can still be written to, since the failures expected
    // below would not happen.
    ASSERT_TRUE(readOnly.Holds());
    SaverMgr& saver = Saver();
    std::optional<PlayerData> p = saver.LoadData<PlayerData>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->coin, 5) << "the first row of the player table";
    EXPECT_TRUE(log.Contains("SaverMgr: the record stored under Pellow.Common.PlayerData cannot be read (not valid "
                             "JSON: number overflow parsing '1e400' (line 1, column 13)); it stays as it is in the "
                             "store, and a copy under Pellow.Common.PlayerData.unreadable could not be saved",
                             LogLevel::Error));
    EXPECT_FALSE(log.Contains("it is kept under"));
    EXPECT_FALSE(saver.Save(Player(5, 9)));
    EXPECT_FALSE(saver.SaveArr(std::vector<PlayerData>{Player(1, 1)}));
    // The store is dropped while the directory is still read-only, so the changes it could not
    // save do not reach the file later.
    KeyValueStore::ResetDefault();
  }
  EXPECT_EQ(bytes(), before);
  // The directory is writable again once the scope has ended, and the reopened store can save.
  SaverMgr& saver = Saver();
  EXPECT_TRUE(saver.Save(Player(6, 9))) << "a store that can be written says so";
}

}  // namespace
}  // namespace skewers
