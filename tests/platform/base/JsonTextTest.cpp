// The shared JSON reader: every input the JSON library would throw on, pass silently, or build
// too deep to walk is refused with its cause and position; the number helpers take only values
// that fit; excerpts stay short whatever the value.
#include "platform/base/JsonText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace skewers {
namespace {

using json = nlohmann::json;

// The closers go after `inner`, so Nested('[', ']', 2, "7") gives "[[7]]"; without `inner` the
// innermost array or object is empty.
std::string Nested(char open, char close, std::size_t depth, const std::string& inner = "") {
  std::string text(depth, open);
  text += inner;
  text += std::string(depth, close);
  return text;
}

// Each level opens with the five characters {"a": so the brace of level n + 1 stands in column 5n
// + 1. The DeepObjects case relies on this: level 129, the first one refused, opens in column 5 ·
// 128 + 1 = 641.
std::string NestedObjects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(depth, '}');
  return text;
}

// One refused text and the fault expected for it. Lines and columns count from 1; 0 and 0 stand
// for a text without any value, which has no place to point at.
struct Refusal {
  const char* name;
  std::string text;
  std::string cause;  // the start of the fault's cause
  std::size_t line;
  std::size_t column;
};

class JsonTextRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(JsonTextRefuses, WithItsCauseAndPositionLeavingTheValueUnchanged) {
  const Refusal& c = GetParam();
  json value = "before";
  JsonText::Fault fault;
  EXPECT_FALSE(JsonText::Parse(c.text, value, fault)) << c.name;
  // rfind with position 0 can match only at the start, so this is a prefix test; the table need
  // not spell out the library's whole message.
  EXPECT_EQ(fault.cause.rfind(c.cause, 0), 0u) << c.name << ": " << fault.cause;
  EXPECT_EQ(fault.line, c.line) << c.name;
  EXPECT_EQ(fault.column, c.column) << c.name;
  // The bound matters for the inputs of a thousand digits and of 5000 letters, whose offending
  // token would otherwise be quoted whole.
  EXPECT_LE(fault.cause.size(), 160u) << c.name << ": a quoted piece of the text is cut";
  EXPECT_EQ(value, "before") << c.name;
  EXPECT_EQ(fault.Text().rfind("not valid JSON: " + fault.cause, 0), 0u);

  // The ordered form is a different type with its own parse, so the same text must be refused
  // there for the same cause.
  nlohmann::ordered_json ordered;
  JsonText::Fault same;
  EXPECT_FALSE(JsonText::Parse(c.text, ordered, same)) << c.name;
  EXPECT_EQ(same.cause, fault.cause) << c.name;
}

// A syntax or overflow fault points at the last character read: 1e400 ends in column 5. A depth
// fault points at the opener that goes too deep: in DeepInsideAString the brackets within the
// string do not count, the outer array is level 1, and level 129 opens 128 characters after the
// first seven. Texts holding a NUL are built with an explicit length, since a plain literal would
// end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Inputs, JsonTextRefuses,
    ::testing::Values(
        Refusal{"FloatOverflow", "1e400", "number overflow parsing '1e400'", 1, 5},
        Refusal{"NegativeOverflow", "[-1e400]", "number overflow parsing '-1e400'", 1, 7},
        Refusal{"OverflowInAnObject", "{\n  \"x\": 1,\n  \"y\": 2e999\n}", "number overflow parsing '2e999'", 3, 12},
        Refusal{"ThousandDigits", "[" + std::string(1000, '7') + "]", "number overflow parsing '7777777777", 1, 1001},
        Refusal{"DeepArrays", Nested('[', ']', 200), "objects and arrays nested deeper than 128 levels", 1, 129},
        Refusal{"DeepObjects", NestedObjects(200), "objects and arrays nested deeper than 128 levels", 1, 5 * 128 + 1},
        Refusal{"DeepInsideAString", "[\"[[[\"," + Nested('[', ']', 129) + "]", "objects and arrays nested deeper", 1,
                7 + 128},
        Refusal{"TrailingValue", "{} {}", "syntax error while parsing value - unexpected '{'; expected end of input",
                1, 4},
        Refusal{"TrailingWord", "{\"a\":1}x", "syntax error while parsing value - invalid literal", 1, 8},
        Refusal{"NulAfterTheValue", std::string("{}\0garbage", 10), "a NUL byte", 1, 3},
        Refusal{"NulOnASecondLine", std::string("[1]\n\0", 5), "a NUL byte", 2, 1},
        Refusal{"NulInAString", std::string("[\"a\0b\"]", 7), "a NUL byte", 1, 4},
        Refusal{"Empty", "", "the text is empty", 0, 0},
        Refusal{"Blank", " \n\t ", "the text is empty", 0, 0},
        Refusal{"Cut", "{\"a\":", "syntax error while parsing value - unexpected end of input", 1, 5},
        Refusal{"LongBrokenString", "[\"" + std::string(5000, 'a'), "syntax error while parsing value - invalid string",
                1, 5002},
        Refusal{"NotUtf8", "[\"\xFF\"]", "syntax error while parsing value - invalid string: ill-formed UTF-8", 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is inclusive: exactly kMaxDepth levels are read, while the refusals above start one
// level further.
TEST(JsonText, ReadsWhatIsValidUpToTheDepthLimit) {
  json value;
  JsonText::Fault fault;
  ASSERT_TRUE(JsonText::Parse(Nested('[', ']', JsonText::kMaxDepth, "7"), value, fault)) << fault.Text();
  const json* inner = &value;
  for (std::size_t i = 0; i < JsonText::kMaxDepth; ++i) inner = &(*inner)[0];
  EXPECT_EQ(*inner, 7);

  ASSERT_TRUE(JsonText::Parse(NestedObjects(JsonText::kMaxDepth), value, fault)) << fault.Text();
  // The text starts with a UTF-8 byte order mark and ends in blanks, and neither is a fault.
  ASSERT_TRUE(JsonText::Parse("\xEF\xBB\xBF{\"k\": [1, -2, 3.5, true, null, \"t\"], \"k\": 2} \n", value, fault))
      << fault.Text();
  EXPECT_EQ(value, json({{"k", 2}})) << "a repeated key keeps the later value, as the library does";

  // The default json type sorts its keys, so only the ordered type can show that z, a, m survive
  // in the order written.
  nlohmann::ordered_json ordered;
  ASSERT_TRUE(JsonText::Parse(R"({"z":1,"a":{"y":[2]},"m":3})", ordered, fault)) << fault.Text();
  EXPECT_EQ(ordered.dump(), R"({"z":1,"a":{"y":[2]},"m":3})") << "the ordered form keeps the keys' order";
}

TEST(JsonText, ErrorTextNamesCauseAndPosition) {
  json value;
  std::string error;
  EXPECT_FALSE(JsonText::Parse("{\"a\": 1e400}", value, error));
  // The column is that of the number's last digit: 1e400 fills columns 7 to 11. The empty text
  // below gets no position at all.
  EXPECT_EQ(error, "not valid JSON: number overflow parsing '1e400' (line 1, column 11)");
  EXPECT_FALSE(JsonText::Parse("", value, error));
  EXPECT_EQ(error, "not valid JSON: the text is empty");
}

TEST(JsonText, ExcerptsStayShortWhateverTheValue) {
  json big = json::array();
  for (int i = 0; i < 100000; ++i) big.push_back(i);
  // The limit is 40 bytes with the dots included: 37 bytes of the value, then "...".
  EXPECT_EQ(JsonText::Excerpt(big), "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,1...");
  EXPECT_EQ(JsonText::Excerpt(json(std::string(1 << 20, 'x'))).size(), 40u);
  EXPECT_EQ(JsonText::Excerpt(json({{"a", 1}})), R"({"a":1})");
  EXPECT_EQ(JsonText::Excerpt(json(3.5)), "3.5");

  json deep = 1;
  // Writing out the whole value recursively would go 100000 calls deep, so the excerpt has to stop
  // early on depth as well as on length.
  for (int i = 0; i < 100000; ++i) deep = json::array({std::move(deep)});  // built by code: no depth limit
  EXPECT_EQ(JsonText::Excerpt(deep).size(), 40u);
  deep = nullptr;

  // A cut never splits a character: 番 is three bytes.
  const std::string cut = JsonText::Prefix(std::string(36, 'a') + "番番", 40);
  // 42 bytes are over the limit, which leaves 37 for text. Byte 37 would be the first of a
  // three-byte character, so the cut moves back to 36 and the result has 39 bytes.
  EXPECT_EQ(cut, std::string(36, 'a') + "...");
  EXPECT_EQ(JsonText::Prefix("short"), "short");
}

TEST(JsonText, FloatsTakeOnlyFiniteValuesWithinFloatRange) {
  struct Case {
    json value;
    bool fits;
    float expected;
  };
  // The largest uint64 is taken although a float can only hold it rounded, to 2^64: range decides,
  // not precision. Strings, null and booleans are refused rather than converted.
  const Case cases[] = {
      {json(1.5), true, 1.5f},
      {json(-2), true, -2.0f},
      {json(std::numeric_limits<std::uint64_t>::max()), true, 1.8446744e19f},
      {json(3.4028234663852886e38), true, std::numeric_limits<float>::max()},
      {json(1e39), false, 0},
      {json(-1e39), false, 0},
      {json(std::numeric_limits<double>::infinity()), false, 0},
      {json(std::numeric_limits<double>::quiet_NaN()), false, 0},
      {json("1"), false, 0},
      {json(nullptr), false, 0},
      {json(true), false, 0},
  };
  for (const Case& c : cases) {
    float out = 42;
    // Infinity and NaN are dumped as null, so a failure in one of those rows prints the same as
    // one in the null row.
    EXPECT_EQ(JsonText::ToFloat(c.value, out), c.fits) << c.value.dump();
    // The 42 set beforehand shows that a refused value leaves the output alone.
    EXPECT_EQ(out, c.fits ? c.expected : 42.0f) << c.value.dump();
  }
  double d = 0;
  EXPECT_TRUE(JsonText::ToDouble(json(1e300), d));
  EXPECT_FALSE(JsonText::ToDouble(json(std::numeric_limits<double>::infinity()), d));
}

TEST(JsonText, IntegersTakeOnlyIntegersWithinTheirType) {
  std::int32_t i32 = 7;
  EXPECT_TRUE(JsonText::ToInteger(json(2147483647), i32));
  EXPECT_EQ(i32, 2147483647);
  EXPECT_TRUE(JsonText::ToInteger(json(-2147483648LL), i32));
  EXPECT_EQ(i32, -2147483647 - 1);
  // Set back to a value none of the refused inputs could give, so the check after the loop shows
  // that no refusal wrote to it. 2.0 is among them: a number stored as floating point is refused
  // even when it is whole.
  i32 = 7;
  for (const json& bad : {json(2147483648LL), json(-2147483649LL), json(1.5), json(2.0), json("3"),
                          json(std::numeric_limits<std::uint64_t>::max())})
    EXPECT_FALSE(JsonText::ToInteger(bad, i32)) << bad.dump();
  EXPECT_EQ(i32, 7);

  std::uint32_t u32 = 0;
  // A plain cast would turn -1 into 4294967295, the very value accepted on the next line.
  EXPECT_FALSE(JsonText::ToInteger(json(-1), u32));
  EXPECT_TRUE(JsonText::ToInteger(json(4294967295ULL), u32));
  EXPECT_FALSE(JsonText::ToInteger(json(4294967296ULL), u32));

  std::int64_t i64 = 0;
  // This is 2^63, one past the largest int64; the library holds it as unsigned, so the check must
  // compare across signedness.
  EXPECT_FALSE(JsonText::ToInteger(json(9223372036854775808ULL), i64));
  EXPECT_TRUE(JsonText::ToInteger(json(-9223372036854775807LL - 1), i64));

  json parsed;
  std::string error;
  ASSERT_TRUE(JsonText::Parse("[99999999999999999999]", parsed, error));  // past uint64: read as a double
  EXPECT_FALSE(JsonText::ToInteger(parsed[0], i64));
}

}  // namespace
}  // namespace skewers
