// The raster cache: SVG art drawn once and read back in later runs, pixel for pixel; damaged,
// cut-short, stale and foreign entries refused and drawn again; folders that cannot be made,
// written or trusted; the folder's bound. And the renderer's use of it and of the texture it
// already has while a zoom changes the wanted scale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include "RenderTestSupport.h"
#include "platform/render/Graphics.h"
#include "platform/render/RasterCache.h"
#include "support/HeadlessWindow.h"
#include "support/ReadOnlyDir.h"
#include "support/TempDir.h"

namespace skewers::testing {
namespace {

namespace fs = std::filesystem;

/// A picture with curves and soft edges, so that a raster has many distinct pixels.
const std::string kSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">)svg"
    R"svg(<circle cx="20" cy="20" r="15" fill="#ff8000" fill-opacity="0.8"/>)svg"
    R"svg(<rect x="4" y="6" width="12" height="20" fill="#0040ff" transform="rotate(17 10 16)"/></svg>)svg";

std::shared_ptr<Sprite> VectorSprite(const std::string& bytes = kSvg) {
  SpriteSettings settings;
  settings.pixelsPerUnit = 40;
  std::string error;
  auto sprite = Sprite::Decode(bytes, "picture", settings, error);
  EXPECT_TRUE(sprite) << error;
  return sprite;
}

/// The sprite rasterised at `scale` and converted to ARGB, as the cache holds it.
RasterCache::Image Fresh(const Sprite& sprite, float scale) {
  SurfacePtr raster = sprite.Rasterize(scale);
  if (!raster) return {};
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(raster->w) * raster->h);
  SDL_ConvertPixels(raster->w, raster->h, raster->format->format, raster->pixels, raster->pitch,
                    SDL_PIXELFORMAT_ARGB8888, argb.data(), raster->w * 4);
  return RasterCache::Image::Of(std::move(argb), raster->w, raster->h);
}

/// The same size and every pixel the same.
bool Same(const RasterCache::Image& a, const RasterCache::Image& b) {
  return a.width == b.width && a.height == b.height && a.argb && b.argb &&
         std::memcmp(a.argb.get(), b.argb.get(), a.count() * 4) == 0;
}

RasterCache::Key KeyOf(const Sprite& sprite, float scale) {
  return {sprite.contentHash(), sprite.contentSize(), sprite.width(), sprite.height(), scale};
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

/// Every pixel of two frames the same.
bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
  if (a.w != b.w || a.h != b.h || a.format->format != b.format->format) return false;
  for (int y = 0; y < a.h; ++y)
    if (std::memcmp(static_cast<const char*>(a.pixels) + y * a.pitch, static_cast<const char*>(b.pixels) + y * b.pitch,
                    static_cast<std::size_t>(a.w) * a.format->BytesPerPixel) != 0)
      return false;
  return true;
}

// ---- the cache on its own ---------------------------------------------------------------------

TEST(RasterCacheTest, AnEntryGivesBackExactlyThePixelsStoredAndOnlyForItsOwnKey) {
  TempDir dir("raster-cache");
  RasterCache cache(dir.path() / "cache");
  ASSERT_TRUE(cache.usable());
  auto sprite = VectorSprite();
  ASSERT_TRUE(sprite);
  const RasterCache::Image fresh = Fresh(*sprite, 1.5f);
  ASSERT_EQ(fresh.width, 60);
  RasterCache::Image read;
  EXPECT_FALSE(cache.Load(KeyOf(*sprite, 1.5f), read)) << "nothing stored yet";
  ASSERT_TRUE(cache.Store(KeyOf(*sprite, 1.5f), fresh));
  ASSERT_TRUE(cache.Load(KeyOf(*sprite, 1.5f), read));
  EXPECT_EQ(read.width, fresh.width);
  EXPECT_EQ(read.height, fresh.height);
  EXPECT_TRUE(Same(read, fresh)) << "pixel for pixel";
  // A later run (a new cache on the same folder) reads it too.
  RasterCache later(dir.path() / "cache");
  RasterCache::Image again;
  ASSERT_TRUE(later.Load(KeyOf(*sprite, 1.5f), again));
  EXPECT_TRUE(Same(again, fresh));
  // Another scale, another picture, another size: misses.
  RasterCache::Key other = KeyOf(*sprite, 1.5f);
  other.scale = 2;
  EXPECT_FALSE(later.Load(other, again));
  other = KeyOf(*sprite, 1.5f);
  other.contentHash ^= 1;
  EXPECT_FALSE(later.Load(other, again));
  other = KeyOf(*sprite, 1.5f);
  other.spriteWidth = 41;
  EXPECT_FALSE(later.Load(other, again));
}

TEST(RasterCacheTest, ADamagedCutShortStaleOrForeignEntryIsRefusedWithALineNamingIt) {
  auto sprite = VectorSprite();
  ASSERT_TRUE(sprite);
  const RasterCache::Key key = KeyOf(*sprite, 1);
  const RasterCache::Image fresh = Fresh(*sprite, 1);
  const struct {
    const char* name;
    std::function<std::string(std::string)> damage;
    const char* logged;
  } cases[] = {
      {"a pixel flipped", [](std::string b) { b[b.size() / 2] ^= 0x10; return b; }, "has damaged pixels"},
      {"the last pixel gone", [](std::string b) { b.resize(b.size() - 4); return b; }, "bytes, not the"},
      {"a byte too many", [](std::string b) { return b + "x"; }, "bytes, not the"},
      {"cut inside the header", [](std::string b) { b.resize(20); return b; }, "cut short before the end of its header"},
      {"empty", [](std::string) { return std::string(); }, "cut short before the end of its header"},
      {"a header byte changed", [](std::string b) { b[30] ^= 1; return b; }, "has a damaged header"},
      {"another format version", [](std::string b) { b[8] = 9; return b; }, "format version 9"},
      {"not an entry at all", [](std::string b) { return "\x89PNG\r\n\x1a\n" + b.substr(8); },
       "is not a raster cache entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("raster-cache");
    RasterCache cache(dir.path());
    ASSERT_TRUE(cache.Store(key, fresh));
    const fs::path file = cache.FileOf(key);
    WriteFile(file, c.damage(ReadFile(file)));
    LogCapture log;
    RasterCache::Image read;
    EXPECT_FALSE(cache.Load(key, read));
    EXPECT_TRUE(log.Contains(file.string(), LogLevel::Warning)) << "the line names the file";
    EXPECT_TRUE(log.Contains(c.logged, LogLevel::Warning)) << "and says what is wrong with it";
    EXPECT_FALSE(read.argb) << "nothing of a refused entry is handed out";
    // Written anew, it serves again.
    ASSERT_TRUE(cache.Store(key, fresh));
    ASSERT_TRUE(cache.Load(key, read));
    EXPECT_TRUE(Same(read, fresh));
  }
  // Stale: the entry of another picture under this one's name (a hash that meets another).
  TempDir dir("raster-cache");
  RasterCache cache(dir.path());
  RasterCache::Key otherKey = key;
  otherKey.contentHash += 1;
  ASSERT_TRUE(cache.Store(otherKey, fresh));
  fs::copy_file(cache.FileOf(otherKey), cache.FileOf(key));
  LogCapture log;
  RasterCache::Image read;
  EXPECT_FALSE(cache.Load(key, read));
  EXPECT_TRUE(log.Contains("holds the raster of another picture or scale", LogLevel::Warning));
}

TEST(RasterCacheTest, AFolderThatCannotBeMadeOrIsALinkLeavesTheCacheOff) {
  TempDir dir("raster-cache");
  auto sprite = VectorSprite();
  ASSERT_TRUE(sprite);
  const RasterCache::Image fresh = Fresh(*sprite, 1);
  RasterCache::Image read;
  {
    // A missing state directory is made, with the folder in it.
    RasterCache cache(dir.path() / "state" / "deeper" / RasterCache::kFolderName);
    EXPECT_TRUE(cache.usable());
    EXPECT_TRUE(cache.Store(KeyOf(*sprite, 1), fresh));
  }
  {
    // A file where the folder should be.
    WriteFile(dir.path() / "file", "x");
    RasterCache cache(dir.path() / "file");
    EXPECT_FALSE(cache.usable());
    EXPECT_FALSE(cache.Store(KeyOf(*sprite, 1), fresh));
    EXPECT_FALSE(cache.Load(KeyOf(*sprite, 1), read));
    EXPECT_EQ(ReadFile(dir.path() / "file"), "x") << "left as it was";
  }
  {
    // A link, which could lead anywhere, is not followed.
    fs::create_directory(dir.path() / "elsewhere");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "link");
    LogCapture log;
    RasterCache cache(dir.path() / "link");
    EXPECT_FALSE(cache.usable());
    EXPECT_TRUE(log.Contains("is a symbolic link", LogLevel::Warning));
    EXPECT_FALSE(cache.Store(KeyOf(*sprite, 1), fresh));
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
  }
  {
    // A read-only state directory: no folder can be made in it.
    fs::create_directory(dir.path() / "locked");
    ReadOnlyDir locked(dir.path() / "locked");
    if (!locked.Holds()) GTEST_SKIP() << "this user writes into read-only folders";
    RasterCache cache(dir.path() / "locked" / RasterCache::kFolderName);
    EXPECT_FALSE(cache.usable());
    EXPECT_FALSE(cache.Load(KeyOf(*sprite, 1), read));
    EXPECT_FALSE(cache.Store(KeyOf(*sprite, 1), fresh));
  }
}

TEST(RasterCacheTest, AReadOnlyFolderStillServesWhatItHoldsAndWarnsOnceWhenItCannotWrite) {
  TempDir dir("raster-cache");
  auto sprite = VectorSprite();
  ASSERT_TRUE(sprite);
  const RasterCache::Image fresh = Fresh(*sprite, 1);
  {
    RasterCache cache(dir.path());
    ASSERT_TRUE(cache.Store(KeyOf(*sprite, 1), fresh));
  }
  ReadOnlyDir locked(dir.path());
  if (!locked.Holds()) GTEST_SKIP() << "this user writes into read-only folders";
  RasterCache cache(dir.path());
  ASSERT_TRUE(cache.usable());
  RasterCache::Image read;
  ASSERT_TRUE(cache.Load(KeyOf(*sprite, 1), read));
  EXPECT_TRUE(Same(read, fresh));
  LogCapture log;
  EXPECT_FALSE(cache.Store(KeyOf(*sprite, 2), Fresh(*sprite, 2)));
  EXPECT_FALSE(cache.Store(KeyOf(*sprite, 3), Fresh(*sprite, 3)));
  int warnings = 0;
  for (const LogCapture::Line& line : log.Lines()) warnings += line.level == LogLevel::Warning ? 1 : 0;
  EXPECT_EQ(warnings, 1) << "one line, not one per sprite";
}

TEST(RasterCacheTest, TheFolderNeverGrowsPastItsBoundAndKeepsWhatWasUsedLast) {
  TempDir dir("raster-cache");
  auto sprite = VectorSprite();
  ASSERT_TRUE(sprite);
  const RasterCache::Image fresh = Fresh(*sprite, 1);  // 40x40: 6400 bytes and a header
  const std::uint64_t entry = 6400 + 72;
  RasterCache cache(dir.path(), entry * 3);
  auto key = [&](int i) {
    RasterCache::Key k = KeyOf(*sprite, 1);
    k.contentHash += static_cast<std::uint64_t>(i);
    return k;
  };
  // Each entry a second older than the next (file times are coarser than these writes).
  const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
  RasterCache::Image read;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(cache.Store(key(i), fresh)) << i;
    fs::last_write_time(cache.FileOf(key(i)), base + std::chrono::seconds(i));
    EXPECT_LE(cache.BytesOnDisk(), cache.maxBytes()) << "after entry " << i;
    if (i == 4) {
      ASSERT_TRUE(cache.Load(key(2), read)) << "2, 3 and 4 are held";
    }
    if (i == 5) {
      EXPECT_TRUE(cache.Load(key(2), read)) << "used again, 2 outlives 3, written after it";
      EXPECT_FALSE(cache.Load(key(3), read));
    }
  }
  EXPECT_EQ(cache.BytesOnDisk(), entry * 3);
  EXPECT_TRUE(cache.Load(key(9), read));
  EXPECT_TRUE(cache.Load(key(8), read));
  EXPECT_TRUE(cache.Load(key(2), read)) << "used since, it is kept over the later ones";
  EXPECT_FALSE(cache.Load(key(0), read)) << "the oldest went first";
  // An entry larger than the whole bound is never written.
  RasterCache small(dir.path() / "small", entry - 1);
  EXPECT_FALSE(small.Store(key(0), fresh));
  EXPECT_EQ(small.BytesOnDisk(), 0u);
}

TEST(RasterCacheTest, ADocumentReadWholeOnceIsMarkedByItsContentAndAChangedOneIsNot) {
  TempDir dir("raster-cache");
  RasterCache::SetShared(std::make_unique<RasterCache>(dir.path()));
  RasterCache& cache = *RasterCache::Shared();
  auto first = VectorSprite();
  ASSERT_TRUE(first);
  EXPECT_TRUE(cache.WasRead(first->contentHash(), first->contentSize()));
  // Read again with the mark: the same sprite.
  auto second = VectorSprite();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width(), 40);
  EXPECT_EQ(second->contentHash(), first->contentHash());
  EXPECT_TRUE(Same(Fresh(*second, 1), Fresh(*first, 1)));
  // One byte changed is another document, checked afresh; one cut short is still refused.
  std::string changed = kSvg;
  changed[changed.find("15")] = '9';
  EXPECT_FALSE(cache.WasRead(RasterCache::Hash(changed), changed.size()));
  std::string error;
  SpriteSettings settings;
  EXPECT_FALSE(Sprite::Decode(kSvg.substr(0, kSvg.size() - 8), "cut", settings, error));
  EXPECT_NE(error.find("cut short"), std::string::npos) << error;
  RasterCache::SetShared(nullptr);
}

// ---- the renderer's use of it -----------------------------------------------------------------

class RasterCacheRenderTest : public RenderTest {
 protected:
  RasterCacheRenderTest() { RasterCache::SetShared(std::make_unique<RasterCache>(dir.path() / "cache")); }
  ~RasterCacheRenderTest() override { RasterCache::SetShared(nullptr); }

  /// Draws `sprite` large in a fresh window (a new run's renderer) and returns the frame.
  SurfacePtr DrawInNewWindow(const std::shared_ptr<Sprite>& sprite) {
    window.reset();
    window = OpenHeadlessWindow(kWidth, kHeight, 1);
    if (!drawn) {
      drawn = &AddSprite("picture", sprite, {0, 0, 0});
      drawn->transform().SetLocalScale({3, 3, 1});
    } else {
      drawn->SetSprite(sprite);
    }
    RunFrames(1);
    return window->ReadPixels();
  }

  TempDir dir{"raster-cache-render"};
  SpriteRenderer* drawn = nullptr;
};

TEST_F(RasterCacheRenderTest, TheSecondRunDrawsFromTheCacheExactlyWhatTheFirstRasterised) {
  SurfacePtr first = DrawInNewWindow(VectorSprite());
  ASSERT_TRUE(first);
  EXPECT_EQ(window->graphics().rasterisations(), 1);
  EXPECT_EQ(window->graphics().cacheHits(), 0);
  // The same picture read again (a later run loads it afresh).
  SurfacePtr second = DrawInNewWindow(VectorSprite());
  ASSERT_TRUE(second);
  EXPECT_EQ(window->graphics().rasterisations(), 0);
  EXPECT_EQ(window->graphics().cacheHits(), 1);
  EXPECT_TRUE(SamePixels(*first, *second));
  // A changed picture is not served the old raster.
  std::string changed = kSvg;
  changed.replace(changed.find("#ff8000"), 7, "#00ff00");
  DrawInNewWindow(VectorSprite(changed));
  EXPECT_EQ(window->graphics().rasterisations(), 1);
  EXPECT_TRUE(At({0, 0, 0}).Near(Rgba{0, 255, 0}, 60)) << At({0, 0, 0});
}

TEST_F(RasterCacheRenderTest, ADamagedEntryIsDrawnAgainAndRewrittenWithNothingLost) {
  SurfacePtr first = DrawInNewWindow(VectorSprite());
  ASSERT_TRUE(first);
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(dir.path() / "cache"))
    if (e.path().extension() == ".argb") entries.push_back(e.path());
  ASSERT_EQ(entries.size(), 1u);
  const std::string whole = ReadFile(entries[0]);
  WriteFile(entries[0], whole.substr(0, whole.size() / 2));
  LogCapture log;
  SurfacePtr second = DrawInNewWindow(VectorSprite());
  EXPECT_TRUE(log.Contains(entries[0].string(), LogLevel::Warning));
  EXPECT_EQ(window->graphics().rasterisations(), 1) << "drawn again";
  ASSERT_TRUE(second);
  EXPECT_TRUE(SamePixels(*first, *second));
  EXPECT_EQ(ReadFile(entries[0]), whole) << "and written whole again";
}

TEST_F(RasterCacheRenderTest, WithoutAUsableCacheEverySvgIsRasterisedAndDrawn) {
  WriteFile(dir.path() / "blocker", "x");
  RasterCache::SetShared(std::make_unique<RasterCache>(dir.path() / "blocker"));
  SurfacePtr first = DrawInNewWindow(VectorSprite());
  SurfacePtr second = DrawInNewWindow(VectorSprite());
  EXPECT_EQ(window->graphics().rasterisations(), 1);
  EXPECT_EQ(window->graphics().cacheHits(), 0);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(SamePixels(*first, *second));
  EXPECT_TRUE(At({0, 0, 0}).Near(Rgba{255, 128, 0}, 60)) << At({0, 0, 0});
}

// A zoom changes the wanted raster scale in every frame: the texture it has is drawn scaled
// meanwhile, and once the scale holds the sprite is rasterised at it, once.
TEST_F(RasterCacheRenderTest, AZoomDrawsTheTextureItHasAndRasterisesOnceTheScaleHolds) {
  RasterCache::SetShared(nullptr);
  DrawInNewWindow(VectorSprite());
  Graphics& graphics = window->graphics();
  ASSERT_EQ(graphics.rasterisations(), 1);
  int w0 = 0, h0 = 0;
  ASSERT_TRUE(graphics.TextureSize(graphics.TextureFor(*drawn->sprite(), 3 * camera->pixelsPerUnit()), w0, h0));
  for (int i = 1; i <= 40; ++i) {
    camera->SetOrthographicSize(2.0f - 0.025f * static_cast<float>(i));  // zooming in, frame by frame
    RunFrames(1);
    EXPECT_TRUE(At({0, 0, 0}).Near(Rgba{255, 128, 0}, 60)) << "frame " << i << ": " << At({0, 0, 0});
  }
  EXPECT_EQ(graphics.rasterisations(), 1) << "not once in the zoom";
  RunFrames(static_cast<int>(Graphics::kSettleFrames) + 1);
  EXPECT_EQ(graphics.rasterisations(), 2) << "once it has held";
  int w1 = 0, h1 = 0;
  ASSERT_TRUE(graphics.TextureSize(graphics.TextureFor(*drawn->sprite(), camera->pixelsPerUnit() * 3), w1, h1));
  EXPECT_GE(w1, static_cast<int>(w0 * 1.9f)) << "at the new scale: twice the pixels a unit";
  RunFrames(30);
  EXPECT_EQ(graphics.rasterisations(), 2) << "and not again while it stays";

  // A scale that never rests (a pulse) is rasterised again once it has been away long enough.
  for (std::uint64_t i = 0; i < Graphics::kMostWaitFrames + 2; ++i) {
    camera->SetOrthographicSize(i % 2 ? 0.7f : 0.65f);
    RunFrames(1);
  }
  EXPECT_EQ(graphics.rasterisations(), 3);
  // A jump to more than kMostMagnified times the texture's scale is rasterised at once: a
  // texture magnified that much would look blurred.
  camera->SetOrthographicSize(0.2f);
  RunFrames(1);
  EXPECT_EQ(graphics.rasterisations(), 4);
}

}  // namespace
}  // namespace skewers::testing
