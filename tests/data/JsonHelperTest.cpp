// The save store's JSON helpers: JsonHelper3 writes and reads the one-line record form, splits
// stored lists, copies deeply and gives the after-reading notice; JsonHelper does the same for
// types the general mapper knows and reads registered types by their runtime type.
#include <gtest/gtest.h>

#include <any>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/JsonHelper.h"
#include "data/JsonHelper3.h"
#include "platform/base/Debug.h"
#include "platform/scene/Reflect.h"

namespace skewers {
namespace {

// Mapped by hand through Reflect. The name given to SKEWERS_TYPE is the one the error texts print
// between angle brackets, so renaming it breaks the log checks below.
struct JhPlayer {
  SKEWERS_TYPE(JhPlayer, void, "Tests.Json.JhPlayer")

 public:
  std::int64_t _id = 0;
  std::int32_t currentLevel = 0;
  std::vector<std::int32_t> typeArr;
  bool isShakeOn = false;
  int notices = 0;  // not a field: counts OnAfterDeserialize

  // The calls run in the order the keys appear in the text, and the first test compares that text
  // character by character, so moving a line here fails it.
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("currentLevel", currentLevel);
    r.Field("typeArr", typeArr);
    r.Field("isShakeOn", isShakeOn);
  }
  void OnAfterDeserialize() { ++notices; }
};

// Has no SKEWERS_TYPE, so a reading error can't name it and prints "record" instead, as in
// "FromJson<record>".
struct JhPlain {
  std::int32_t value = 1;
  void Reflect(Reflector& r) { r.Field("value", value); }
};

// The counterpart without a Reflect method: nlohmann's macro below maps it, which shows that
// JsonHelper takes both kinds.
struct JhScore {
  SKEWERS_TYPE(JhScore, void, "Tests.Json.JhScore")

 public:
  int best = 0;
  std::vector<std::string> names;
};
// Must stay in the namespace of JhScore, where argument-dependent lookup finds the generated
// functions. This form of the macro throws on a missing key, so the texts below that should be
// read give both "best" and "names".
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(JhScore, best, names)

class JsonHelperTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each test starts with a capture of its own.
  LogCapture log;
};

TEST_F(JsonHelperTest, ToJsonAndFromJsonUseTheOneLineRecordForm) {
  JhPlayer p;
  p._id = 1;
  p.currentLevel = 3;
  p.typeArr = {2, 0};
  EXPECT_EQ(JsonHelper3::ToJson(p), R"({"_id":1,"currentLevel":3,"typeArr":[2,0],"isShakeOn":false})");
  // Reflect is not const, yet a constant record must be writable too and give the same text.
  const JhPlayer& constant = p;
  EXPECT_EQ(JsonHelper3::ToJson(constant), JsonHelper3::ToJson(p));

  // Leaves out "_id" and "isShakeOn" and adds an unknown key: the missing fields keep their
  // initial values, and "extra" is ignored without an error.
  const auto back = JsonHelper3::FromJson<JhPlayer>(R"({"currentLevel":9,"typeArr":[1],"extra":true})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->currentLevel, 9);
  EXPECT_EQ(back->_id, 0);  // missing: as constructed
  EXPECT_EQ(back->typeArr, std::vector<std::int32_t>{1});
  EXPECT_EQ(back->notices, 1);
  EXPECT_FALSE(log.Contains("JsonHelper3", LogLevel::Error));
}

TEST_F(JsonHelperTest, EmptyTextGivesNoRecordAndBrokenTextGivesNoRecordWithAnError) {
  EXPECT_FALSE(JsonHelper3::FromJson<JhPlayer>(""));
  // Has to come before the broken texts, since the errors they log would make this check fail.
  EXPECT_FALSE(log.Contains("JsonHelper3", LogLevel::Error));  // what a failed decoding leaves: quiet

  EXPECT_FALSE(JsonHelper3::FromJson<JhPlayer>(R"({"currentLevel":"three"})"));
  EXPECT_TRUE(log.Contains("JsonHelper3.FromJson<Tests.Json.JhPlayer>: field \"currentLevel\"", LogLevel::Error));
  EXPECT_FALSE(JsonHelper3::FromJson<JhPlain>("{oops"));
  EXPECT_TRUE(log.Contains("JsonHelper3.FromJson<record>: not valid JSON", LogLevel::Error));

  // This overload hands the reason to the caller. An array is valid JSON, so the refusal comes
  // from the shape of the text and not from its syntax.
  std::string error;
  EXPECT_FALSE(JsonHelper3::FromJson<JhPlayer>("[]", error));
  EXPECT_NE(error.find("expected a JSON object"), std::string::npos) << error;
}

TEST_F(JsonHelperTest, FromJsonArrSplitsAtEveryGivenCharacterAndDropsEmptyPieces) {
  std::vector<JhPlayer> players(3);
  for (int i = 0; i < 3; ++i) players[static_cast<std::size_t>(i)].currentLevel = i + 1;
  std::string stored;
  for (JhPlayer& p : players) stored += JsonHelper3::ToJson(p) + "\n";
  // Drops the last separator, so that line breaks stand only between the records.
  stored.pop_back();

  const auto back = JsonHelper3::FromJsonArr<JhPlayer>(stored, "\n");
  ASSERT_EQ(back.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)].currentLevel, i + 1);

  // The second argument is a set of characters, not one separator string. Seven separators cut
  // this text into eight pieces, six of them empty, which leaves the records 5 and 6.
  const auto split = JsonHelper3::FromJsonArr<JhPlayer>("\r\n{\"currentLevel\":5}\r\n\r\n{\"currentLevel\":6}\n", "\r\n");
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[1].currentLevel, 6);
  EXPECT_TRUE(JsonHelper3::FromJsonArr<JhPlayer>("", "\n").empty());

  // A broken piece costs only itself. Pieces count from 0, so "broken" is piece 1 in the log,
  // while the record with level 3 moves up to index 1 of the result.
  const auto partial = JsonHelper3::FromJsonArr<JhPlayer>("{\"currentLevel\":1}\nbroken\n{\"currentLevel\":3}", "\n");
  ASSERT_EQ(partial.size(), 2u);
  EXPECT_EQ(partial[1].currentLevel, 3);
  EXPECT_TRUE(log.Contains("JsonHelper3.FromJsonArr<Tests.Json.JhPlayer>: piece 1 left out: not valid JSON", LogLevel::Error));
}

TEST_F(JsonHelperTest, CloneIsADeepCopyThatGetsTheNotice) {
  JhPlayer p;
  p.currentLevel = 4;
  p.typeArr = {1, 2};
  JhPlayer c = JsonHelper3::Clone(p);
  c.typeArr.push_back(3);
  c.currentLevel = 8;
  EXPECT_EQ(p.typeArr, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(p.currentLevel, 4);
  // The original was never read from text and has 0 notices; the counter is not a reflected field,
  // so the 1 comes from the clone's own notice.
  EXPECT_EQ(c.notices, 1);
  EXPECT_EQ(JsonHelper3::ToJson(JsonHelper3::Clone(p)), JsonHelper3::ToJson(p));
}

TEST_F(JsonHelperTest, JsonHelperMapsGeneralTypesAndRecordsAlike) {
  JhScore s;
  s.best = 7;
  s.names = {"番茄", "a\"b"};
  EXPECT_EQ(JsonHelper::ToJson(s), R"({"best":7,"names":["番茄","a\"b"]})");
  const auto back = JsonHelper::FromJson<JhScore>(JsonHelper::ToJson(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->names, s.names);
  EXPECT_EQ(JsonHelper::Clone(s).best, 7);
  EXPECT_EQ(JsonHelper::FromJsonArr<JhScore>("{\"best\":1,\"names\":[]}|{\"best\":2,\"names\":[]}", "|").size(), 2u);
  EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2}), "[1,2]");

  EXPECT_FALSE(JsonHelper::FromJson<JhScore>(R"({"best":"x","names":[]})"));
  EXPECT_TRUE(log.Contains("JsonHelper.FromJson<Tests.Json.JhScore>", LogLevel::Error));

  JhPlayer p;
  p.currentLevel = 2;
  EXPECT_EQ(JsonHelper::ToJson(p), JsonHelper3::ToJson(p));
  EXPECT_EQ(JsonHelper::FromJson<JhPlayer>(JsonHelper::ToJson(p))->currentLevel, 2);
}

TEST_F(JsonHelperTest, FromJsonByRuntimeTypeReadsRegisteredTypesOnly) {
  // Runs before RegisterType below, because the same type serves for the refused and the accepted
  // case.
  EXPECT_FALSE(JsonHelper::FromJson(JhPlayer::StaticType(), "{}").has_value());
  EXPECT_TRUE(log.Contains("JsonHelper.FromJson: the type Tests.Json.JhPlayer is not registered", LogLevel::Error));

  JsonHelper::RegisterType<JhPlayer>();
  JsonHelper::RegisterType<JhScore>();
  const std::any player = JsonHelper::FromJson(JhPlayer::StaticType(), R"({"currentLevel":6})");
  // Stops the test here on an empty or different value, for which the any_cast below would throw.
  ASSERT_EQ(player.type(), typeid(JhPlayer));
  EXPECT_EQ(std::any_cast<const JhPlayer&>(player).currentLevel, 6);
  const std::any score = JsonHelper::FromJson(JhScore::StaticType(), R"({"best":3,"names":["x"]})");
  EXPECT_EQ(std::any_cast<const JhScore&>(score).best, 3);
  // Bad text gives the same empty value as an unregistered type; only the log message tells the
  // two apart.
  EXPECT_FALSE(JsonHelper::FromJson(JhPlayer::StaticType(), "not json").has_value());
  EXPECT_TRUE(log.Contains("JsonHelper.FromJson<Tests.Json.JhPlayer>: not valid JSON", LogLevel::Error));
}

}  // namespace
}  // namespace skewers
