// The six configuration records: their JSON text form, their debug texts, their names.
#include <gtest/gtest.h>

#include <string>

#include "data/JsonHelper3.h"
#include "data/LevelCfg.h"
#include "data/OrderCfg.h"
#include "data/OrderIntCfg.h"
#include "data/PlayerData.h"
#include "data/ResLevelCfg.h"
#include "data/StringLocalizationConfig.h"
#include "platform/storage/RecordJson.h"

namespace skewers {
namespace {

// Fixes the text forms of the configuration records: the JSON that is written and read, and the
// debug text from ToString. JSON keys follow field order and include default values, so the
// comparisons use whole strings, and a renamed or reordered field fails here. Reading is lenient
// about absent and unknown keys but strict about numeric range. The closing test checks type names
// and the compile-time flag that decides whether a record type is shared.
TEST(ConfigRecordTest, ANewPlayerRecordIsWrittenWithAllEightKeysInFieldOrder) {
  PlayerData p;
  EXPECT_EQ(RecordJson::Write(p),
            "{\"_id\":0,\"currentLevel\":0,\"maxLevel\":0,\"coin\":0,\"isAudioOn\":false,\"isAudioFXOn\":false,"
            "\"isShakeOn\":false,\"isRemoveAds\":false}");
}

TEST(ConfigRecordTest, APlayerRecordWithoutIsShakeOnReadsTheRestAndLeavesItFalse) {
  // An absent key leaves the field at its default, and an unknown key is skipped, so text with
  // fewer or more fields than the record can still be read.
  std::optional<PlayerData> p = JsonHelper3::FromJson<PlayerData>(
      "{\"_id\":3,\"currentLevel\":7,\"maxLevel\":9,\"coin\":120,\"isAudioOn\":true,\"isAudioFXOn\":true,"
      "\"isRemoveAds\":true,\"unknownKey\":5}");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Id(), 3);
  EXPECT_EQ(p->currentLevel, 7);
  EXPECT_EQ(p->maxLevel, 9);
  EXPECT_EQ(p->coin, 120);
  EXPECT_TRUE(p->isAudioOn);
  EXPECT_TRUE(p->isAudioFXOn);
  EXPECT_FALSE(p->isShakeOn);
  EXPECT_TRUE(p->isRemoveAds);
}

TEST(ConfigRecordTest, EveryRecordReadsBackWhatItWrote) {
  LevelCfg level;
  level.SetId(4);
  level.scoreNeed = 50;
  level.orderArr = {2, 0};
  level.orderInterval = 8;
  // The value must be written as -9.81. Widening the float to double before printing would give
  // digits such as -9.8100004.
  level.gravityValue = -9.81f;
  EXPECT_EQ(RecordJson::Write(level),
            "{\"_id\":4,\"scoreNeed\":50,\"orderArr\":[2,0],\"orderInterval\":8,\"gravityValue\":-9.81}");
  // Compares by value, so a field lost or altered in the copy makes the two unequal.
  EXPECT_EQ(JsonHelper3::Clone(level), level);

  OrderCfg order;
  order.SetId(-2);
  order.scoreSupply = 10;
  order.typeArr = {1, 1, 3};
  // Negative numbers must survive for ids as well as plain fields.
  order.timeNeed = -1;
  order.isStarted = true;
  EXPECT_EQ(JsonHelper3::Clone(order), order);

  StringLocalizationConfig s;
  s.SetId(38);
  s.keyID = 4000000000u;  // above the signed 32-bit range
  s.key = "levelCaption";
  s.cn = "第{0}关 \"引号\"";
  // The line break becomes the two characters \n in the text and a real line break again on
  // reading.
  s.en = "Level {0}\n";
  EXPECT_EQ(RecordJson::Write(s),
            "{\"_id\":38,\"keyID\":4000000000,\"key\":\"levelCaption\",\"cn\":\"第{0}关 \\\"引号\\\"\","
            "\"en\":\"Level {0}\\n\"}");
  EXPECT_EQ(JsonHelper3::Clone(s), s);

  OrderIntCfg food;
  food.SetId(3);
  food.orderName = "番茄";
  EXPECT_EQ(JsonHelper3::Clone(food), food);
  ResLevelCfg res;
  res.SetId(1);
  res.path = "Level1";
  EXPECT_EQ(RecordJson::Write(res), "{\"_id\":1,\"path\":\"Level1\"}");
}

TEST(ConfigRecordTest, AKeyIdOutsideTheUnsigned32BitRangeIsRefusedNotWrapped) {
  // One value below the range and one above it. A plain conversion to unsigned would turn -1 into
  // 4294967295 and 4294967296 into 0, both of which look like valid keys.
  for (const char* text : {"{\"keyID\":-1}", "{\"keyID\":4294967296}"}) {
    StringLocalizationConfig s;
    // A starting value other than 0 shows whether a failed read has touched the field.
    s.keyID = 7;
    std::string error;
    EXPECT_FALSE(RecordJson::Read(text, s, error)) << text;
    // The error has to name the field, so whoever edits the table can find it.
    EXPECT_NE(error.find("keyID"), std::string::npos) << error;
    EXPECT_EQ(s.keyID, 7u);
  }
  StringLocalizationConfig s;
  std::string error;
  // The largest 32-bit value is still accepted, so the limit is inclusive.
  ASSERT_TRUE(RecordJson::Read("{\"keyID\":4294967295}", s, error)) << error;
  EXPECT_EQ(s.keyID, 4294967295u);
}

TEST(ConfigRecordTest, DebugTextsListTheFieldsButTheIdAndShowArraysByTheirType) {
  LevelCfg level;
  // Set to a number that would stand out, since the expected text must not contain the id.
  level.SetId(99);
  level.scoreNeed = 50;
  level.orderArr = {2, 0};
  level.orderInterval = 8;
  level.gravityValue = -9.81f;
  OrderCfg order;
  order.scoreSupply = 10;
  order.typeArr = {1};
  order.timeNeed = -1;
  OrderIntCfg food;
  food.orderName = "X";
  ResLevelCfg res;
  res.path = "Level3";
  StringLocalizationConfig s;
  s.keyID = 17;
  s.key = "rateTitle";
  s.cn = "标题";
  s.en = "Title";
  PlayerData p;
  p.currentLevel = 2;
  p.maxLevel = 5;
  p.coin = 30;
  p.isAudioOn = true;
  p.isShakeOn = true;

  // The array prints as its type name, so neither its length nor its contents can be read from
  // this text. The leading space and comma and the trailing space are part of the format.
  EXPECT_EQ(level.ToString(), " ,scoreNeed:50 ,orderArr:System.Int32[] ,orderInterval:8 ,gravityValue:-9.81 ");
  EXPECT_EQ(order.ToString(), " ,scoreSupply:10 ,typeArr:System.Int32[] ,timeNeed:-1 ,isStarted:False ");
  EXPECT_EQ(food.ToString(), " ,orderName:X ");
  EXPECT_EQ(res.ToString(), " ,path:Level3 ");
  EXPECT_EQ(s.ToString(), " ,keyID:17 ,key:rateTitle ,cn:标题 ,en:Title ");
  // Booleans appear as True and False here, unlike the lowercase words in the JSON.
  EXPECT_EQ(p.ToString(),
            " ,currentLevel:2 ,maxLevel:5 ,coin:30 ,isAudioOn:True ,isAudioFXOn:False ,isShakeOn:True ,isRemoveAds:False ");
}

TEST(ConfigRecordTest, RecordsCarryTheirQualifiedNamesAndSharingRule) {
  EXPECT_EQ(PlayerData::StaticType().fullName, "Pellow.Common.PlayerData");
  EXPECT_EQ(PlayerData::StaticType().simpleName, "PlayerData");
  EXPECT_EQ(OrderCfg::StaticType().fullName, "Pellow.Common.OrderCfg");
  EXPECT_EQ(StringLocalizationConfig::StaticType().fullName, "Pellow.Common.StringLocalizationConfig");
  // Checked by the compiler, so a changed flag stops the build. Shared types hand out the table's
  // own object; the others hand out copies, and code that edits a looked-up record depends on
  // which it gets.
  static_assert(LevelCfg::kShared && PlayerData::kShared);
  static_assert(!OrderCfg::kShared && !OrderIntCfg::kShared && !ResLevelCfg::kShared &&
                !StringLocalizationConfig::kShared);
}

}  // namespace
}  // namespace skewers
