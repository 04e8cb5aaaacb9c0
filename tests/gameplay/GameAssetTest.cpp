// The game's own skewer and food templates build cleanly and work together.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <utility>

#include "GameplayFixture.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/Level.h"
#include "gameplay/LevelDesignerSO.h"
#include "platform/storage/RecordJson.h"
#include "platform/scene/TextAsset.h"
#include "gameplay/SpikeHelper.h"
#include "platform/animation/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/system/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace skewers::testing {
namespace {

// Runs the game's own templates and tables through the engine instead of fixture assets, so broken
// asset data fails here. The skewer and food tests instantiate a template, let frames run and
// compare what the components, animators and even the drawn pixels show. The two level tests
// gather paths from a table or a design list and build the levels one after another, destroying
// each before the next. Several tests also end by searching the log, because asset problems are
// reported there and do not stop the load.
class GameAssetTest : public GameplayTest {
 protected:
  // Runs after the base fixture's constructor, so what the tests load from here on comes from the
  // game's asset folder.
  GameAssetTest() { Resources::SetAssetRoot(SKEWERS_ASSET_DIR); }
};

TEST_F(GameAssetTest, TheSkewerTemplatePiercesAFoodFromTheFoodTemplate) {
  auto skewerTemplate = Resources::Load<Template>("skewers/Skewer");
  ASSERT_TRUE(skewerTemplate);
  GameObject* skewer = Instantiate(*skewerTemplate, Vector3{0, -2, 0}, 0);
  ASSERT_NE(skewer, nullptr);
  Spike& spike = SkewerOf(*skewer);
  SpikeHelper* tip = skewer->GetComponentInChildren<SpikeHelper>();
  ASSERT_NE(tip, nullptr);
  // The link must lead to the Spike in this instance; one that still led to another copy would
  // count landings on the wrong skewer.
  EXPECT_EQ(tip->spike.Get(), &spike);
  EXPECT_TRUE(spike.transform().Find("Bottom")->gameObject().CompareTag(Spike::kBottomTag));
  // The skewer's direction points down, although foods arrive from above its tip.
  EXPECT_NEAR(spike.dir().y, -1, 1e-5);
  RunFrames(1);
  EXPECT_EQ(spike.labelText(), "0/4");

  Food& food = DropAboveTip(spike, nullptr);
  EXPECT_TRUE(food.gameObject().CompareTag(Food::kTag));
  // Piercing comes out of the physics steps as the food falls, so it is waited for and not
  // expected at once.
  ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000));
  EXPECT_EQ(spike.foodsInSpike.size(), 1u);
  EXPECT_FALSE(log.Contains("Template error", LogLevel::Error));
}

TEST_F(GameAssetTest, TheSkewersCountLabelIsTextOnAWorldCanvasOnItsBaseSeenThroughTheGameCamera) {
  WindowSettings ws;
  ws.headless = true;
  ws.width = 200;
  ws.height = 400;
  ws.renderThreads = 1;
  auto window = Window::Open(ws);
  ASSERT_TRUE(window);
  // The camera is made before the skewer, so that the label's canvas can find it by the first
  // frame.
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  Camera& camera = cam.AddComponent<Camera>();
  // An orthographic size of 2 is half the height, so 4 units fill 400 pixels. The label at world y
  // -0.16 then falls on row 200 + 16 = 216.
  camera.SetOrthographicSize(2);  // 100 pixels a unit, world (0, 0) at pixel (100, 200)
  camera.SetBackgroundColor({0.95f, 0.89f, 0.76f, 1});  // the game's cream
  auto skewerTemplate = Resources::Load<Template>("skewers/Skewer");
  ASSERT_TRUE(skewerTemplate);
  GameObject* skewer = Instantiate(*skewerTemplate, Vector3{0, 1.5f, 0}, 0);  // its label round world y -0.16
  ASSERT_NE(skewer, nullptr);
  Spike& spike = SkewerOf(*skewer);
  ASSERT_TRUE(spike.can && spike.label);
  RunFrames(1);
  EXPECT_EQ(spike.can->renderMode(), RenderMode::WorldSpace);
  EXPECT_EQ(spike.can->worldCamera(), &camera) << "the game's camera, set before the first frame";
  EXPECT_EQ(spike.label->text(), "0/4");
  EXPECT_EQ(spike.label->Layout().pixelSize, 20) << "20 canvas units at 0.01 world units, 100 pixels a unit";
  // Light cream ink on the brown base (world y about -0.16, pixels 206 to 226 down), lighter than
  // the cream of the background, centred on x 0.
  SurfacePtr frame = window->ReadPixels();
  ASSERT_TRUE(frame);
  // Both limits start outside the scanned columns 50 to 149, so the first inked pixel replaces
  // them.
  int inked = 0, leftmost = 200, rightmost = -1;
  for (int y = 203; y < 230; ++y)
    for (int x = 50; x < 150; ++x) {
      Uint8 r, g, b, a;
      // The pitch is in bytes and may include padding, so it is divided by the 4 bytes of a pixel
      // to step whole rows.
      Uint32 p = static_cast<const Uint32*>(frame->pixels)[y * frame->pitch / 4 + x];
      SDL_GetRGBA(p, frame->format, &r, &g, &b, &a);
      // The background is about 0.89 * 255 = 227 in green and 0.76 * 255 = 194 in blue. Both
      // limits lie above that, so plain background is never counted as ink.
      if (g > 236 && b > 208) {
        ++inked;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
  EXPECT_GT(inked, 40) << "the count is drawn";
  // The middle of the inked span is compared with column 100, which is world x 0; 3 pixels allow
  // for uneven digit shapes.
  EXPECT_NEAR((leftmost + rightmost) / 2.0, 100, 3) << "centred under the skewer";
  window.reset();
}

// Takes the skewer through a real landing and then plays the clear and win states directly. The
// light is read from the glow's colour alone, while the shaft's colour is kept from the start and
// compared at the end.
TEST_F(GameAssetTest, TheSkewerAnimatorFlashesOnALandingAndShowsTheClearAndTheWin) {
  auto skewerTemplate = Resources::Load<Template>("skewers/Skewer");
  ASSERT_TRUE(skewerTemplate);
  GameObject* skewer = Instantiate(*skewerTemplate, Vector3{0, -2, 0}, 0);
  ASSERT_NE(skewer, nullptr);
  Spike& spike = SkewerOf(*skewer);
  RunFrames(1);
  Animator* anim = spike.anim.Get();
  ASSERT_NE(anim, nullptr) << "the holder carries the animator";
  SpriteRenderer* shaft = spike.GetComponent<SpriteRenderer>();
  ASSERT_NE(shaft, nullptr);
  Transform* glowObject = spike.transform().Find("Glow");
  ASSERT_NE(glowObject, nullptr) << "the shaft lights up through a glow in front of it";
  SpriteRenderer* glowRenderer = glowObject->gameObject().GetComponent<SpriteRenderer>();
  ASSERT_NE(glowRenderer, nullptr);
  // With the order the other way round the shaft would cover the glow, and the flash would run
  // unseen.
  EXPECT_GT(glowRenderer->sortingOrder(), shaft->sortingOrder()) << "the glow draws over the shaft";
  // Reads the renderer again on each call, because the animator changes the colour from frame to
  // frame.
  auto glow = [&] { return glowRenderer->color(); };
  const Color wood = shaft->color();
  EXPECT_EQ(glow().a, 0) << "at rest the shaft shows its own wood";

  Food& food = DropAboveTip(spike, nullptr);
  ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000));
  // Gives the animator a frame to enter the landing state after the food is marked as spiked.
  RunFrames(1);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("触发"));
  EXPECT_GT(glow().a, 0.5f) << "a landing lights the shaft up";
  RunFor(300);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_EQ(glow().a, 0);

  // A clear blinks red, a win glows green; both end with the shaft at rest.
  for (const auto& [state, redder] : {std::pair{"清理", true}, std::pair{"胜利", false}}) {
    // Starts the state without its game event, so no order has to be completed or level won. The
    // next case needs the animator back in Idle, which the end of the loop body checks.
    anim->Play(state);
    RunFor(250);
    // Goes by the state's tag, where the other checks go by its name.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsTag(state)) << state;
    EXPECT_GT(glow().a, 0.3f) << state;
    // Red above green marks the clear; for the win the comparison must come out false.
    EXPECT_EQ(glow().r > glow().g, redder) << state;
    // Makes 1700 ms since Play, by which time the state must have returned to Idle on its own.
    RunFor(1450);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << state;
    EXPECT_EQ(glow().a, 0) << state;
  }
  EXPECT_EQ(shaft->color(), wood) << "the shaft's own picture is never tinted";
  EXPECT_FALSE(log.Contains("", LogLevel::Warning)) << "every curve finds its object";
  EXPECT_FALSE(log.Contains("AnimatorController error", LogLevel::Error));
}

TEST_F(GameAssetTest, TheFoodFadesInWhenItAppearsAndOutWhenItDies) {
  Food& food = SpawnFood({0, 0}, nullptr);
  RunFrames(1);
  ASSERT_NE(food.anim.Get(), nullptr) << "the template points the food at its animator";
  // There is no floor under this food, so without gravity it stays put while its alpha is read.
  food.rb->SetGravityScale(0);
  auto alpha = [&] { return food.GetComponent<SpriteRenderer>()->color().a; };
  EXPECT_LT(alpha(), 0.5f) << "appearing";
  RunFor(300);
  EXPECT_FLOAT_EQ(alpha(), 1);
  food.PlayDiedAnim();
  RunFor(250);
  EXPECT_TRUE(food.anim->GetCurrentAnimatorStateInfo(0).IsName("消失"));
  // 250 ms is half of the 500 ms fade, hence an alpha near 0.5.
  EXPECT_NEAR(alpha(), 0.5f, 0.1f);
  // Brings the fade to 550 ms, past the point where the food is deactivated.
  RunFor(300);
  EXPECT_FALSE(food.gameObject().activeSelf());
  EXPECT_FALSE(log.Contains("", LogLevel::Warning));
  EXPECT_FALSE(log.Contains("AnimatorController error", LogLevel::Error));
}

TEST_F(GameAssetTest, EveryLevelOfTheTablesBuildsWithSkewersAndStartRopes) {
  auto table = Resources::Load<TextAsset>("_Configs/ResLevelCfg");
  ASSERT_TRUE(table);
  const nlohmann::json rows = nlohmann::json::parse(table->text())["configs"];
  ASSERT_GE(rows.size(), 30u) << "indices 0 to startRndLevel - 1 (29) can be reached";
  // A set, so a level named by several rows is built only once.
  std::set<std::string> paths;
  for (const auto& row : rows) paths.insert("levels/" + row["path"].get<std::string>());
  for (const std::string& path : paths) {
    GameObject& root = PlaceLevel(path);
    Level* level = root.GetComponent<Level>();
    ASSERT_NE(level, nullptr) << path;
    EXPECT_FALSE(level->spikeList.empty()) << path;
    // Fatal, because the loop over the ropes below would pass without checking anything on an
    // empty list.
    ASSERT_FALSE(level->startList.empty()) << path;
    for (const Ref<FoodJoint>& start : level->startList) EXPECT_FALSE(start->foodPosList.empty()) << path;
    bool selfDestructs = false;
    // Compares the component's type by its simple name, which needs no header for that class.
    for (const auto& c : root.components()) selfDestructs |= c->GetType().simpleName == "DestroySelf";
    EXPECT_TRUE(selfDestructs) << path << ": a level template carries DestroySelf";
    // Removes the level at once. No frames are run in this loop, so a destruction put off to the
    // end of a frame would let the levels pile up.
    Object::DestroyImmediate(&root);
  }
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

TEST_F(GameAssetTest, TheDesignersLevelListNamesLevelsThatBuild) {
  auto text = Resources::Load<TextAsset>("design/LevelDesigner");
  ASSERT_TRUE(text);
  LevelDesignerSO list;
  std::string error;
  ASSERT_TRUE(RecordJson::Read(text->text(), list, error)) << error;
  // Without this an empty list would pass, since the base level added below would still give the
  // loop something to build.
  ASSERT_FALSE(list.levels.empty());
  std::vector<std::string> all = list.levels;
  // The base level is held in a field of its own and would otherwise be left out.
  all.push_back(list.baseLevel);
  for (const std::string& path : all) {
    GameObject& root = PlaceLevel(path);
    EXPECT_NE(root.GetComponent<Level>(), nullptr) << path;
    Object::DestroyImmediate(&root);
  }
}

}  // namespace
}  // namespace skewers::testing
