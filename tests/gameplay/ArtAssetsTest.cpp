// The game's own art: every sprite of the art folders loads with its settings and draws, and
// every food type of OrderIntCfg has a food picture whose opaque outline makes a good collider
// (one solid part, a clean edge without glow or shadow, a size that fits the play field).
#include <gtest/gtest.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/physics/ImageOutline.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Resources.h"

namespace skewers::testing {
namespace {


/// The folders of assets/sprites/ that hold the game's art (the loose files beside them are the
/// render tests' own sprites).
const char* const kArtFolders[] = {"backgrounds", "customer", "foods", "level", "particles", "ui"};

class ArtAssetsTest : public ::testing::Test {
 protected:
  ArtAssetsTest() { Resources::SetAssetRoot(SKEWERS_ASSET_DIR); }
  ~ArtAssetsTest() override { Resources::SetAssetRoot({}); }
};

/// The picture's alpha channel, row by row from the top.
struct Alpha {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t at(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
};

Alpha Pixels(const Sprite& sprite) {
  Alpha a;
  SurfacePtr s = sprite.Rasterize(1.0f);
  if (!s) return a;
  a.width = s->w;
  a.height = s->h;
  a.rgba.resize(static_cast<std::size_t>(a.width) * a.height * 4);
  for (int y = 0; y < a.height; ++y)
    std::memcpy(a.rgba.data() + static_cast<std::size_t>(y) * a.width * 4,
                static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                static_cast<std::size_t>(a.width) * 4);
  return a;
}

double Area(const std::vector<Vector2>& polygon) {
  double twice = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vector2& p = polygon[i];
    const Vector2& q = polygon[(i + 1) % polygon.size()];
    twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return std::abs(twice) / 2;
}

double Perimeter(const std::vector<Vector2>& polygon) {
  double length = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vector2& p = polygon[i];
    const Vector2& q = polygon[(i + 1) % polygon.size()];
    length += std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.y - p.y));
  }
  return length;
}

TEST_F(ArtAssetsTest, EverySpriteOfTheArtFoldersLoadsAndDraws) {
  std::size_t count = 0;
  for (const char* folder : kArtFolders) {
    const std::vector<std::string> paths = Resources::List<Sprite>(std::string("sprites/") + folder);
    EXPECT_FALSE(paths.empty()) << folder;
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      ++count;
      std::string error;
      std::shared_ptr<Sprite> sprite = Resources::TryLoad<Sprite>(path, error);
      ASSERT_TRUE(sprite) << error;
      EXPECT_TRUE(sprite->isVector()) << "the art is drawn as SVG so it stays sharp at every screen size";
      const Alpha a = Pixels(*sprite);
      ASSERT_GT(a.width, 0);
      std::size_t visible = 0;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) visible += a.at(x, y) > 0;
      EXPECT_GT(visible, 0u) << "nothing of it shows: the SVG may use a feature our rasteriser does not draw";
      const SpriteSettings& s = sprite->settings();
      EXPECT_LE(s.borderLeft + s.borderRight, static_cast<float>(sprite->width()));
      EXPECT_LE(s.borderBottom + s.borderTop, static_cast<float>(sprite->height()));
    }
  }
  EXPECT_GT(count, 50u);
}

TEST_F(ArtAssetsTest, EveryFoodTypeHasAPictureThatMakesAGoodCollider) {
  std::ifstream in(Resources::AssetRoot() / "_Configs" / "OrderIntCfg.json");
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(table.is_discarded());
  const nlohmann::json& rows = table["configs"];
  ASSERT_GE(rows.size(), 8u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string path = "sprites/foods/" + std::to_string(i) + "-" + rows[i].value("orderName", "");
    SCOPED_TRACE(path);
    std::string error;
    std::shared_ptr<Sprite> sprite = Resources::TryLoad<Sprite>(path, error);
    ASSERT_TRUE(sprite) << error;
    // A food is about a ninth of the play field's 6.4 units across: big enough to aim at,
    // small enough that four fit on a skewer.
    const Vector2 size = sprite->size();
    EXPECT_GE(std::max(size.x, size.y), 0.5f);
    EXPECT_LE(std::max(size.x, size.y), 1.0f);

    const Alpha a = Pixels(*sprite);
    ASSERT_GT(a.width, 0);
    // A transparent background: the corners show nothing.
    for (auto [x, y] : {std::pair{0, 0}, {a.width - 1, 0}, {0, a.height - 1}, {a.width - 1, a.height - 1}})
      EXPECT_EQ(a.at(x, y), 0) << "corner " << x << "," << y;

    const std::vector<std::vector<Vector2>> parts = ImageOutline::Trace(a.rgba.data(), a.width, a.height);
    ASSERT_EQ(parts.size(), 1u) << "a food is one solid shape; a loose part would become a collider of its own";
    std::size_t opaque = 0, fringe = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const std::uint8_t v = a.at(x, y);
        opaque += v >= 128;
        fringe += v > 8 && v < 128;
      }
    // The outline holds the whole picture (no part of it is lost to the collider) ...
    EXPECT_NEAR(Area(parts[0]), static_cast<double>(opaque), 0.08 * static_cast<double>(opaque));
    // ... and its edge is crisp: the half-transparent pixels are the anti-aliasing of about one
    // pixel along the outline, not a glow or a drop shadow reaching beyond it.
    EXPECT_LE(static_cast<double>(fringe), 1.5 * Perimeter(parts[0]));
  }
}

TEST_F(ArtAssetsTest, EveryAnimatorControllerLoads) {
  const std::vector<std::string> paths = Resources::List<AnimatorController>("animation");
  EXPECT_GE(paths.size(), 6u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_TRUE(Resources::TryLoad<AnimatorController>(path, error)) << error;
  }
}

}  // namespace
}  // namespace skewers::testing
