// Damaged content never takes the game down and never costs the player progress. For every
// kind of asset — level, food, window template, sprite, sound, animator controller, table,
// scene, catalog — a copy of the game's assets is damaged in the test's own directory (the file
// taken away, cut short, replaced by bytes of no format, or given a field of the wrong type),
// the game is started on it with a player who has progress saved, and the player plays on:
//
// - the log names the file and what is wrong with it;
// - what does not need the file plays on: the level is won by tapping;
// - what cannot play without it (the level itself, the tables a level is made of, a food the
//   orders ask for) says so and leaves the player a game to go home from;
// - a game that cannot start (no start scene) ends with an error naming the scene;
// - the saved record is never lost: it holds what the player had, plus the level won.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "data/LoaderMgr.h"
#include "e2e/GameSession.h"
#include "platform/scene/GameObject.h"

namespace skewers::testing {
namespace {

enum class Damage {
  Missing,     ///< the file is taken away
  CutShort,    ///< only the first half of its bytes is left
  Garbage,     ///< its bytes are of no format at all
  WrongField,  ///< one field of a JSON file gets a value of the wrong type
};

/// What the player is left with.
enum class Outcome {
  Wins,        ///< the level plays and is won by tapping
  NoLevel,     ///< no level starts; the player goes home
  Unwinnable,  ///< the level starts but cannot be won; the player goes home
  NoStart,     ///< the game does not start: the run ends with an error
};

struct BadCopy {
  const char* name;
  const char* file;  ///< below the asset root
  Damage damage;
  /// What the log must say (each part in some line at warning level or above).
  std::vector<std::string> said;
  Outcome outcome;
  /// For WrongField: the JSON pointer of the field and the value put there.
  const char* pointer = "";
  const char* value = "";
  /// The file is read only when something is drawn with it: the game runs in a (small,
  /// headless) window.
  bool drawn = false;
};

void PrintTo(const BadCopy& c, std::ostream* out) { *out << c.name; }

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void Spoil(const std::filesystem::path& file, const BadCopy& c) {
  ASSERT_TRUE(std::filesystem::exists(file)) << "the game has no " << c.file << " to damage";
  switch (c.damage) {
    case Damage::Missing:
      std::filesystem::remove(file);
      return;
    case Damage::CutShort: {
      const std::string bytes = Bytes(file);
      Write(file, bytes.substr(0, bytes.size() / 2));
      return;
    }
    case Damage::Garbage:
      Write(file, std::string("\x7f\x01 not any format \x00\xff\xfe", 21));
      return;
    case Damage::WrongField: {
      nlohmann::json doc = nlohmann::json::parse(Bytes(file));
      const nlohmann::json::json_pointer at(c.pointer);
      // The field is replaced, or added to the object that holds it.
      ASSERT_TRUE(doc.contains(at) || doc.contains(at.parent_pointer())) << c.file << " has no " << c.pointer;
      doc[at] = nlohmann::json::parse(c.value);
      Write(file, doc.dump(1));
      return;
    }
  }
}

const std::vector<BadCopy>& Cases() {
  using D = Damage;
  using O = Outcome;
  static const std::vector<BadCopy> cases = {
      {"LevelMissing", "levels/Level1.json", D::Missing, {"no Template at 'levels/Level1'"}, O::NoLevel},
      {"LevelCutShort", "levels/Level1.json", D::CutShort, {"Template error in levels/Level1.json: not valid JSON"},
       O::NoLevel},
      {"LevelWrongField", "levels/Level1.json", D::WrongField,
       {"Template error in levels/Level1.json: Level1: Level.foodJointIndex: expected Int32"}, O::NoLevel,
       "/components/0/fields", R"({"foodJointIndex": "first"})"},
      {"LevelWrongPosition", "levels/Level1.json", D::WrongField,
       {"Template error in levels/Level1.json: Level1/Skewer (1): 'position' must be [x, y] or [x, y, z], found "
        "string \"left\""},
       O::NoLevel, "/children/1/transform/position", R"("left")"},
      {"LevelPartWrongField", "scenery/Counter.json", D::WrongField,
       {"Template error in scenery/Counter.json, placed by levels/Level1.json: Level1/Scenery/Counter: "
        "SpriteRenderer.sortingOrder: expected Int32"},
       O::NoLevel, "/children/0/components/0/fields/sortingOrder", R"("front")"},

      {"FoodMissing", "foods/0-肉丸.json", D::Missing, {"no food template for type 0 (foods/0-肉丸)"}, O::Unwinnable},
      {"FoodCutShort", "foods/0-肉丸.json", D::CutShort,
       {"Template error in foods/0-肉丸.json: not valid JSON", "no food template for type 0 (foods/0-肉丸)"},
       O::Unwinnable},
      {"FoodWrongField", "foods/0-肉丸.json", D::WrongField,
       {"Template error in foods/0-肉丸.json: 0-肉丸: Food.orderType: expected Int32"}, O::Unwinnable,
       "/components/4/fields/orderType", R"("zero")"},

      {"WindowMissing", "UI/订单.json", D::Missing, {"no template at 'UI/订单'"}, O::Wins},
      {"WindowCutShort", "UI/订单.json", D::CutShort, {"Template error in UI/订单.json: not valid JSON"}, O::Wins},
      {"WindowWrongField", "UI/订单.json", D::WrongField,
       {"Template error in UI/订单.json: OrderList/Row 1: RectTransform.sizeDelta: expected"}, O::Wins,
       "/children/0/components/0/fields/sizeDelta", R"("wide")"},

      {"SpriteMissing", "sprites/foods/0-肉丸.svg", D::Missing, {"no Sprite at 'sprites/foods/0-肉丸'"}, O::Wins},
      {"SpriteCutShort", "sprites/foods/0-肉丸.svg", D::CutShort, {"'sprites/foods/0-肉丸' is cut short"}, O::Wins},
      {"SpriteGarbage", "sprites/foods/0-肉丸.svg", D::Garbage, {"'sprites/foods/0-肉丸' is not an image"}, O::Wins},
      {"BitmapCutShort", "sprites/White.png", D::CutShort, {"'sprites/White' is not an image"}, O::Wins, "", "", true},
      {"BitmapGarbage", "sprites/White.png", D::Garbage, {"'sprites/White' is not an image"}, O::Wins, "", "", true},

      {"SoundMissing", "sounds/food_appear.wav", D::Missing, {"no AudioClip at 'sounds/food_appear'"}, O::Wins},
      {"SoundCutShort", "sounds/food_appear.wav", D::CutShort, {"sounds/food_appear.wav is damaged"}, O::Wins},
      {"SoundGarbage", "sounds/food_appear.wav", D::Garbage, {"sounds/food_appear.wav is not a sound file"},
       O::Wins},

      {"ControllerMissing", "animation/Food.json", D::Missing, {"no AnimatorController at 'animation/Food'"},
       O::Wins},
      {"ControllerCutShort", "animation/Food.json", D::CutShort,
       {"AnimatorController error in animation/Food.json: not valid JSON"}, O::Wins},

      {"LevelTableMissing", "_Configs/LevelCfg.json", D::Missing, {"_Configs/LevelCfg.json"}, O::Unwinnable},
      {"LevelTableCutShort", "_Configs/LevelCfg.json", D::CutShort, {"table _Configs/LevelCfg.json: not valid JSON"},
       O::Unwinnable},
      {"LevelTableWrongField", "_Configs/LevelCfg.json", D::WrongField,
       {"table _Configs/LevelCfg.json:", "scoreNeed"}, O::Unwinnable, "/configs/1/scoreNeed", R"("many")"},
      {"OrderTableMissing", "_Configs/OrderCfg.json", D::Missing, {"_Configs/OrderCfg.json"}, O::Unwinnable},
      {"OrderTableCutShort", "_Configs/OrderCfg.json", D::CutShort, {"table _Configs/OrderCfg.json: not valid JSON"},
       O::Unwinnable},
      {"FoodTableMissing", "_Configs/OrderIntCfg.json", D::Missing, {"_Configs/OrderIntCfg.json"}, O::Unwinnable},
      {"FoodTableCutShort", "_Configs/OrderIntCfg.json", D::CutShort,
       {"table _Configs/OrderIntCfg.json: not valid JSON"}, O::Unwinnable},
      {"PathTableMissing", "_Configs/ResLevelCfg.json", D::Missing, {"_Configs/ResLevelCfg.json"}, O::NoLevel},
      {"PathTableCutShort", "_Configs/ResLevelCfg.json", D::CutShort,
       {"table _Configs/ResLevelCfg.json: not valid JSON"}, O::NoLevel},
      {"PlayerTableMissing", "_Configs/PlayerData.json", D::Missing, {"_Configs/PlayerData.json"}, O::Wins},
      {"PlayerTableCutShort", "_Configs/PlayerData.json", D::CutShort,
       {"table _Configs/PlayerData.json: not valid JSON"}, O::Wins},
      {"StringTableMissing", "_Configs/StringLocalizationConfig.json", D::Missing,
       {"_Configs/StringLocalizationConfig.json"}, O::Wins},
      {"StringTableCutShort", "_Configs/StringLocalizationConfig.json", D::CutShort,
       {"table _Configs/StringLocalizationConfig.json: not valid JSON"}, O::Wins},

      {"SceneMissing", "scenes/Start.json", D::Missing, {"no Template at 'scenes/Start'", "cannot start"},
       O::NoStart},
      {"SceneCutShort", "scenes/Start.json", D::CutShort, {"Template error in scenes/Start.json: not valid JSON"},
       O::NoStart},
      {"SceneWrongField", "scenes/Start.json", D::WrongField,
       {"Template error in scenes/Start.json: AudioMgr: AudioMgr.clipArr: expected a list"}, O::NoStart,
       "/roots/0/components/0/fields/clipArr", "7"},

      {"CatalogMissing", "aa/catalog.json", D::Missing, {"Addressables: no usable catalog"}, O::Wins},
      {"CatalogWrongField", "aa/catalog.json", D::WrongField,
       {"catalog aa/catalog.json: entries[30]: needs an \"address\" and a \"path\" text; the entry is left out"},
       O::Wins, "/entries/30/path", "7"},
      {"CatalogCutShort", "aa/catalog.json", D::CutShort, {"catalog aa/catalog.json: not valid JSON"}, O::Wins},
  };
  return cases;
}

class BadContentTest : public GameSession, public ::testing::WithParamInterface<BadCopy> {
 protected:
  /// What the player had before this run: a level to play, a higher best, coins and a switch
  /// turned off.
  static constexpr Record kBefore{.currentLevel = 1, .maxLevel = 4, .coin = 12, .isShakeOn = false};

  bool Said(const std::string& part) const {
    for (const auto& line : log.Lines())
      if (line.level >= LogLevel::Warning && line.text.find(part) != std::string::npos) return true;
    return false;
  }
  std::string Warnings() const {
    std::string all;
    for (const auto& line : log.Lines())
      if (line.level >= LogLevel::Warning) all += "\n  " + line.text;
    return all;
  }
};

TEST_P(BadContentTest, TheFileIsNamedTheGameGoesOnAndNoProgressIsLost) {
  const BadCopy& c = GetParam();
  const std::filesystem::path root = CopyAssets();
  Spoil(root / c.file, c);
  if (HasFatalFailure()) return;
  SaveRecord(kBefore);

  if (c.outcome == Outcome::NoStart) {
    const std::string before = Bytes(dir.path() / "data" / "store.db");
    ShutDown();  // the program makes its own engine
    CommandLine options;
    options.headless = true;
    options.frames = 120;
    options.assets = root.string();
    options.dataDir = (dir.path() / "data").string();
    options.stateDir = (dir.path() / "state").string();
    EXPECT_EQ(RunGame(options), 1) << "a game without its start scene ends with an error";
    for (const std::string& part : c.said) EXPECT_TRUE(Said(part)) << "\"" << part << "\" in:" << Warnings();
    EXPECT_EQ(Bytes(dir.path() / "data" / "store.db"), before) << "the save file is left as it was";
    return;
  }

  if (c.drawn) {
    WindowSettings small;
    small.headless = true;
    small.width = 108;
    small.height = 192;
    ASSERT_TRUE(OpenWindow(small));
  }
  ASSERT_TRUE(Boot()) << Warnings();
  if (c.file == std::string("aa/catalog.json")) {
    // Nothing in play reads the catalog: ask for an address, as code using it would.
    auto* loader = Game::GetMgr<LoaderMgr>();
    ASSERT_NE(loader, nullptr);
    Task<Ref<GameObject>> made = loader->Instantiate("Skewer", loader->aa.get());
    RunFrames(2);
    ASSERT_TRUE(made.IsCompletedSuccessfully());
    EXPECT_FALSE(made.Result()) << "an address the catalog cannot give is none";
  }
  PressStart();

  switch (c.outcome) {
    case Outcome::Wins: {
      ASSERT_TRUE(RunUntilStarted()) << Warnings();
      EXPECT_TRUE(PlayToWin(180000)) << "the level is won without the file";
      RunFor(1000);
      const Record won{.currentLevel = 2, .maxLevel = 5, .coin = 12, .isShakeOn = false};
      EXPECT_EQ(MemoryRecord(), won);
      EXPECT_EQ(StoredRecord(), won) << "the win is saved";
      break;
    }
    case Outcome::NoLevel:
    case Outcome::Unwinnable: {
      const bool started = RunUntilStarted();
      EXPECT_EQ(started, c.outcome == Outcome::Unwinnable);
      if (started) {
        EXPECT_FALSE(PlayToWin(20000)) << "a level made without the file cannot be won";
      }
      // Nothing the player had is gone, and a game remains to go home from.
      EXPECT_TRUE(GoHome()) << "the player goes home from the pause window";
      EXPECT_EQ(MemoryRecord(), kBefore);
      EXPECT_EQ(StoredRecord(), kBefore);
      break;
    }
    case Outcome::NoStart:
      break;
  }
  for (const std::string& part : c.said) EXPECT_TRUE(Said(part)) << "\"" << part << "\" in:" << Warnings();
}

INSTANTIATE_TEST_SUITE_P(EveryAssetKind, BadContentTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSession, ALevelWithoutItsTemplateLeavesTheOtherLevelsToPlay) {
  const std::filesystem::path root = CopyAssets();
  std::filesystem::remove(root / "levels/Level1.json");
  SaveRecord({.currentLevel = 1, .maxLevel = 4});
  ASSERT_TRUE(Boot());
  PressStart();
  EXPECT_FALSE(RunUntilStarted());
  EXPECT_FALSE(levels->curLevel) << "no level is shown";
  // The level-jump panel's way: index 3 is made from Level2, which is whole.
  levels->Faxing_Load(3);
  bus->FireAction(AllEvent::Evt_Start);
  ASSERT_TRUE(RunUntilStarted());
  EXPECT_EQ(levels->trueLevel, 3);
  EXPECT_TRUE(levels->curLevel);
}

}  // namespace
}  // namespace skewers::testing
