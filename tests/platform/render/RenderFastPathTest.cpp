// Axis-aligned sprites are drawn as scaled copies and turned ones as triangles: both must give
// the same picture, in one piece and in bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/RenderContext.h"
#include "platform/scene/Transform.h"

namespace skewers::testing {
namespace {

/// One unit square in four quarters: red top-left, green top-right, blue bottom-left, white
/// bottom-right, so every turn and mirror of it can be told apart.
std::shared_ptr<Sprite> Quarters() {
  SpriteSettings s;
  s.pixelsPerUnit = 40;
  return MakeSprite(40, 40, [](int x, int y) { return y < 20 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : kWhite); },
                    s);
}

TEST(RenderColourTest, AChannelIsItsValueTimes255RoundedHalfUpAsLroundRoundsIt) {
  // Every vertex colour goes through ToSdlColor, which rounds without the library call; its
  // channels must be std::lround's, most of all at the halves between two levels, where a sum
  // taken in float rounds some of them the wrong way.
  auto reference = [](float v) { return static_cast<int>(static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255))); };
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 0.49999997f / 255, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (int level = 0; level < 256; ++level)
    for (const float at : {static_cast<float>(level) / 255, (static_cast<float>(level) + 0.5f) / 255}) {
      float v = at;
      for (int i = 0; i < 4; ++i) v = std::nextafter(v, 0.0f);
      for (int i = 0; i < 9; ++i, v = std::nextafter(v, 2.0f)) values.push_back(v);
    }
  int wrong = 0;
  for (const float v : values) {
    const SDL_Color c = ToSdlColor({v, v, v, v});
    const int want = reference(v);
    wrong += c.r != want || c.g != want || c.b != want || c.a != want;
    if (c.r != want) ADD_FAILURE() << "channel " << v << ": " << int{c.r} << ", not " << want;
  }
  EXPECT_EQ(wrong, 0);
}

class RenderFastPathTest : public RenderTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    if (GetParam() == 1) return;
    window.reset();
    WindowSettings settings;
    settings.headless = true;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.renderThreads = GetParam();
    window = Window::Open(settings);
    ASSERT_EQ(window->graphics().bands(), GetParam());
    window->graphics().SetMinWorkForBands(0);  // these small frames go to the bands too
  }
  /// Where the image point `local` (units from the sprite's centre, y up, before flips) of a
  /// sprite at `position` turned by `degrees` and scaled by `scale` lands in the world.
  static Vector3 Place(Vector3 position, float degrees, Vector2 scale, bool flipX, bool flipY, Vector2 local) {
    const float x = local.x * scale.x * (flipX ? -1.0f : 1.0f), y = local.y * scale.y * (flipY ? -1.0f : 1.0f);
    const float rad = degrees * std::numbers::pi_v<float> / 180, c = std::cos(rad), s = std::sin(rad);
    return {position.x + c * x - s * y, position.y + s * x + c * y, 0};
  }
};

TEST_P(RenderFastPathTest, TurnedScaledAndMirroredSpritesShowTheSameArtAtTheSamePlaces) {
  struct Case {
    float degrees;
    Vector2 scale;
    bool flipX, flipY;
  };
  // 0 and 180 degrees are copies; the others are triangles.
  const Case cases[] = {{0, {1, 1}, false, false},  {0, {1.5f, 0.6f}, true, false}, {180, {1, 1}, false, true},
                        {180, {0.7f, 1.4f}, true, true}, {30, {1, 1}, false, false}, {90, {1.5f, 0.6f}, true, false},
                        {270, {1, 1}, false, true},  {-45, {0.7f, 1.4f}, true, true}};
  const Vector3 at{0.2f, -0.3f, 0};
  const std::shared_ptr<Sprite> art = Quarters();
  SpriteRenderer& r = AddSprite("quarters", art, at);
  const Vector2 quarters[] = {{-0.25f, 0.25f}, {0.25f, 0.25f}, {-0.25f, -0.25f}, {0.25f, -0.25f}};
  const Rgba colours[] = {kRed, kGreen, kBlue, kWhite};
  for (const Case& c : cases) {
    r.transform().SetLocalRotation(c.degrees);
    r.transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    r.SetFlipX(c.flipX);
    r.SetFlipY(c.flipY);
    RunFrames(1);
    for (int q = 0; q < 4; ++q) {
      const Rgba got = At(Place(at, c.degrees, c.scale, c.flipX, c.flipY, quarters[q]));
      EXPECT_TRUE(got.Near(colours[q])) << c.degrees << " degrees, scale " << c.scale.x << "x" << c.scale.y
                                        << (c.flipX ? ", flipX" : "") << (c.flipY ? ", flipY" : "") << ": quarter "
                                        << q << " is " << got;
    }
    EXPECT_TRUE(At(Place(at, c.degrees, c.scale, c.flipX, c.flipY, {0.6f, 0})).Near(kBlack))
        << c.degrees << " degrees: just outside is background";
  }
}

TEST_P(RenderFastPathTest, TintAndAlphaLookTheSameOnCopiesAndTriangles) {
  camera->SetBackgroundColor({0.2f, 0.2f, 0.2f, 1});
  SpriteSettings s;
  s.pixelsPerUnit = 10;
  const std::shared_ptr<Sprite> art = MakeSprite(10, 10, Solid({200, 160, 80, 255}), s);
  SpriteRenderer& copied = AddSprite("copied", art, {-0.5f, 1, 0});
  SpriteRenderer& turned = AddSprite("turned", art, {0.5f, -1, 0});
  turned.transform().SetLocalRotation(30);
  const Color tints[] = {{1, 1, 1, 1}, {1, 0.5f, 0, 1}, {1, 0, 0, 0.5f}, {0.2f, 0.4f, 0.6f, 0.3f}};
  for (const Color& tint : tints) {
    copied.SetColor(tint);
    turned.SetColor(tint);
    RunFrames(1);
    // Texel times tint, blended over the grey background by the tint's alpha.
    auto expect = [&](int texel, float t) {
      const float v = static_cast<float>(texel) * t;
      return static_cast<int>(std::lround(v * tint.a + 51 * (1 - tint.a)));
    };
    const Rgba want{expect(200, tint.r), expect(160, tint.g), expect(80, tint.b), 255};
    const Rgba a = At({-0.5f, 1, 0}), b = At({0.5f, -1, 0});
    EXPECT_TRUE(a.Near(b)) << "tint " << tint.r << "," << tint.g << "," << tint.b << "," << tint.a << ": copy " << a
                           << ", triangles " << b;
    EXPECT_TRUE(a.Near(want, 4)) << "copy " << a << ", expected " << want;
  }
}

INSTANTIATE_TEST_SUITE_P(OnePieceAndBands, RenderFastPathTest, ::testing::Values(1, 4));

}  // namespace
}  // namespace skewers::testing
