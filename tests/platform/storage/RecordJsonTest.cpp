// Record JSON: the exact one-line form (keys in field order, shortest floats, escapes), reading
// that keeps missing fields and ignores unknown keys, and clear refusals of bad text that leave
// the record as it was.
#include "platform/storage/RecordJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/scene/Reflect.h"

namespace skewers {
namespace {

using json = nlohmann::json;

/// Shaped like the game's player record: the id first, then numbers and flags.
struct RjPlayer {
  SKEWERS_TYPE(RjPlayer, void, "Tests.RecordJson.RjPlayer")

 public:
  std::int64_t _id = 0;
  std::int32_t currentLevel = 0;
  std::int32_t maxLevel = 0;
  std::int32_t coin = 0;
  bool isAudioOn = false;
  bool isAudioFXOn = false;
  bool isShakeOn = false;
  bool isRemoveAds = false;

  // Write and Read both go through this one list: the order of the calls is the order of the keys
  // in the text, and a string changed here makes the old key an unknown one, which reading
  // ignores.
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("currentLevel", currentLevel);
    r.Field("maxLevel", maxLevel);
    r.Field("coin", coin);
    r.Field("isAudioOn", isAudioOn);
    r.Field("isAudioFXOn", isAudioFXOn);
    r.Field("isShakeOn", isShakeOn);
    r.Field("isRemoveAds", isRemoveAds);
  }
};

/// Shaped like a level record: an integer list and a 32-bit float.
struct RjLevel {
  std::int64_t _id = 0;
  std::int32_t scoreNeed = 0;
  std::vector<std::int32_t> orderArr;
  std::int32_t orderInterval = 0;
  float gravityValue = 0;

  // gravityValue stays last: the float test looks for its number followed directly by the closing
  // brace.
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("scoreNeed", scoreNeed);
    r.Field("orderArr", orderArr);
    r.Field("orderInterval", orderInterval);
    r.Field("gravityValue", gravityValue);
  }
};

// The type behind the enum sets the range that reading accepts: 200 does not fit int8_t and is
// refused. The text holds the number, so Angry is written as 3.
enum class RjMood : std::int8_t { Calm = 0, Angry = 3 };

/// Everything else the field list offers: nested records, lists of records, lists of lists,
/// vectors, colours, enums, doubles, strings and references (which are left out).
struct RjEverything {
  std::string name = "默认";
  double total = 0.5;
  Vector2 aim{1, 2};
  Vector3 spawn;
  Color tint{1, 1, 1, 1};
  RjMood mood = RjMood::Calm;
  RjLevel level;
  std::vector<RjLevel> history;
  std::vector<std::vector<std::int32_t>> grid;
  std::vector<bool> flags;
  std::vector<std::string> icons;
  Ref<GameObject> target;

  void Reflect(Reflector& r) {
    r.Field("name", name);
    r.Field("total", total);
    r.Field("aim", aim);
    r.Field("spawn", spawn);
    r.Field("tint", tint);
    r.Field("mood", mood);
    r.Field("target", target);
    r.Field("level", level);
    r.Field("history", history);
    r.Field("grid", grid);
    r.Field("flags", flags);
    r.Asset("icons", icons, "Sprite");
  }
};

TEST(RecordJsonTest, DefaultPlayerIsWrittenWithEveryKeyInFieldOrderOnOneLine) {
  RjPlayer p;
  EXPECT_EQ(RecordJson::Write(p),
            R"({"_id":0,"currentLevel":0,"maxLevel":0,"coin":0,"isAudioOn":false,"isAudioFXOn":false,)"
            R"("isShakeOn":false,"isRemoveAds":false})");
}

TEST(RecordJsonTest, FloatsAreWrittenInTheirShortestFormThatReadsBackExactly) {
  struct Case {
    float value;
    const char* text;
  };
  // The ends of the range are covered: 1e-45 is the smallest positive float, 3.4028235e38 the
  // largest finite one. 16777216 is 2 to the 24th, and whole numbers carry no ".0".
  const Case cases[] = {
      {9.81f, "9.81"},   {-9.81f, "-9.81"},   {0.1f, "0.1"},        {1.0f / 3.0f, "0.33333334"},
      {3.0f, "3"},       {1e-45f, "1e-45"},   {3.4028235e38f, "3.4028235e+38"},
      {16777216.0f, "16777216"},
      {7.038531e-26f, "7.038531e-26"},  // its double lies on a tie between two floats
  };
  for (const Case& c : cases) {
    RjLevel level;
    level.gravityValue = c.value;
    const std::string text = RecordJson::Write(level);
    // Widening 9.81f to double and printing that would give more digits, 9.8100004 and on, so this
    // fails unless the writer finds the shortest digits for a float.
    EXPECT_EQ(json::parse(text)["gravityValue"].dump(), c.text) << text;
    // dump() formats the parsed number anew, so the written characters are checked as well; the
    // brace after them rules out further digits.
    EXPECT_NE(text.find(std::string("\"gravityValue\":") + c.text + "}"), std::string::npos) << text;

    RjLevel back;
    std::string error;
    ASSERT_TRUE(RecordJson::Read(text, back, error)) << error;
    // Compares bits, as a value one step away must fail too. Text read as a double and then
    // narrowed is rounded twice: on a tie the second rounding goes to the even neighbour, which
    // may not be the float that was written.
    EXPECT_EQ(std::memcmp(&back.gravityValue, &c.value, sizeof(float)), 0) << c.text;
  }
}

TEST(RecordJsonTest, LevelRecordRoundTripsWithItsListInOrder) {
  RjLevel level;
  level._id = 9'000'000'000LL;  // beyond 32 bits
  level.scoreNeed = -5;
  level.orderArr = {2, 0, std::numeric_limits<std::int32_t>::min()};
  level.orderInterval = 7;
  level.gravityValue = -9.81f;
  const std::string text = RecordJson::Write(level);
  EXPECT_EQ(text, R"({"_id":9000000000,"scoreNeed":-5,"orderArr":[2,0,-2147483648],"orderInterval":7,)"
                  R"("gravityValue":-9.81})");

  RjLevel back;
  back.orderArr = {1, 1, 1, 1, 1};  // longer than the text's list: it takes the text's length
  std::string error;
  ASSERT_TRUE(RecordJson::Read(text, back, error)) << error;
  // The records have no operator==, so comparing their texts checks the listed fields in one go.
  EXPECT_EQ(RecordJson::Write(back), text);
}

TEST(RecordJsonTest, MissingKeysKeepTheConstructedValueAndUnknownKeysAreIgnored) {
  RjPlayer p;
  p.isShakeOn = false;
  std::string error;
  ASSERT_TRUE(RecordJson::Read(R"({"coin":12,"unknown":{"deep":[1,2]},"isAudioOn":true,"currentLevel":4})", p, error))
      << error;
  EXPECT_EQ(p.coin, 12);
  EXPECT_TRUE(p.isAudioOn);
  EXPECT_EQ(p.currentLevel, 4);
  EXPECT_FALSE(p.isShakeOn);
  EXPECT_EQ(p.maxLevel, 0);

  // Keys in any order, whitespace anywhere: what is read is the same.
  RjPlayer q;
  ASSERT_TRUE(RecordJson::Read(" {\n \"currentLevel\" : 4 ,\t\"isAudioOn\":true, \"coin\":12 }\n", q, error)) << error;
  EXPECT_EQ(RecordJson::Write(q), RecordJson::Write(p));
}

TEST(RecordJsonTest, StringsAreEscapedAndKeepTheirUtf8) {
  RjEverything e;
  // The space after \x01 is needed: a hex escape takes every hex digit that follows, and the e of
  // "end" is one.
  e.name = "番茄 \"say\" \\ \n\t\x01 end";
  const std::string text = RecordJson::Write(e);
  EXPECT_NE(text.find(R"("name":"番茄 \"say\" \\ \n\t\u0001 end")"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);

  RjEverything back;
  std::string error;
  ASSERT_TRUE(RecordJson::Read(text, back, error)) << error;
  EXPECT_EQ(back.name, e.name);
}

TEST(RecordJsonTest, BytesThatAreNotUtf8AreWrittenAsReplacementCharactersSoTheTextStaysReadable) {
  // In turn: a byte UTF-8 never uses, an overlong form of '/', the surrogate U+D800, a three-byte
  // character cut after two, and U+110000, one past the last code point. The first literal is
  // split because b would be read as part of the hex escape.
  const std::string broken[] = {"a\xFF" "b", "\xC0\xAF", "\xED\xA0\x80", "\xE7\x95", "\xF4\x90\x80\x80"};
  for (const std::string& s : broken) {
    RjEverything e;
    e.name = s;
    const std::string text = RecordJson::Write(e);
    RjEverything back;
    std::string error;
    ASSERT_TRUE(RecordJson::Read(text, back, error)) << error;
    // These three bytes are U+FFFD in UTF-8; how many of them replace a bad sequence is left open.
    EXPECT_NE(back.name.find("\xEF\xBF\xBD"), std::string::npos);
  }
}

TEST(RecordJsonTest, NestedRecordsListsOfRecordsAndValueTypesRoundTrip) {
  RjEverything e;
  // Far below the smallest float, so total comes back only if it is handled as a double all the
  // way.
  e.total = 1e-300;
  e.aim = {0.5f, -2.25f};
  e.spawn = {1, 2, 3};
  e.tint = {0.1f, 0.2f, 0.3f, 0.4f};
  e.mood = RjMood::Angry;
  e.level.orderArr = {4};
  e.level.gravityValue = 1.5f;
  e.history = {RjLevel{}, RjLevel{}};
  e.history[1]._id = 2;
  e.history[1].orderArr = {1, 2, 3};
  e.grid = {{1}, {}, {2, 3}};
  // std::vector<bool> packs its bits and gives no bool& to an element, so this list needs handling
  // of its own.
  e.flags = {true, false, true};
  e.icons = {"foods/Img/0-番茄"};

  const std::string text = RecordJson::Write(e);
  const json parsed = json::parse(text);
  EXPECT_FALSE(parsed.contains("target"));  // references are not written
  EXPECT_EQ(parsed["aim"], json::parse(R"({"x":0.5,"y":-2.25})"));
  EXPECT_EQ(parsed["mood"], 3);
  EXPECT_EQ(parsed["history"][1]["orderArr"], json({1, 2, 3}));
  EXPECT_EQ(parsed["grid"], json::parse("[[1],[],[2,3]]"));
  // Checked in the raw text because json's objects sort their keys, so the parsed value would not
  // show that r, g, b, a keep their order.
  EXPECT_NE(text.find(R"("tint":{"r":0.1,"g":0.2,"b":0.3,"a":0.4})"), std::string::npos) << text;

  RjEverything back;
  std::string error;
  ASSERT_TRUE(RecordJson::Read(text, back, error)) << error;
  EXPECT_EQ(RecordJson::Write(back), text);
  EXPECT_EQ(back.history[1].orderArr, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(back.mood, RjMood::Angry);

  // ReadValue reads one record out of a larger document.
  RjLevel inner;
  ASSERT_TRUE(RecordJson::ReadValue(parsed["history"][1], inner, error)) << error;
  EXPECT_EQ(inner._id, 2);
}

TEST(RecordJsonTest, BadTextIsRefusedWithTheFieldAndProblemNamedAndTheRecordUnchanged) {
  struct Case {
    // A std::string, not a const char*, since two of the texts hold a NUL byte, in the middle or
    // at the end.
    std::string text;
    const char* errorPart;
  };
  // Columns count from 1: {"coin": takes eight, so the five characters of 1e400 end at column 13
  // and a thousand digits at 1008. That long text appears twice to check the start and the end of
  // its shortened message. An integer too big for 64 bits is read as a floating-point number,
  // which is why the error shows 1e+20; 18446744073709551615 fits only an unsigned 64-bit integer.
  const Case cases[] = {
      {R"({"coin":1e400})", "not valid JSON: number overflow parsing '1e400' (line 1, column 13)"},
      {R"({"coin":-1e400})", "not valid JSON: number overflow parsing '-1e400'"},
      {"{\"coin\":" + std::string(1000, '1') + "}", "not valid JSON: number overflow parsing '1111111111"},
      {"{\"coin\":" + std::string(1000, '1') + "}", "...' (line 1, column 1008)"},
      {R"({"coin":99999999999999999999})", "field \"coin\": expected a 32-bit integer, got the number 1e+20"},
      {R"({"_id":-9223372036854775809})", "field \"_id\": expected a 64-bit integer"},
      {"{\"coin\":" + std::string(200, '[') + std::string(200, ']') + "}", "nested deeper than 128 levels"},
      {R"({"coin":1} )" "\n" R"({"coin":2})", "not valid JSON: syntax error while parsing value - unexpected '{'; "
                                               "expected end of input (line 2, column 1)"},
      {std::string("{\"coin\":1}\0{\"coin\":2}", 21), "not valid JSON: a NUL byte (JSON text holds none) (line 1, column 11)"},
      {std::string("{\"coin\":1}\0", 11), "not valid JSON: a NUL byte"},
      {"", "not valid JSON"},
      {"   ", "not valid JSON"},
      {"{\"coin\":", "not valid JSON"},
      {"{\"coin\":1}}", "not valid JSON"},
      {"{'coin':1}", "not valid JSON"},
      {"\xFF", "not valid JSON"},
      {"[1,2]", "expected a JSON object"},
      {"42", "expected a JSON object"},
      {"null", "expected a JSON object"},
      {R"({"coin":"12"})", "field \"coin\": expected a 32-bit integer, got the string \"12\""},
      {R"({"coin":3000000000})", "field \"coin\": expected a 32-bit integer"},
      {R"({"coin":-2147483649})", "field \"coin\": expected a 32-bit integer"},
      {R"({"coin":1.5})", "field \"coin\": expected a 32-bit integer, got the number 1.5"},
      {R"({"_id":18446744073709551615})", "field \"_id\": expected a 64-bit integer"},
      {R"({"isAudioOn":1})", "field \"isAudioOn\": expected true or false"},
      {R"({"isAudioOn":null})", "field \"isAudioOn\": expected true or false, got null"},
  };
  for (const Case& c : cases) {
    RjPlayer p;
    // 77 is neither the default nor a value in the texts, so both a reset and a partial read would
    // show.
    p.coin = 77;
    std::string error;
    EXPECT_FALSE(RecordJson::Read(c.text, p, error)) << c.text;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(p.coin, 77) << c.text;
  }

  // Faults deep inside say where they are.
  const Case nested[] = {
      {R"({"history":[{},{"orderArr":[1,"x"]}]})", "field \"history[1].orderArr[1]\": expected a 32-bit integer"},
      {R"({"level":[1]})", "field \"level\": expected an object, got an array"},
      {R"({"grid":{"a":1}})", "field \"grid\": expected an array, got an object"},
      {R"({"aim":{"x":"left"}})", "field \"aim.x\": expected a number"},
      {R"({"mood":200})", "field \"mood\": expected a value of the enum's integer type"},
      {R"({"level":{"gravityValue":1e300}})", "field \"level.gravityValue\": expected a number in the range of a 32-bit float"},
      {R"({"name":5})", "field \"name\": expected a string"},
  };
  for (const Case& c : nested) {
    RjEverything e;
    // The first text holds two history entries and fails in the second; filling the record
    // directly would leave two here instead of one.
    e.history = {RjLevel{}};
    std::string error;
    EXPECT_FALSE(RecordJson::Read(c.text, e, error)) << c.text;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(e.history.size(), 1u) << c.text;  // unchanged: the partial read is dropped
    EXPECT_EQ(e.name, "默认");
  }
}

TEST(RecordJsonTest, NonFiniteNumbersAreWrittenAsNullAndReadBackAsNaN) {
  RjLevel level;
  // JSON has no notation for infinity or NaN. Reading null gives NaN, so infinity does not survive
  // the round trip; a null for a bool is refused.
  level.gravityValue = std::numeric_limits<float>::infinity();
  const std::string text = RecordJson::Write(level);
  EXPECT_NE(text.find("\"gravityValue\":null"), std::string::npos);
  std::string error;
  RjLevel back;
  ASSERT_TRUE(RecordJson::Read(text, back, error)) << error;
  EXPECT_TRUE(std::isnan(back.gravityValue));
}

TEST(RecordJsonTest, DeeplyNestedTextIsRefusedOrReadWithoutCrashing) {
  // A hostile save file: the parser must not overflow the stack on it.
  const std::string deep = "{\"coin\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  RjPlayer p;
  std::string error;
  EXPECT_FALSE(RecordJson::Read(deep, p, error));
  // The object is level 1 and the n-th bracket opens level n + 1, so the 128th bracket is the
  // first too deep; after the eight characters before the brackets it stands in column 136.
  EXPECT_EQ(error, "not valid JSON: objects and arrays nested deeper than 128 levels (line 1, column 136)");
}

TEST(RecordJsonTest, MangledSaveTextIsEitherReadOrRefusedWithAnErrorNeverACrash) {
  RjEverything e;
  e.history = {RjLevel{}, RjLevel{}};
  e.history[0].orderArr = {1, 2, 3};
  e.grid = {{1, 2}, {3}};
  e.flags = {true};
  const std::string original = RecordJson::Write(e);
  const unsigned seed = std::random_device{}();
  // A failure prints the seed; putting it in place of the random_device value replays the same
  // edits.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  RjEverything fresh;
  // Mostly characters with a meaning in JSON, plus two bytes that break UTF-8. sizeof counts the
  // closing NUL, so sizeof alphabet - 2 is the index of the last real character.
  const char alphabet[] = "{}[]\",:0123456789-.eE+tfnul\\ \x80\xff";
  for (int round = 0; round < 1500; ++round) {
    std::string text = original;
    const int edits = std::uniform_int_distribution<int>(1, 4)(random);
    // Without the check for empty text, size() - 1 would wrap round to a huge index.
    for (int k = 0; k < edits && !text.empty(); ++k) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
      const char c = alphabet[std::uniform_int_distribution<std::size_t>(0, sizeof alphabet - 2)(random)];
      switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0: text[at] = c; break;
        case 1: text.insert(at, 1, c); break;
        default: text.erase(at, 1); break;
      }
    }
    RjEverything target;
    std::string error;
    // A successful read is not looked into, because an edit may leave valid JSON, for example by
    // swapping one digit for another.
    if (!RecordJson::Read(text, target, error)) {
      EXPECT_FALSE(error.empty()) << text;
      EXPECT_EQ(RecordJson::Write(target), RecordJson::Write(fresh)) << text;  // refused: unchanged
    }
  }
}

}  // namespace
}  // namespace skewers
