// The render test scene (assets/scenes/RenderTest.json) drawn headless at the game's default
// 540×960, checked by sampling pixels where its sprites are known to be — in the frame and in
// a PNG screenshot of it — and the sprite asset kind that the scene's paths go through.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "support/TempDir.h"

namespace skewers::testing {
namespace {

// Checks sprites from asset files to pixels. RenderSceneTest opens its own headless window, loads
// the scene and compares sampled world points with the kScene table, both in the live frame and in
// a screenshot read back from disk; it also compares a frame drawn in bands with one drawn whole.
// SpriteFileTest needs no window: it points Resources at a temporary folder and writes good and
// bad files there to see what loads and what is logged. Sampling goes through the main camera, so
// a scene has to be loaded first.
class RenderSceneTest : public EngineTest {
 protected:
  RenderSceneTest() {
    WindowSettings settings;
    settings.headless = true;  // 540×960 by default
    window = Window::Open(settings);
  }
  ~RenderSceneTest() override { window.reset(); }

  static Rgba Sample(const SDL_Surface& frame, Vector3 world) {
    const Vector3 s = Camera::main()->WorldToScreenPoint(world);
    // Screen points count y upwards from the bottom, surface rows downwards from the top: in a
    // frame 960 high, y 0 is row 959.
    return PixelAt(frame, static_cast<int>(s.x), frame.h - 1 - static_cast<int>(s.y));
  }

  std::unique_ptr<Window> window;
};

struct Expected {
  Vector3 at;
  Rgba color;
  const char* what;
};
// Both the frame test and the screenshot test read this table, so a change to a sprite's place,
// order or colour in the scene has to be carried over here.
const Expected kScene[] = {
    {{-1.7f, 2, 0}, kRed, "the part of Red that Green leaves"},
    {{-1.3f, 2, 0}, kGreen, "Green over Red by its order"},
    {{1.5f, 2, 0}, {255, 255, 0, 255}, "Yellow (tinted white) over Blue Behind"},
    {{1.3f, 2.45f, 0}, kBlue, "Blue Behind beside the turned Yellow"},
    {{1.9f, 2.4f, 0}, {255, 255, 0, 255}, "Yellow stretched along its turned x axis"},
    {{1.0f, 2.5f, 0}, {32, 32, 32, 255}, "but not across it: background"},
    {{-1.4f, -1.9f, 0}, kRed, "Frame's lower-left corner stays 0.16 units"},
    {{0, -1.9f, 0}, kGreen, "Frame's bottom edge stretched over 3 units"},
    {{0, -1.5f, 0}, kBlue, "Frame's centre"},
    {{0, -3.5f, 0}, kGreen, "the SVG disc's centre"},
    {{0.5f, -3.5f, 0}, kGreen, "the disc at twice its size reaches 0.6 units"},
    {{0.6f, -2.9f, 0}, {32, 32, 32, 255}, "outside the disc, inside its square: transparent"},
    {{-1.65f, 0, 0}, kBlue, "Flipped shows its blue half on the left"},
    {{-1.35f, 0, 0}, kRed, "and its red half on the right"},
    {{0, 4, 0}, {32, 32, 32, 255}, "the camera's background"},
};

TEST_F(RenderSceneTest, TheTestSceneDrawsEverySpriteWhereAndHowItIsPlaced) {
  ASSERT_TRUE(window);
  ASSERT_NE(SceneLoader::LoadScene("scenes/RenderTest"), nullptr);
  RunFrames(1);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
  // The seven are Red, Green, Yellow, Blue Behind, Frame, the disc and Flipped; a renderer added
  // to the scene changes this count.
  EXPECT_EQ(window->graphics().renderersDrawn(), 7);
  SurfacePtr frame = window->ReadPixels();
  for (const Expected& e : kScene)
    EXPECT_TRUE(Sample(*frame, e.at).Near(e.color, 6)) << e.what << ": " << Sample(*frame, e.at);
}

TEST_F(RenderSceneTest, AScreenshotOfTheSceneHoldsTheSamePixels) {
  TempDir temp("render-scene");
  const auto file = temp.path() / "shot.png";
  ASSERT_NE(SceneLoader::LoadScene("scenes/RenderTest"), nullptr);
  window->RequestScreenshot(file.string(), 2);
  RunFrames(3);
  ASSERT_TRUE(window->screenshotWritten());
  SurfacePtr shot(IMG_Load(file.string().c_str()));
  ASSERT_TRUE(shot) << IMG_GetError();
  // The size is checked before any pixel, because Sample turns y over with the height of the
  // picture and would read other rows in one of another size.
  ASSERT_EQ(shot->w, 540);
  ASSERT_EQ(shot->h, 960);
  for (const Expected& e : kScene)
    EXPECT_TRUE(Sample(*shot, e.at).Near(e.color, 6)) << e.what << ": " << Sample(*shot, e.at);
}

TEST_F(RenderSceneTest, DrawingInBandsOnSeveralThreadsGivesThePixelsOfOnePiece) {
  ASSERT_NE(SceneLoader::LoadScene("scenes/RenderTest"), nullptr);
  RunFrames(1);
  SurfacePtr banded = window->ReadPixels();
  const int bands = window->graphics().bands();
  // With a single band the two frames would be drawn the same way and the comparison would show
  // nothing.
  ASSERT_GT(bands, 1) << "headless frames are drawn in bands by default";
  window->graphics().UseBands(*window->surface(), 1);
  RunFrames(1);
  SurfacePtr whole = window->ReadPixels();
  ASSERT_EQ(window->graphics().bands(), 1);
  // SDL's software rasteriser decides edge pixels in fixed point from the triangle's own
  // bounding box, so moving a triangle into a band's rows may move an edge by one pixel; the
  // picture must otherwise be the same: every pixel that differs has its banded colour right
  // next to it in the one-piece frame.
  int differing = 0, displaced = 0;
  for (int y = 0; y < whole->h; ++y)
    for (int x = 0; x < whole->w; ++x) {
      const Rgba b = PixelAt(*banded, x, y);
      // A tolerance of 0 asks for the very same colour, so even the smallest difference goes on to
      // the neighbour search.
      if (PixelAt(*whole, x, y).Near(b, 0)) continue;
      ++differing;
      bool beside = false;
      // Searches the 3×3 block around the pixel and stops at the first match. The centre is
      // visited too but cannot match, since it has just been found to differ.
      for (int dy = -1; dy <= 1 && !beside; ++dy)
        for (int dx = -1; dx <= 1 && !beside; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The bounds come first so that && keeps PixelAt from reading outside the frame at its
          // borders.
          beside = nx >= 0 && ny >= 0 && nx < whole->w && ny < whole->h && PixelAt(*whole, nx, ny).Near(b, 0);
        }
      displaced += !beside;
    }
  EXPECT_EQ(displaced, 0) << "pixels differing by more than an edge moved one pixel";
  // The neighbour test alone would accept any number of shifted edge pixels, so their total is
  // limited as well: 2000 of 518400 is about 0.4%.
  EXPECT_LE(differing, 2000) << "edges only, out of " << whole->w * whole->h << " pixels";
}

TEST_F(RenderSceneTest, ASpriteLoadsByPathWithTheSettingsOfItsMetaFile) {
  auto frame = Resources::Load<Sprite>("sprites/Frame");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 48);
  EXPECT_FLOAT_EQ(frame->settings().borderLeft, 16);
  // 48 pixels at 100 pixels a unit; the 16-pixel border gives the 0.16-unit corners that kScene
  // samples on Frame.
  EXPECT_FLOAT_EQ(frame->size().x, 0.48f);
  auto red = Resources::Load<Sprite>("sprites/Red");
  ASSERT_TRUE(red);
  EXPECT_FLOAT_EQ(red->pixelsPerUnit(), 100) << "no meta file: the defaults";
  EXPECT_EQ(red->pivot(), (Vector2{0.5f, 0.5f}));
  // Comparing the shared pointers compares addresses, so a second sprite with equal contents would
  // fail here.
  EXPECT_EQ(Resources::Load<Sprite>("sprites/Red"), red) << "one shared sprite per path";
  EXPECT_TRUE(Resources::Load<Sprite>("sprites/Disc")->isVector());
}

// The asset root is shared by all of Resources, so the constructor redirects it and the destructor
// must put it back; otherwise later tests would look for assets in this temporary folder.
class SpriteFileTest : public EngineTest {
 protected:
  SpriteFileTest() : temp("sprite-file"), dir(temp.path()) {
    // An ofstream does not create missing folders, so art must exist before the first file is
    // written.
    std::filesystem::create_directories(dir / "art");
    Resources::SetAssetRoot(dir);
  }
  ~SpriteFileTest() override { Resources::SetAssetRoot({}); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk when
  // the call returns.
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  void WritePng(const std::string& name) {
    auto s = MakeSprite(4, 4, Solid(kRed));
    SurfacePtr copy = s->Rasterize(1);
    IMG_SavePNG(copy.get(), (dir / name).string().c_str());
  }
  // Must stay declared before dir: members are initialised in declaration order, and dir is taken
  // from temp.path().
  TempDir temp;
  std::filesystem::path dir;
};

TEST_F(SpriteFileTest, BadFilesAndBadSettingsAreNamedInTheError) {
  WritePng("art/Good.png");
  // The _note key is accepted, while the misspelt pixelPerUnit in the cases below is refused as
  // unknown.
  WriteFile("art/Good.png.meta", R"({"pixelsPerUnit": 32, "pivot": [0, 1], "_note": "corner pivot"})");
  auto good = Resources::Load<Sprite>("art/Good");
  ASSERT_TRUE(good);
  EXPECT_FLOAT_EQ(good->pixelsPerUnit(), 32);
  EXPECT_EQ(good->pivot(), (Vector2{0, 1}));

  // Numbers can be too large in two ways. 1e39 fits the parser's double but not a float, whose
  // limit is about 3.4e38, so the check on the setting refuses it; 1e400 is beyond a double as
  // well, so the parser itself fails and the message is about JSON.
  const struct {
    const char* meta;
    const char* mentions;
  } cases[] = {
      {R"({"pixelsPerUnit": 0})", "pixelsPerUnit must be a number above 0"},
      {R"({"pivot": [0.5]})", "pivot must be [x, y]"},
      {R"({"border": [1, 2, -3, 4]})", "none negative"},
      {R"({"pixelPerUnit": 10})", "unknown key 'pixelPerUnit'"},
      {R"(not json)", "not valid JSON: syntax error"},
      {R"([1])", "not a JSON object"},
      {R"({"pixelsPerUnit": 1e39})", "pixelsPerUnit must be a number above 0"},
      {R"({"pivot": [0.5, 1e400]})", "not valid JSON: number overflow parsing '1e400'"},
      {R"({"border": [1, 2, 3, 1e39]})", "none negative"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets a path of its own, because Resources shares what it loads by path. The
    // picture itself is good, so only the meta file can make the load fail.
    const std::string name = "art/Bad" + std::to_string(n++);
    WritePng(name + ".png");
    WriteFile(name + ".png.meta", c.meta);
    // Without this an error from an earlier case could satisfy the checks.
    log.Clear();
    EXPECT_FALSE(Resources::Load<Sprite>(name)) << c.meta;
    EXPECT_TRUE(log.Contains(name + ".png.meta", LogLevel::Error)) << c.meta;
    EXPECT_TRUE(log.Contains(c.mentions, LogLevel::Error)) << c.meta;
  }

  WriteFile("art/Broken.png", "this is not a picture");
  log.Clear();
  EXPECT_FALSE(Resources::Load<Sprite>("art/Broken"));
  EXPECT_TRUE(log.Contains("'art/Broken' is not an image", LogLevel::Error));
}

TEST_F(SpriteFileTest, ARendererNamingAMissingSpriteLogsOnceAndDrawsNothing) {
  GameObject& go = GameObject::Create("ghost");
  auto& r = go.AddComponent<SpriteRenderer>();
  r.SetSpritePath("art/Missing");
  EXPECT_EQ(r.sprite(), nullptr);
  // The repeated call is the point of the test: the sprite is still missing, but the count below
  // allows only one error naming it.
  EXPECT_EQ(r.sprite(), nullptr);
  int errors = 0;
  // The comparison and the search make one bool, which adds 1 for each error line that names the
  // path.
  for (const auto& line : log.Lines()) errors += line.level == LogLevel::Error && line.text.find("art/Missing") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace skewers::testing
