// Configuration tables and the registry: table order, sharing, lookups by id, the faults of
// table files, and the game's own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/ConfigMgr.h"
#include "data/DataMgr.h"
#include "data/LevelCfg_ConfigSO.h"
#include "data/OrderCfg_ConfigSO.h"
#include "data/OrderIntCfg_ConfigSO.h"
#include "data/PlayerData_ConfigSO.h"
#include "data/ResLevelCfg_ConfigSO.h"
#include "data/StringLocalizationConfig_ConfigSO.h"

namespace skewers {
namespace {

using testing::DataTest;

// Tests the path from table files to records: Configs() reads the files of a folder, registers a
// table for each record type, and answers lookups by row order or by id. Tables built in code skip
// the files and go in through AddConfig. Order rows are held by value and come back as copies,
// while level and player rows are shared objects. The file tests must write their tables before
// calling Configs(), as loading happens there. Later tests cover DataMgr, which takes its arrays
// from the registry, and the consistency of the game's real tables.
OrderCfg Order(std::int64_t id, std::int32_t timeNeed) {
  OrderCfg o;
  o.SetId(id);
  o.scoreSupply = 10;
  o.typeArr = {0, 1};
  o.timeNeed = timeNeed;
  return o;
}

// Returns a shared pointer because level tables hold pointers to their rows, where order tables
// hold the records themselves.
std::shared_ptr<LevelCfg> Level(std::int64_t id, std::int32_t scoreNeed) {
  auto l = std::make_shared<LevelCfg>();
  l->SetId(id);
  l->scoreNeed = scoreNeed;
  return l;
}

// Reduces records to their ids, so that both the order and the selection can be compared at once.
std::vector<std::int64_t> Ids(const std::vector<std::shared_ptr<IConfig>>& records) {
  std::vector<std::int64_t> ids;
  for (const auto& r : records) ids.push_back(r->Id());
  return ids;
}

class ConfigTableTest : public DataTest {
 protected:
  /// A registry with no table files, filled by the test.
  ConfigMgr& EmptyConfigs() {
    // The root must be set before Configs(), which loads whatever tables it finds there.
    Resources::SetAssetRoot(assets.path());
    return Configs();
  }
};

TEST_F(ConfigTableTest, GetAllKeepsTableOrderAndGetOneTakesTheFirstRow) {
  ConfigMgr& configs = EmptyConfigs();
  auto orders = std::make_shared<OrderCfg_ConfigSO>();
  // The ids are deliberately unsorted: a lookup that ordered by id would give 1, 3, 5 and fail
  // below.
  orders->configs = {Order(5, 30), Order(1, 40), Order(3, -1)};
  auto levels = std::make_shared<LevelCfg_ConfigSO>();
  levels->configs = {Level(5, 1), Level(1, 2), Level(3, 3)};
  ASSERT_TRUE(configs.AddConfig(orders));
  ASSERT_TRUE(configs.AddConfig(levels));

  EXPECT_EQ(Ids(configs.GetAll<OrderCfg>()), (std::vector<std::int64_t>{5, 1, 3}));
  EXPECT_EQ(Ids(configs.GetAll<LevelCfg>()), (std::vector<std::int64_t>{5, 1, 3}));
  // The first row has id 5, so this would differ if GetOne took the smallest id.
  EXPECT_EQ(configs.GetOne<OrderCfg>()->Id(), 5);
  EXPECT_EQ(configs.GetOne<LevelCfg>()->Id(), 5);
  EXPECT_EQ(configs.Get<OrderCfg>(3)->timeNeed, -1);
  std::shared_ptr<LevelCfg> level;
  EXPECT_TRUE(configs.TryGet<LevelCfg>(1, level));
  EXPECT_EQ(level->scoreNeed, 2);
}

TEST_F(ConfigTableTest, ValueRecordsAreCopiesAndLevelAndPlayerRecordsAreShared) {
  ConfigMgr& configs = EmptyConfigs();
  auto orders = std::make_shared<OrderCfg_ConfigSO>();
  orders->configs = {Order(5, 30)};
  auto levels = std::make_shared<LevelCfg_ConfigSO>();
  levels->configs = {Level(5, 1)};
  auto players = std::make_shared<PlayerData_ConfigSO>();
  players->configs = {std::make_shared<PlayerData>()};
  for (const std::shared_ptr<ConfigSO<>>& t : std::vector<std::shared_ptr<ConfigSO<>>>{orders, levels, players})
    configs.AddConfig(t);

  // These three writes go to temporary copies and are lost. Each goes through a different lookup,
  // since a single one handing out its own record would be enough to corrupt the table or its
  // index.
  configs.GetOne<OrderCfg>()->timeNeed = 99;
  configs.Get<OrderCfg>(5)->timeNeed = 98;
  configs.AllAs<OrderCfg>()[0]->isStarted = true;
  EXPECT_EQ(orders->configs[0].timeNeed, 30) << "the table keeps its values";
  EXPECT_EQ(configs.Get<OrderCfg>(5)->timeNeed, 30) << "the id index keeps its own copy";
  EXPECT_FALSE(configs.GetOne<OrderCfg>()->isStarted);

  // For a shared type the same kind of write reaches the table, so a change made by one holder is
  // seen by the others.
  configs.GetOne<LevelCfg>()->scoreNeed = 77;
  EXPECT_EQ(levels->configs[0]->scoreNeed, 77);
  EXPECT_EQ(configs.Get<LevelCfg>(5), levels->configs[0]) << "one object for every holder";
  EXPECT_EQ(configs.GetOne<PlayerData>(), players->configs[0]);
}

TEST_F(ConfigTableTest, AMissingIdIsNoneWithoutErrorAndAMissingTableNamesTheType) {
  ConfigMgr& configs = EmptyConfigs();
  auto orders = std::make_shared<OrderCfg_ConfigSO>();
  orders->configs = {Order(5, 30)};
  configs.AddConfig(orders);
  // Setting up the registry may log, so the log is emptied before checking that failed lookups are
  // silent.
  log.Clear();
  EXPECT_EQ(configs.Get<OrderCfg>(6), nullptr);
  // Starts as a real record to show that a failed TryGet resets the output to null and leaves no
  // stale value.
  std::shared_ptr<OrderCfg> order = std::make_shared<OrderCfg>();
  EXPECT_FALSE(configs.TryGet<OrderCfg>(6, order));
  EXPECT_EQ(order, nullptr);
  EXPECT_TRUE(log.Lines().empty());

  std::shared_ptr<LevelCfg> level;
  EXPECT_FALSE(configs.TryGet<LevelCfg>(1, level)) << "no table: false, not an error";
  // ADD_FAILURE records a failure without throwing, so the catch does not hide it. Other exception
  // types pass through and fail the test.
  auto expectMissing = [](auto&& lookup) {
    try {
      lookup();
      ADD_FAILURE() << "no error raised";
    } catch (const ConfigException& e) {
      // The key in the message is the qualified type name, whereas allConfig is keyed by the short
      // one.
      EXPECT_STREQ(e.what(), "ConfigComponent not found key: Pellow.Common.LevelCfg");
    }
  };
  expectMissing([&] { configs.GetOne<LevelCfg>(); });
  expectMissing([&] { configs.Get<LevelCfg>(1); });
  expectMissing([&] { configs.GetAll<LevelCfg>(); });
}

TEST_F(ConfigTableTest, TheIdIndexIsBuiltOnFirstLookupAndKeptWhileGetOneReadsTheRows) {
  auto orders = std::make_shared<OrderCfg_ConfigSO>();
  orders->configs = {Order(5, 30)};
  std::shared_ptr<IConfig> found;
  EXPECT_TRUE(orders->TryGetById(5, found));
  // Replaces the rows after the index was built from id 5. Lookups through the index still see 5,
  // while GetOne reads the rows and sees 8, so rows must be final before the first lookup.
  orders->configs = {Order(8, 10)};
  EXPECT_EQ(Ids(orders->GetAll()), (std::vector<std::int64_t>{5})) << "a filled index is not rebuilt";
  EXPECT_EQ(orders->GetOne()->Id(), 8);

  auto empty = std::make_shared<OrderCfg_ConfigSO>();
  // Asking an empty table builds an index with no entries, which does not count as built, so rows
  // added later are still picked up.
  EXPECT_TRUE(empty->GetAll().empty());
  empty->configs = {Order(2, 10)};
  EXPECT_EQ(Ids(empty->GetAll()), (std::vector<std::int64_t>{2})) << "an empty index is built again";
  EXPECT_THROW(OrderCfg_ConfigSO().GetOne(), ConfigException) << "an empty table has no first row";
}

TEST_F(ConfigTableTest, ADuplicateIdIsAnErrorAtThatRecordAndTheRowsBeforeStayIndexed) {
  auto orders = std::make_shared<OrderCfg_ConfigSO>();
  orders->configs = {Order(5, 30), Order(1, 40), Order(5, 50), Order(7, 60)};
  // Indexing goes row by row and throws at the third row, the second with id 5. Ids 5 and 1 are
  // already in; 7 is not reached.
  EXPECT_THROW(orders->GetAll(), ConfigException);
  // The partly filled index counts as built, so this second call returns it and does not throw.
  // The duplicate is reported once, and id 7 stays unknown.
  EXPECT_EQ(Ids(orders->GetAll()), (std::vector<std::int64_t>{5, 1}));
}

TEST_F(ConfigTableTest, TablesLoadFromTheConfigFolderAndASecondTableOfOneNameIsRefused) {
  // The letter prefixes set the order of the tables, on which this test depends: the first
  // OrderCfg table wins, and D_Levels comes after the clash.
  WriteTable("A_Orders", R"({"configType":"OrderCfg","configs":[{"_id":2,"typeArr":[1,0],"timeNeed":30}]})");
  WriteTable("B_Foods", R"({"configType":"OrderIntCfg","configs":[{"_id":0,"orderName":"肉丸"}]})");
  WriteTable("C_MoreOrders", R"({"configType":"OrderCfg","configs":[]})");
  WriteTable("D_Levels", R"({"configType":"LevelCfg","configs":[{"_id":1}]})");
  ConfigMgr& configs = Configs();
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>Configs count: 4"));
  // All four tables were read and are kept in the array, even those that did not get registered
  // for lookup.
  EXPECT_EQ(configs.configArr.size(), 4u);
  EXPECT_TRUE(log.Contains("ConfigMgr: the table _Configs/C_MoreOrders is a second OrderCfg table (after the table _Configs/A_Orders)",
                           LogLevel::Error));
  EXPECT_EQ(configs.Get<OrderCfg>(2)->typeArr, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(configs.GetOne<OrderIntCfg>()->orderName, "肉丸");
  // Registration stops at the clash, so a valid level table is missing from lookups because of two
  // order tables before it.
  EXPECT_FALSE(configs.allConfig.contains("LevelCfg")) << "the tables after the clash stay unregistered";
  // The table keeps its source text along with the parsed rows.
  ASSERT_NE(configs.configArr[0]->json, nullptr);
  EXPECT_NE(configs.configArr[0]->json->text().find("\"timeNeed\":30"), std::string::npos);
}

TEST_F(ConfigTableTest, ABrokenTableFileIsNamedWithItsFaultAndLeftOut) {
  // The text is a std::string and not a C string, because one case contains a NUL byte.
  struct Case {
    const char* file;
    std::string text;
    const char* fault;
  };
  // 1e400 exceeds a double and fails in the parser, while 1e39 parses and then fails the float
  // range check. "Deep" has balanced brackets, so its 202 levels are its first fault. "Nul" passes
  // its length of 43, since a C string would end at the NUL, leaving 41 characters of valid JSON.
  // Row numbers in the messages count from 0, so configs[1] is the second row.
  const Case cases[] = {
      {"NotJson", "{\"configType\":", "table _Configs/NotJson.json: not valid JSON"},
      {"NoType", R"({"configs":[]})", "table _Configs/NoType.json: \"configType\" must be"},
      {"UnknownType", R"({"configType":"Orders","configs":[]})",
       "table _Configs/UnknownType.json: \"configType\" names no record type: \"Orders\""},
      {"NoRows", R"({"configType":"OrderCfg"})", "table _Configs/NoRows.json: \"configs\" is missing"},
      {"BadField", R"({"configType":"OrderCfg","configs":[{"_id":1},{"_id":2,"timeNeed":"long"}]})",
       "table _Configs/BadField.json: configs[1]: field \"timeNeed\""},
      {"BadKey", R"({"configType":"StringLocalizationConfig","configs":[{"_id":1,"keyID":-3}]})",
       "table _Configs/BadKey.json: configs[0]: field \"keyID\""},
      {"Overflow", R"({"configType":"LevelCfg","configs":[{"_id":1,"gravityValue":1e400}]})",
       "table _Configs/Overflow.json: not valid JSON: number overflow parsing '1e400' (line 1, column 65)"},
      {"FloatBeyond", R"({"configType":"LevelCfg","configs":[{"_id":1,"gravityValue":1e39}]})",
       "table _Configs/FloatBeyond.json: configs[0]: field \"gravityValue\": expected a number in the range of a 32-bit float"},
      {"IntBeyond", R"({"configType":"LevelCfg","configs":[{"_id":1,"scoreNeed":99999999999999999999}]})",
       "table _Configs/IntBeyond.json: configs[0]: field \"scoreNeed\": expected a 32-bit integer"},
      {"Trailing", R"({"configType":"OrderIntCfg","configs":[]} x)",
       "table _Configs/Trailing.json: not valid JSON: syntax error while parsing value - invalid literal"},
      {"Deep", "{\"configType\":\"LevelCfg\",\"configs\":[" + std::string(200, '[') + std::string(201, ']') + "}",
       "table _Configs/Deep.json: not valid JSON: objects and arrays nested deeper than 128 levels"},
      {"Nul", std::string("{\"configType\":\"OrderIntCfg\",\"configs\":[]}\0x", 43),
       "table _Configs/Nul.json: not valid JSON: a NUL byte (JSON text holds none) (line 1, column 42)"},
  };
  for (const Case& c : cases) WriteTable(c.file, c.text);
  // A good table in the same folder shows that the broken ones do not stop the rest from loading.
  WriteTable("Good", R"({"configType":"ResLevelCfg","configs":[{"_id":1,"path":"Level1"}]})");
  ConfigMgr& configs = Configs();
  // The expected faults are partial texts, so the wording after them is free to vary.
  for (const Case& c : cases) EXPECT_TRUE(log.Contains(c.fault, LogLevel::Error)) << c.fault;
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>Configs count: 1"));
  EXPECT_EQ(configs.GetOne<ResLevelCfg>()->path, "Level1");
}

TEST_F(ConfigTableTest, DataMgrHoldsOrdersByPositionAndSharesTheLevelRecords) {
  WriteTable("OrderCfg", R"({"configType":"OrderCfg","configs":[
      {"_id":30,"scoreSupply":10,"typeArr":[0]},{"_id":10,"scoreSupply":10,"typeArr":[1]},
      {"_id":20,"scoreSupply":10,"typeArr":[2]}]})");
  // The numbers 2 and 0 are positions: they select the rows with ids 20 and 30. Read as ids, they
  // would match no order here, which is what tells the two meanings apart.
  WriteTable("LevelCfg", R"({"configType":"LevelCfg","configs":[{"_id":7,"orderArr":[2,0]}]})");
  ConfigMgr& configs = Configs();
  // Added after Configs(), since DataMgr fills its arrays from the registry.
  DataMgr& data = *Game::AddMgr<DataMgr>();
  ASSERT_EQ(data.orderCfgArr.size(), 3u);
  ASSERT_EQ(data.levelCfgArr.size(), 1u);
  std::vector<std::int64_t> named;
  for (std::int32_t position : data.levelCfgArr[0]->orderArr) named.push_back(data.orderCfgArr[position].Id());
  EXPECT_EQ(named, (std::vector<std::int64_t>{20, 30})) << "positions in the order table, not ids";
  // The same object, not an equal copy, so DataMgr and the registry see each other's changes to a
  // level.
  EXPECT_EQ(data.levelCfgArr[0], configs.GetOne<LevelCfg>());
  EXPECT_EQ(data.configMgr.Get(), &configs);
}

TEST_F(ConfigTableTest, DataMgrWithoutTablesLogsAndKeepsEmptyArrays) {
  Resources::SetAssetRoot(assets.path());
  Configs();
  // Adding the manager must succeed even though both lookups raise errors; they are turned into
  // log lines.
  DataMgr& data = *Game::AddMgr<DataMgr>();
  EXPECT_TRUE(data.orderCfgArr.empty());
  EXPECT_TRUE(log.Contains("DataMgr: no order records: ConfigComponent not found key: Pellow.Common.OrderCfg",
                           LogLevel::Error));
  // The level error is logged too, so the failed order lookup did not end the loading early.
  EXPECT_TRUE(log.Contains("ConfigComponent not found key: Pellow.Common.LevelCfg", LogLevel::Error));
}

// Regression: a table file that was gone was never named: the lookups that needed it said only
// "ConfigComponent not found key: ..." and a designer had to guess which file to look for.
TEST_F(ConfigTableTest, AtStartUpEveryTableThatIsMissingOrUnreadableIsNamedByItsFileOnce) {
  WriteTable("OrderCfg", R"({"configType":"OrderCfg","configs":[]})");
  // The file exists but cannot be parsed, so it gets two messages: the reader's fault, and its
  // place in the list of absent tables.
  WriteTable("LevelCfg", R"({"configType":"LevelCfg","configs":[{"_id":1,)");  // cut short
  Configs();
  EXPECT_FALSE(log.Contains("no OrderCfg table")) << "a table that is there, even empty, is not named";
  EXPECT_TRUE(log.Contains("table _Configs/LevelCfg.json: not valid JSON", LogLevel::Error)) << "its reader says why";
  for (const char* name : {"LevelCfg", "OrderIntCfg", "PlayerData", "ResLevelCfg", "StringLocalizationConfig"}) {
    const std::string said = std::string("ConfigMgr: no ") + name + " table in _Configs/ (the game's is _Configs/" +
                             name + ".json, with \"configType\": \"" + name + "\")";
    // Counts the complete sentence, so a table named twice fails just like one not named at all.
    EXPECT_EQ(log.Count(said + "; what needs it goes without"), 1) << said;
  }
}

// The game's own tables: every table loads, and their rows hang together as play needs.
TEST_F(ConfigTableTest, TheGameTablesLoadAndAgreeWithEachOther) {
  UseGameTables();
  ConfigMgr& configs = Configs();
  // An empty search text matches every line, so this demands that nothing at all was logged as an
  // error.
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
  EXPECT_EQ(configs.allConfig.size(), 6u);

  const auto foods = configs.AllAs<OrderIntCfg>();
  ASSERT_FALSE(foods.empty());
  std::set<std::string> names;
  for (std::size_t i = 0; i < foods.size(); ++i) {
    // Order records refer to foods by number. With ids equal to positions, the number means the
    // same row either way.
    EXPECT_EQ(foods[i]->Id(), static_cast<std::int64_t>(i)) << "food ids run 0, 1, 2, ... in table order";
    EXPECT_FALSE(foods[i]->orderName.empty());
    names.insert(foods[i]->orderName);
  }
  // The set drops repeated names, so equal counts mean that no two foods share one.
  EXPECT_EQ(names.size(), foods.size());

  const auto orders = configs.AllAs<OrderCfg>();
  for (const auto& order : orders) {
    EXPECT_GT(order->scoreSupply, 0) << order->Id();
    EXPECT_FALSE(order->isStarted);
    // Accepts -1 and positive times; 0 and other negative values are faults in the table.
    EXPECT_TRUE(order->timeNeed == -1 || order->timeNeed > 0) << order->Id();
    EXPECT_TRUE(!order->typeArr.empty() && order->typeArr.size() <= 4) << "a skewer holds at most four foods";
    // The food number must fall inside the food table, or the order would name a food that does
    // not exist.
    for (std::int32_t food : order->typeArr) EXPECT_TRUE(food >= 0 && food < static_cast<std::int32_t>(foods.size()));
  }
  const auto levels = configs.AllAs<LevelCfg>();
  const auto paths = configs.AllAs<ResLevelCfg>();
  // Both tables are read with one index, so a missing row in either would leave a level without
  // its partner.
  EXPECT_EQ(levels.size(), paths.size()) << "one level index selects a path and a level record";
  EXPECT_GE(static_cast<int>(paths.size()), 10);
  for (const auto& level : levels) {
    EXPECT_FALSE(level->orderArr.empty());
    EXPECT_LE(level->orderArr.size(), 3u) << level->Id() << ": at most three orders are ever shown, so more can never be won";
    EXPECT_LT(level->gravityValue, 0);
    EXPECT_GT(level->orderInterval, 0);
    // Checked against the number of orders and not against their ids, matching how DataMgr
    // resolves these entries.
    for (std::int32_t position : level->orderArr)
      EXPECT_TRUE(position >= 0 && position < static_cast<std::int32_t>(orders.size())) << level->Id();
  }

  const auto player = configs.GetOne<PlayerData>();
  EXPECT_EQ(player->currentLevel, 1);
  EXPECT_EQ(player->coin, 0);
  EXPECT_TRUE(player->isAudioOn && player->isAudioFXOn && player->isShakeOn);

  std::set<std::uint32_t> keyIds;
  std::set<std::string> keys;
  for (const auto& s : configs.AllAs<StringLocalizationConfig>()) {
    EXPECT_NE(s->keyID, 0u);
    // insert() returns false in its second part when the value is already present, which points to
    // the exact repeated key and not merely to a wrong total.
    EXPECT_TRUE(keyIds.insert(s->keyID).second) << "key id " << s->keyID << " twice";
    EXPECT_TRUE(keys.insert(s->key).second) << "key " << s->key << " twice";
    EXPECT_FALSE(s->cn.empty()) << s->key;
    EXPECT_FALSE(s->en.empty()) << s->key;
  }
  // Checked by number, so renumbering one of these rows fails here even if its texts stay
  // unchanged.
  for (std::uint32_t needed : {17u, 18u, 19u, 20u, 21u, 27u, 38u}) EXPECT_TRUE(keyIds.contains(needed)) << needed;
  EXPECT_TRUE(keys.contains("appId"));
}

}  // namespace
}  // namespace skewers
