// The headless rasteriser drawn into plain pixel arrays: the fill rule, placement of turned
// textured quads, colour modulation and blending against the formula, clipping at the target's
// edges and at band boundaries, and the triangles that must draw nothing. The last tests draw
// whole frames through the engine's graphics pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/SoftwareRaster.h"
#include "platform/scene/Transform.h"

namespace skewers::testing {
namespace {

// Neither opaque black nor a fully opaque write can equal this value, since its alpha byte is
// 0x5A. That lets several tests count a pixel as written simply because it differs from it.
constexpr std::uint32_t kSentinel = 0x5A5A5A5Au;
constexpr SDL_Color kOpaqueWhite{255, 255, 255, 255};

// Packs without masking, so each channel must already lie in 0 to 255; a larger value would spill
// into the channel above it. Alpha sits in the top byte, which is why Channel reads it with shift
// 24, red with 16, green with 8 and blue with 0.
std::uint32_t Argb(int r, int g, int b, int a = 255) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
         static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}
int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

/// A width×height target inside a larger array whose margin (a border of columns and rows
/// around it) holds a sentinel, so a write outside the target is seen.
struct Target {
  // A stray write is seen only if it lands within eight rows or columns of the target. In memory a
  // write just past the right edge of a row falls in that row's right margin, not in the next
  // row's pixels.
  static constexpr int kMargin = 8;
  // The whole array starts as sentinel and only the inner rectangle is then filled. Passing the
  // sentinel as the fill makes inside and margin alike, so that untouched pixels of the target can
  // be told as well.
  Target(int w, int h, std::uint32_t fill = Argb(0, 0, 0))
      : width(w),
        height(h),
        stride(w + 2 * kMargin),
        memory(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h + 2 * kMargin), kSentinel) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = fill;
  }
  // Skips the top margin rows and then the left margin columns. A target 32 wide has a stride of
  // 48, so pixel (0, 0) is element 8 * 48 + 8 = 392. The rasters made below draw through this
  // pointer, so the Target must outlive them.
  std::uint32_t* origin() { return memory.data() + kMargin * stride + kMargin; }
  // Takes no account of bounds: coordinates from -8 up to 7 past the far edge land in the margin,
  // anything further leaves the array.
  std::uint32_t& At(int x, int y) { return origin()[y * stride + x]; }
  // The clip rows are given in target coordinates with the bottom exclusive: Raster(20, 35) may
  // write rows 20 to 34. Width and height stay those of the whole target, so geometry is placed
  // alike whatever the band.
  SoftwareRaster Raster(int clipTop, int clipBottom) {
    return SoftwareRaster(origin(), width, height, stride, clipTop, clipBottom);
  }
  SoftwareRaster Raster() { return Raster(0, height); }
  /// True when nothing outside the target was written.
  bool MarginUntouched() {
    // Walks the margin and the inside together in target coordinates, adding the margin back when
    // indexing so that no index is negative.
    for (int y = -kMargin; y < height + kMargin; ++y)
      for (int x = -kMargin; x < width + kMargin; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < width && y < height;
        if (!inside && memory[static_cast<std::size_t>((y + kMargin) * stride + x + kMargin)] != kSentinel)
          return false;
      }
    return true;
  }
  // The order of these members matters: they are initialised as declared, and the size of `memory`
  // is computed from `stride`, which therefore has to come before it.
  int width, height, stride;
  std::vector<std::uint32_t> memory;
};

/// An image of `w`×`h` texels coloured by `paint(x, y)`.
struct Image {
  // The view points into this object's own texels, with rows packed so that the row step equals
  // the width. Moving an Image keeps the vector's buffer and so the pointer; a copied Image has a
  // view that still points at the texels of its source, which must then outlive it.
  template <class Paint>
  Image(int w, int h, Paint paint) : texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) texels[static_cast<std::size_t>(y * w + x)] = paint(x, y);
    view = {texels.data(), w, h, w};
  }
  std::vector<std::uint32_t> texels;
  RasterImage view;
};

// Texture coordinates run from 0 to 1 over the image, whatever its size in texels. Plain triangles
// leave them at 0.
SDL_Vertex V(float x, float y, float u = 0, float v = 0, SDL_Color c = kOpaqueWhite) { return {{x, y}, c, {u, v}}; }

// A pixel drawn once at alpha 128 over black is 128; drawn twice it is 192.
constexpr SDL_Color kHalfWhite{255, 255, 255, 128};
// The first blend gives 255 * 128 / 255 = 128, the second 128 + 128 * 127 / 255 = 191.7, rounded
// to 192. The two are far enough apart that a pixel shared by two triangles cannot pass for one
// drawn once.
constexpr int kOnce = 128, kTwice = 192;

// Draws each polygon half transparent over black, so the red channel of a pixel tells how often it
// was covered. Two counts are then taken: pixels blended twice anywhere in the target, and pixels
// inside the polygon that were not blended exactly once.
TEST(SoftwareRasterTest, TrianglesSharingAnEdgeCoverEachPixelExactlyOnce) {
  // Convex polygons cut into a fan from their first corner: every inner edge is shared. Corners
  // on pixel centres and on pixel edges put centres exactly on shared and outer edges.
  const struct {
    const char* what;
    std::vector<SDL_FPoint> polygon;
  } cases[] = {
      {"square on pixel edges, cut along the diagonal through pixel corners", {{4, 4}, {28, 4}, {28, 28}, {4, 28}}},
      {"square on pixel centres, the diagonal through pixel centres",
       {{4.5f, 4.5f}, {27.5f, 4.5f}, {27.5f, 27.5f}, {4.5f, 27.5f}}},
      {"turned quad at fractional corners", {{16.3f, 2.1f}, {29.7f, 15.2f}, {15.9f, 29.4f}, {2.6f, 16.8f}}},
      {"hexagon: a fan of four triangles", {{10, 3}, {22, 3.5f}, {29, 16}, {22.25f, 28.5f}, {10, 29}, {3.5f, 16}}},
      {"thin sliver pair", {{2, 10.5f}, {30, 10.5f}, {30, 11.5f}, {2, 12.5f}}},
  };
  for (const auto& c : cases) {
    for (bool reversed : {false, true}) {  // the corners round the other way
      Target t(32, 32);
      SoftwareRaster r = t.Raster();
      std::vector<SDL_FPoint> p = c.polygon;
      // Reversing turns the winding and also makes another corner the start of the fan, so
      // different inner edges are shared. The square is first cut from (4, 4) to (28, 28), and
      // reversed from (4, 28) to (28, 4).
      if (reversed) std::reverse(p.begin(), p.end());
      // A fan of n corners gives n - 2 triangles, each sharing the edge from p[0] to p[i] with the
      // one before it.
      for (std::size_t i = 1; i + 1 < p.size(); ++i)
        r.DrawTriangle(nullptr, V(p[0].x, p[0].y, 0, 0, kHalfWhite), V(p[i].x, p[i].y, 0, 0, kHalfWhite),
                       V(p[i + 1].x, p[i + 1].y, 0, 0, kHalfWhite));
      int twice = 0, holes = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const int red = Channel(t.At(x, y), 16);
          twice += red == kTwice;
          // A centre well inside the polygon (not within 0.01 of its outline) must be covered.
          const double cx = x + 0.5, cy = y + 0.5;
          bool inside = true;
          for (std::size_t i = 0; i < p.size(); ++i) {
            const SDL_FPoint a = p[i], b = p[(i + 1) % p.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // The cross product divided by the edge's length is the signed distance from the
            // edge's line, positive inside for corners listed clockwise on a screen with y down.
            // For the first square's top edge and the centre (10.5, 10.5) it is 24 * 6.5 / 24 =
            // 6.5. The reversed order flips the sign, which the next line undoes.
            const double side = ((b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x)) / len;
            // Centres on the outline, or closer to it than 0.01, belong to the fill rule and to
            // rounding, so they are not demanded here. They still count if blended twice.
            if ((reversed ? -side : side) < 0.01) inside = false;
          }
          holes += inside && red != kOnce;
        }
      EXPECT_EQ(twice, 0) << c.what << (reversed ? ", reversed" : "") << ": pixels blended twice";
      EXPECT_EQ(holes, 0) << c.what << (reversed ? ", reversed" : "") << ": pixels inside left out";
    }
  }
}

// Each rectangle is drawn as two half-transparent triangles and every pixel of the target is
// compared, so an extra row, a row left out and a diagonal blended twice all show.
TEST(SoftwareRasterTest, AnAxisAlignedRectangleCoversThePixelsWhoseCentresItHoldsTopAndLeftEdgesIncluded) {
  // x 2..6 holds the centres 2.5 .. 5.5 (columns 2-5); 6.5 is outside. Corners on pixel centres:
  // the top and left edges take their centres, the bottom and right ones do not.
  const struct {
    SDL_FRect rect;
    // In the third case x runs from 2.6 to 6.4, which holds the centres 3.5 to 5.5 and so columns
    // 3 to 5; y runs from 3.4 to 8.6 and holds rows 3 to 8.
    int x0, x1, y0, y1;  // covered columns and rows, end exclusive
  } cases[] = {
      {{2, 3, 4, 5}, 2, 6, 3, 8},
      {{2.5f, 3.5f, 4, 5}, 2, 6, 3, 8},
      {{2.6f, 3.4f, 3.8f, 5.2f}, 3, 6, 3, 9},
  };
  for (const auto& c : cases) {
    Target t(12, 12);
    SoftwareRaster r = t.Raster();
    const float x0 = c.rect.x, y0 = c.rect.y, x1 = c.rect.x + c.rect.w, y1 = c.rect.y + c.rect.h;
    r.DrawTriangle(nullptr, V(x0, y0, 0, 0, kHalfWhite), V(x1, y0, 0, 0, kHalfWhite), V(x1, y1, 0, 0, kHalfWhite));
    r.DrawTriangle(nullptr, V(x0, y0, 0, 0, kHalfWhite), V(x1, y1, 0, 0, kHalfWhite), V(x0, y1, 0, 0, kHalfWhite));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        EXPECT_EQ(Channel(t.At(x, y), 16), in ? kOnce : 0)
            << "rect at " << c.rect.x << "," << c.rect.y << " pixel " << x << "," << y;
      }
  }
}

/// 40×40 texels in four quarters: red top-left, green top-right, blue bottom-left, white
/// bottom-right.
Image Quarters() {
  // Unlike quarters make a mirrored or turned image visible, and the flat colour inside each
  // leaves room for a sample to be a texel off without changing the answer.
  return Image(40, 40, [](int x, int y) {
    return y < 20 ? (x < 20 ? Argb(255, 0, 0) : Argb(0, 255, 0)) : (x < 20 ? Argb(0, 0, 255) : Argb(255, 255, 255));
  });
}

// The expected pixels are found by turning image points with the same matrix as the corners, then
// reading the target there. Nothing is compared near the borders between quarters, where the
// nearest texel may go either way.
TEST(SoftwareRasterTest, ATurnedTexturedQuadLandsWhereItsCornersSay) {
  const Image art = Quarters();
  const std::uint32_t colours[] = {Argb(255, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255), Argb(255, 255, 255)};
  const float cx = 50.3f, cy = 49.6f, half = 30;
  for (float degrees : {0.0f, 17.0f, 90.0f, 135.0f, 200.0f, -60.0f}) {
    const float rad = degrees * std::numbers::pi_v<float> / 180, cs = std::cos(rad), sn = std::sin(rad);
    // Image point (px, py), in units of half the quad from its centre (y down), on the screen.
    auto place = [&](float px, float py) {
      // Turns, scales and then shifts the point. With y down a positive angle turns clockwise on
      // the screen: at 90 degrees the image's top-left corner (-1, -1) becomes (1, -1), which is
      // the pixel position (80.3, 19.6), at the top right.
      return SDL_FPoint{cx + (cs * px - sn * py) * half, cy + (sn * px + cs * py) * half};
    };
    const SDL_FPoint a = place(-1, -1), b = place(1, -1), c = place(1, 1), d = place(-1, 1);
    Target t(100, 100);
    SoftwareRaster r = t.Raster();
    r.DrawTriangle(&art.view, V(a.x, a.y, 0, 0), V(b.x, b.y, 1, 0), V(c.x, c.y, 1, 1));
    r.DrawTriangle(&art.view, V(a.x, a.y, 0, 0), V(c.x, c.y, 1, 1), V(d.x, d.y, 0, 1));
    // Listed in the order of `colours`. Each centre is 15 pixels from both of its quarter's inner
    // borders, so truncating to a whole pixel cannot reach another colour.
    const SDL_FPoint quarterCentres[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int q = 0; q < 4; ++q) {
      const SDL_FPoint at = place(quarterCentres[q].x, quarterCentres[q].y);
      EXPECT_EQ(t.At(static_cast<int>(at.x), static_cast<int>(at.y)), colours[q])
          << degrees << " degrees, quarter " << q;
    }
    // Each corner's own texel lands at the corner; just beyond it is the background.
    const SDL_FPoint inA = place(-0.95f, -0.95f), outA = place(-1.1f, -1.1f), inC = place(0.95f, 0.95f);
    EXPECT_EQ(t.At(static_cast<int>(inA.x), static_cast<int>(inA.y)), colours[0]) << degrees << " degrees";
    EXPECT_EQ(t.At(static_cast<int>(inC.x), static_cast<int>(inC.y)), colours[3]) << degrees << " degrees";
    EXPECT_EQ(t.At(static_cast<int>(outA.x), static_cast<int>(outA.y)), Argb(0, 0, 0)) << degrees << " degrees";
  }
}

// The copy and the triangle pair go through different calls but must agree on rounding, edge
// ownership and texel choice, so the arrays are compared for exact equality. The tint is
// translucent, which makes a pixel blended twice along the diagonal differ as well.
TEST(SoftwareRasterTest, ACopyCoversTheSamePixelsWithTheSameTexelsAsItsTwoTriangles) {
  const Image art = Quarters();
  const struct {
    SDL_FRect dest;
    SDL_RendererFlip flip;
  } cases[] = {
      {{10, 12, 40, 40}, SDL_FLIP_NONE},
      {{10.3f, 12.7f, 53.1f, 21.4f}, SDL_FLIP_HORIZONTAL},
      {{-7.5f, 30.2f, 33.3f, 61.9f}, SDL_FLIP_VERTICAL},
      {{40.6f, -5.1f, 70, 12.2f}, static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL)},
  };
  for (const auto& c : cases) {
    Target copied(80, 80, Argb(20, 20, 20)), triangles(80, 80, Argb(20, 20, 20));
    const SDL_Color tint{200, 255, 100, 180};
    copied.Raster().DrawCopy(art.view, {0, 0, 40, 40}, c.dest, c.flip, tint);
    const float x0 = c.dest.x, y0 = c.dest.y, x1 = x0 + c.dest.w, y1 = y0 + c.dest.h;
    // A flip exchanges the texture coordinates of opposite edges and leaves the corners where they
    // are: flipped horizontally, the left edge reads u = 1 and the right edge u = 0.
    const float u0 = (c.flip & SDL_FLIP_HORIZONTAL) ? 1.0f : 0.0f, u1 = 1 - u0;
    const float v0 = (c.flip & SDL_FLIP_VERTICAL) ? 1.0f : 0.0f, v1 = 1 - v0;
    SoftwareRaster r = triangles.Raster();
    r.DrawTriangle(&art.view, V(x0, y0, u0, v0, tint), V(x1, y0, u1, v0, tint), V(x1, y1, u1, v1, tint));
    r.DrawTriangle(&art.view, V(x0, y0, u0, v0, tint), V(x1, y1, u1, v1, tint), V(x0, y1, u0, v1, tint));
    // The arrays include their margins. Once they are equal, the check of the copy's margin on the
    // next line speaks for the triangles too.
    EXPECT_EQ(copied.memory, triangles.memory) << "copy to " << c.dest.x << "," << c.dest.y << " flip " << c.flip;
    EXPECT_TRUE(copied.MarginUntouched());
  }
}

/// `image` sampled linearly.
Image Linear(Image image) {
  // The argument is taken by value so the caller's image keeps its nearest sampling. When that
  // image is a named one, the result still reads the caller's texels through the view, so the
  // caller's image has to stay alive.
  image.view.linear = true;
  return image;
}
// Alpha is compared along with the colours. The result is the largest single difference, not a
// sum, so a limit on it holds for each channel separately.
int MaxChannelDifference(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16, 24}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

// Runs the same stretch once as a copy and once as two triangles, and compares both with a ramp
// worked out independently in doubles.
TEST(SoftwareRasterTest, LinearSamplingBlendsTheTexelsRoundEachPixelCentreAsAGpuDoes) {
  // Two texels, black then white, stretched over 100 pixels: the centres of the texels fall on
  // pixels 25 and 75; between them the value ramps, outside it is clamped to the edge texel.
  Image ramp(2, 1, [](int x, int) { return x == 0 ? Argb(0, 0, 0) : Argb(255, 255, 255); });
  ramp.view.linear = true;
  for (bool copy : {true, false}) {
    Target t(100, 4);
    SoftwareRaster r = t.Raster();
    if (copy) {
      r.DrawCopy(ramp.view, {0, 0, 2, 1}, {0, 0, 100, 4}, SDL_FLIP_NONE, kOpaqueWhite);
    } else {
      r.DrawTriangle(&ramp.view, V(0, 0, 0, 0), V(100, 0, 1, 0), V(100, 4, 1, 1));
      r.DrawTriangle(&ramp.view, V(0, 0, 0, 0), V(100, 4, 1, 1), V(0, 4, 0, 1));
    }
    // In row 2 the shared diagonal passes x = 62.5, exactly the centre of pixel 62. In the
    // triangle run this one row therefore checks both triangles and the seam between them.
    for (int x = 0; x < 100; ++x) {
      // The sample point in texels, less half a texel, is the distance from the first texel's
      // centre and so the weight of the white one. Pixel 50 gives 50.5 / 100 * 2 - 0.5 = 0.51, a
      // value of 130; pixel 10 gives -0.29 and is clamped to 0.
      const double share = std::clamp((x + 0.5) / 100 * 2 - 0.5, 0.0, 1.0);
      const int want = static_cast<int>(share * 255);
      EXPECT_NEAR(Channel(t.At(x, 2), 0), want, 2) << (copy ? "copy" : "triangles") << " at pixel " << x;
    }
    EXPECT_EQ(t.At(10, 1), Argb(0, 0, 0)) << "clamped to the first texel, not blended with what lies past it";
    EXPECT_EQ(t.At(90, 1), Argb(255, 255, 255));
  }
}

// A destination on whole pixels at scale one puts every pixel centre on a texel centre: pixel 5
// has its centre at 5.5, which maps to 0.5 in the source, the middle of texel 0. The neighbours
// then weigh nothing and filtering must give exactly the nearest result, also when flipped.
TEST(SoftwareRasterTest, ALinearCopyAtOneTexelAPixelOnWholePixelsShowsEveryTexelAsItIs) {
  const Image noisy(16, 16, [](int x, int y) {
    // The multiplication wraps in unsigned arithmetic and gives neighbouring texels unlike
    // colours, so even a small weight on a neighbour would show. Alpha is then forced to 255 to
    // keep blending out of the comparison.
    const auto v = static_cast<std::uint32_t>((x * 7919 + y * 104729) * 2654435761u);
    return v | 0xFF000000u;
  });
  const Image linear = Linear(noisy);
  // The flip flags are bits, so 0 to 3 are none, horizontal, vertical and both.
  for (int flip = 0; flip < 4; ++flip) {
    Target nearest(40, 40), filtered(40, 40);
    nearest.Raster().DrawCopy(noisy.view, {0, 0, 16, 16}, {5, 7, 16, 16}, static_cast<SDL_RendererFlip>(flip),
                              kOpaqueWhite);
    filtered.Raster().DrawCopy(linear.view, {0, 0, 16, 16}, {5, 7, 16, 16}, static_cast<SDL_RendererFlip>(flip),
                               kOpaqueWhite);
    EXPECT_EQ(filtered.memory, nearest.memory) << "flip " << flip;
  }
}

// Two counts together prove equality: nothing written outside the rectangle, and as many pixels
// written inside as its area. A coverage reaching past the target fails the second, because only
// pixels of the target are counted.
TEST(SoftwareRasterTest, ACopysCoverageIsExactlyThePixelsItWrites) {
  // The graphics pass leaves uncleared what an opaque copy drawn first covers, so the coverage
  // must hold every pixel the copy writes and only those.
  const Image art(8, 8, [](int x, int y) { return Argb(x * 30, y * 30, 200); });
  const struct {
    const char* what;
    SDL_Rect source;
    SDL_FRect dest;
  } cases[] = {
      {"on pixel edges", {0, 0, 8, 8}, {4, 6, 20, 10}},
      {"fractional edges", {0, 0, 8, 8}, {3.3f, 5.7f, 20.2f, 8.1f}},
      {"edges through pixel centres", {0, 0, 8, 8}, {3.5f, 5.5f, 10, 10}},
      {"past the top-left corner", {0, 0, 8, 8}, {-3.5f, -2.25f, 10, 10}},
      {"past the bottom-right corner", {0, 0, 8, 8}, {27.5f, 27.5f, 10, 10}},
      {"thinner than a pixel centre to centre", {0, 0, 8, 8}, {10.6f, 10.6f, 0.3f, 0.3f}},
      {"part of the image", {2, 1, 3, 5}, {6, 6, 12, 9}},
      {"a source reaching past the image", {6, 6, 8, 8}, {1, 1, 9, 9}},
      {"an empty source", {0, 0, 0, 8}, {4, 4, 10, 10}},
      {"no width", {0, 0, 8, 8}, {4, 4, 0, 10}},
      {"not a number", {0, 0, 8, 8}, {std::numeric_limits<float>::quiet_NaN(), 4, 10, 10}},
      {"wholly off the target", {0, 0, 8, 8}, {40, 4, 10, 10}},
  };
  for (const auto& c : cases) {
    // The image is opaque and drawn in opaque white, so what is written has alpha 255 and cannot
    // be mistaken for the sentinel background.
    Target t(32, 32, kSentinel);
    t.Raster().DrawCopy(art.view, c.source, c.dest, SDL_FLIP_NONE, kOpaqueWhite);
    const SDL_Rect cover = SoftwareRaster::CopyCoverage(art.view, c.source, c.dest, 32, 32);
    int written = 0, outside = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool in = x >= cover.x && x < cover.x + cover.w && y >= cover.y && y < cover.y + cover.h;
        const bool wrote = t.At(x, y) != kSentinel;
        written += wrote && in;
        outside += wrote && !in;
      }
    EXPECT_EQ(outside, 0) << c.what << ": written outside the coverage";
    // A copy that draws nothing writes 0 pixels, so its coverage must then have zero width or
    // height.
    EXPECT_EQ(written, cover.w * cover.h) << c.what << ": not all of the coverage written";
  }
}

// The area may be smaller than the largest possible opaque rectangle, so most cases ask only for a
// least size. What it may not do is hold a single texel with alpha under 255.
TEST(SoftwareRasterTest, AnImagesOpaqueAreaHoldsOnlyOpaqueTexelsAndMostOfThem) {
  const struct {
    const char* what;
    int w, h;
    // A plain function pointer suffices because none of the painting lambdas captures anything.
    std::uint32_t (*paint)(int, int);
    int leastArea;  // texels the area holds at least
    SDL_Rect exactly;  // when the area is known (w > 0)
  } cases[] = {
      {"every texel opaque", 20, 12, [](int x, int y) { return Argb(x * 9, y * 9, 40); }, 240, {0, 0, 20, 12}},
      {"a soft last column and row, as a raster cut mid-pixel", 37, 29,
       [](int x, int y) { return Argb(x, y, 9, x == 36 || y == 28 ? 128 : 255); }, 36 * 28, {0, 0, 36, 28}},
      {"a soft first column and row", 37, 29, [](int x, int y) { return Argb(x, y, 9, x == 0 || y == 0 ? 1 : 255); },
       36 * 28, {1, 1, 36, 28}},
      {"rounded corners", 40, 40,
       [](int x, int y) {
         // dx and dy measure how far a texel lies outside the square from 10 to 29, and so are 0
         // between the corners. Texel (3, 3) gives 49 + 49 = 98 and is opaque, (2, 2) gives 128
         // and is clear. The square from 3 to 36 is thus wholly opaque, 34 texels a side, and the
         // 28 asked for leaves room for a coarser search.
         const int dx = std::max({0, 10 - x, x - 29}), dy = std::max({0, 10 - y, y - 29});
         return Argb(200, 100, 50, dx * dx + dy * dy > 100 ? 0 : 255);
       },
       28 * 28, {0, 0, 0, 0}},
      {"a clear hole in the middle", 32, 32,
       [](int x, int y) { return Argb(7, 7, 7, x >= 14 && x < 18 && y >= 14 && y < 18 ? 0 : 255); }, 14 * 32,
       {0, 0, 0, 0}},
      {"nothing opaque", 16, 16, [](int x, int y) { return Argb(x, y, 0, 254); }, 0, {0, 0, 0, 0}},
      {"smaller than a block, all opaque", 3, 5, [](int x, int y) { return Argb(x, y, 0); }, 15, {0, 0, 3, 5}},
  };
  for (const auto& c : cases) {
    const Image art(c.w, c.h, c.paint);
    const SDL_Rect area = SoftwareRaster::OpaqueArea(art.view);
    int clear = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) clear += art.texels[static_cast<std::size_t>(y * c.w + x)] >> 24 != 255;
    EXPECT_EQ(clear, 0) << c.what;
    EXPECT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.w <= c.w && area.y + area.h <= c.h) << c.what;
    EXPECT_GE(area.w * area.h, c.leastArea) << c.what;
    // With a least area of 0 the check above would accept an area of any size, so emptiness is
    // asked for separately. Alpha 254 must not count as opaque.
    if (c.leastArea == 0) {
      EXPECT_EQ(area.w * area.h, 0) << c.what;
    }
    if (c.exactly.w > 0) {
      EXPECT_EQ(area.x, c.exactly.x) << c.what;
      EXPECT_EQ(area.y, c.exactly.y) << c.what;
      EXPECT_EQ(area.w, c.exactly.w) << c.what;
      EXPECT_EQ(area.h, c.exactly.h) << c.what;
    }
  }
}

// Each round picks one draw, asks for its cover, then repeats the identical draw over black and
// over noise. A pixel in the cover that differs between the two results let the background
// through.
TEST(SoftwareRasterTest, ACoverHoldsOnlyPixelsTheDrawStoresWhateverWasBeneath) {
  // The graphics pass draws nothing beneath a cover, so every pixel of it must come out the
  // same over any background: random copies and axis-aligned quads of an image opaque but for
  // a soft ring (three texels wide on two sides), shown mirrored, scaled up and down, on
  // fractional pixels and past the target's edges, linear and nearest, drawn over two
  // different backgrounds.
  constexpr int kW = 96, kH = 80;
  auto soft = [](int x, int y) {
    // Leaves columns 3 to 26 and rows 1 to 17 opaque, 24 by 17 texels. The soft texels have alpha
    // 60 to 89, so even a small share of one in a filtered sample lets the background show.
    const bool ring = x < 3 || y < 1 || x > 26 || y > 17;
    return Argb(x * 8, y * 12, 90 + x, ring ? 60 + x : 255);
  };
  Image linear(30, 21, soft), nearest(30, 21, soft);
  linear.view.linear = true;
  const SDL_Rect opaque = SoftwareRaster::OpaqueArea(linear.view);
  ASSERT_EQ(opaque.x, 3);
  ASSERT_EQ(opaque.w, 24);
  // The fixed seed makes the generator repeat its sequence, so a failing round number can be found
  // again with the same standard library.
  std::mt19937 rng(4242);
  auto uniform = [&](double lo, double hi) { return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng)); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::vector<std::uint32_t> noise(static_cast<std::size_t>(kW * kH));
  for (std::uint32_t& p : noise) p = static_cast<std::uint32_t>(rng());
  long covered = 0, copies = 0, quads = 0;
  for (int round = 0; round < 1500; ++round) {
    const RasterImage& image = pick(2) ? linear.view : nearest.view;
    // Alpha is kept at 255, because any lower value would mix the background into every pixel and
    // leave no pixel for a cover to hold. The other channels may be anything, even 0, as they do
    // not affect what shows through.
    const SDL_Color colour{static_cast<Uint8>(pick(256)), static_cast<Uint8>(pick(256)), static_cast<Uint8>(pick(256)),
                           255};
    const SDL_FRect dest{uniform(-30, kW), uniform(-30, kH), uniform(2, 120), uniform(2, 100)};
    const bool copy = pick(2) == 0;
    SDL_Rect cover;
    SDL_Rect source{0, 0, 30, 21};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Vertex q[4];
    if (copy) {
      // Such a source can reach past the image: x up to 11 plus a width up to 25 ends at 36, while
      // the image is 30 wide. Cover and copy must agree on what happens to that part.
      if (pick(2)) source = {pick(12), pick(8), 6 + pick(20), 4 + pick(14)};
      flip = static_cast<SDL_RendererFlip>(pick(4));
      cover = SoftwareRaster::CopyCover(image, opaque, source, dest, flip, kW, kH);
      const SDL_Rect all = SoftwareRaster::CopyCoverage(image, source, dest, kW, kH);
      // An empty cover is allowed at any time, since it only promises nothing. One that is not
      // empty must lie within the pixels the copy writes.
      EXPECT_TRUE(cover.w <= 0 || (cover.x >= all.x && cover.y >= all.y && cover.x + cover.w <= all.x + all.w &&
                                   cover.y + cover.h <= all.y + all.h))
          << "round " << round << ": a cover past what the copy writes";
      ++copies;
    } else {
      // The texture coordinates of a piece of the image, either way round; the corners in any
      // order round the edge.
      float u0 = uniform(0, 0.6), u1 = u0 + uniform(0.05, 0.4), v0 = uniform(0, 0.6), v1 = v0 + uniform(0.05, 0.4);
      if (pick(2)) std::swap(u0, u1);
      if (pick(2)) std::swap(v0, v1);
      const float x0 = dest.x, y0 = dest.y, x1 = dest.x + dest.w, y1 = dest.y + dest.h;
      const SDL_Vertex corners[4] = {{{x0, y0}, colour, {u0, v0}}, {{x1, y0}, colour, {u1, v0}},
                                     {{x1, y1}, colour, {u1, v1}}, {{x0, y1}, colour, {u0, v1}}};
      // Stepping by 3 modulo 4 is stepping back by one: from corner 1 the order is 1, 0, 3, 2. The
      // corners thus stay in order round the edge, which the split into triangles q0 q1 q2 and q0
      // q2 q3 needs in order to fill the rectangle.
      const int first = pick(4), way = pick(2) ? 1 : 3;
      for (int i = 0; i < 4; ++i) q[i] = corners[(first + i * way) % 4];
      cover = SoftwareRaster::QuadCover(&image, opaque, q[0], q[1], q[2], q[3], kW, kH);
      ++quads;
    }
    // Every random choice has been made before this point, so the two calls draw exactly the same
    // thing and only the background differs.
    auto draw = [&](std::vector<std::uint32_t>& pixels) {
      SoftwareRaster r(pixels.data(), kW, kH, kW, 0, kH);
      if (copy) {
        r.DrawCopy(image, source, dest, flip, colour);
      } else {
        r.DrawTriangle(&image, q[0], q[1], q[2]);
        r.DrawTriangle(&image, q[0], q[2], q[3]);
      }
    };
    // Both backgrounds are made afresh in each round; pixels left by earlier rounds would
    // otherwise bring them closer together and could hide a difference.
    std::vector<std::uint32_t> black(static_cast<std::size_t>(kW * kH), Argb(0, 0, 0)), other = noise;
    draw(black);
    draw(other);
    int differ = 0;
    for (int y = std::max(0, cover.y); y < std::min(kH, cover.y + cover.h); ++y)
      for (int x = std::max(0, cover.x); x < std::min(kW, cover.x + cover.w); ++x)
        differ += black[static_cast<std::size_t>(y * kW + x)] != other[static_cast<std::size_t>(y * kW + x)];
    // The assertion ends the test at the first bad round instead of reporting every later one.
    ASSERT_EQ(differ, 0) << "round " << round << (copy ? " (a copy)" : " (a quad)")
                         << ": pixels of the cover show what was beneath";
    if (cover.w > 0 && cover.h > 0) covered += cover.w * cover.h;
  }
  // Empty covers would pass all the checks above, so the total area has to show that real covers
  // were tested. The two counts after it do the same for both kinds of draw.
  EXPECT_GT(covered, 200000) << "the covers were large enough often enough to mean something";
  EXPECT_GT(copies, 500);
  EXPECT_GT(quads, 500);
}

// Puts the same texel, colour and background through four ways of drawing: 0 is a copy, 1 textured
// triangles of one colour, 2 a textured triangle with a colour gradient, 3 plain triangles. All of
// them are held to one formula.
TEST(SoftwareRasterTest, ModulationAndBlendingFollowTheFormula) {
  // dst = texel·colour·a + dst·(1 − a) with a = texelA·colourA, and dstA = a + dstA·(1 − a).
  const struct {
    std::uint32_t texel;
    SDL_Color color;
    std::uint32_t dst;
  } cases[] = {
      {Argb(255, 255, 255), {255, 255, 255, 255}, Argb(0, 0, 255)},
      {Argb(255, 255, 255), {255, 128, 0, 255}, Argb(0, 0, 255)},
      {Argb(255, 255, 255), {255, 0, 0, 128}, Argb(0, 0, 255)},
      {Argb(200, 160, 80), {51, 102, 153, 77}, Argb(51, 51, 51)},
      {Argb(200, 100, 50, 128), {255, 255, 255, 255}, Argb(10, 200, 30)},
      {Argb(90, 180, 250, 200), {100, 200, 50, 160}, Argb(250, 5, 128, 100)},
      {Argb(90, 180, 250, 0), {255, 255, 255, 255}, Argb(1, 2, 3)},
      {Argb(90, 180, 250, 255), {255, 255, 255, 0}, Argb(1, 2, 3)},
  };
  // Works in doubles and rounds once at the end, independently of the raster's own arithmetic.
  // Without a texture the texel counts as opaque white.
  auto expected = [](std::uint32_t texel, SDL_Color m, std::uint32_t dst, bool textured) {
    const double ta = textured ? Channel(texel, 24) / 255.0 : 1.0;
    const double a = ta * m.a / 255.0;
    const double colour[3] = {m.r / 255.0, m.g / 255.0, m.b / 255.0};
    std::uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      const double src = (textured ? Channel(texel, shift) : 255) * colour[k];
      out |= static_cast<std::uint32_t>(std::lround(src * a + Channel(dst, shift) * (1 - a))) << shift;
    }
    return out | static_cast<std::uint32_t>(std::lround(255 * a + Channel(dst, 24) * (1 - a))) << 24;
  };
  // One step per channel is allowed for rounding in between. Each channel is compared alone, so an
  // error in one cannot be offset by another.
  auto near = [](std::uint32_t got, std::uint32_t want) {
    for (int shift : {0, 8, 16, 24})
      if (std::abs(Channel(got, shift) - Channel(want, shift)) > 1) return false;
    return true;
  };
  for (const auto& c : cases) {
    // With a single texel, every texture coordinate samples the same colour, so the result depends
    // on modulation and blending alone.
    const Image one(1, 1, [&](int, int) { return c.texel; });
    // 13 pixels wide: groups of four and a remainder take the same colour.
    for (int path = 0; path < 4; ++path) {
      Target t(13, 3, c.dst);
      SoftwareRaster r = t.Raster();
      const bool textured = path != 3;
      if (path == 0) r.DrawCopy(one.view, {0, 0, 1, 1}, {0, 0, 13, 3}, SDL_FLIP_NONE, c.color);
      if (path == 1 || path == 3) {  // uniform colour, textured or plain
        const RasterImage* image = path == 1 ? &one.view : nullptr;
        r.DrawTriangle(image, V(0, 0, 0, 0, c.color), V(13, 0, 1, 0, c.color), V(13, 3, 1, 1, c.color));
        r.DrawTriangle(image, V(0, 0, 0, 0, c.color), V(13, 3, 1, 1, c.color), V(0, 3, 0, 1, c.color));
      }
      if (path == 2) {
        // One corner a step of red away: the per-pixel colour walk, checked on the top row,
        // between the two corners of the given colour.
        SDL_Vertex d = V(13, 3, 1, 1, c.color);
        // Flipping the lowest bit changes red by exactly one and cannot wrap at 0 or 255. At pixel
        // (10, 0) the third corner weighs 0.5 / 3, a sixth, so the expected colour moves by less
        // than the allowed step.
        d.color.r = static_cast<Uint8>(c.color.r ^ 1);
        r.DrawTriangle(&one.view, V(0, 0, 0, 0, c.color), V(13, 0, 1, 0, c.color), d);
        const std::uint32_t want = expected(c.texel, c.color, c.dst, true);
        EXPECT_TRUE(near(t.At(10, 0), want))
            << "gradient path, texel " << std::hex << c.texel << " got " << t.At(10, 0) << " want " << want;
        // Only one triangle was drawn, leaving the pixels below the diagonal as background, so the
        // check of the whole target further down does not apply.
        continue;
      }
      const std::uint32_t want = expected(c.texel, c.color, c.dst, textured);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
          EXPECT_TRUE(near(t.At(x, y), want))
              << "path " << path << ", texel " << std::hex << c.texel << " colour " << int(c.color.r) << ","
              << int(c.color.g) << "," << int(c.color.b) << "," << int(c.color.a) << " over " << c.dst << ": got "
              << t.At(x, y) << " want " << want << std::dec << " at " << x << "," << y;
    }
  }
}

// Both triangles must give the same ramp: in row 2 the diagonal lies near x = 63, so columns 0, 25
// and 50 come from the second triangle and 75 and 100 from the first. Column 50 is exactly half
// way, 127.5.
TEST(SoftwareRasterTest, CornerColoursAreInterpolatedAcrossTheTriangle) {
  Target t(101, 4);
  SoftwareRaster r = t.Raster();
  const SDL_Color black{0, 0, 0, 255}, red{255, 0, 0, 255};
  r.DrawTriangle(nullptr, V(0, 0, 0, 0, black), V(101, 0, 0, 0, red), V(101, 4, 0, 0, red));
  r.DrawTriangle(nullptr, V(0, 0, 0, 0, black), V(101, 4, 0, 0, red), V(0, 4, 0, 0, black));
  for (int x : {0, 25, 50, 75, 100}) EXPECT_NEAR(Channel(t.At(x, 2), 16), (x + 0.5) / 101 * 255, 1.5) << "column " << x;
}

/// A frame's worth of every kind of primitive, some reaching past the target's edges.
void DrawScene(SoftwareRaster& r, const Image& art) {
  r.Clear({30, 40, 50, 255});
  for (int i = 0; i < 40; ++i) {
    // The centres are spread from -20 to 119 across and -15 to 114 down, so on the targets used
    // some shapes are cut at each edge and some lie wholly outside.
    const float cx = static_cast<float>((i * 37) % 140) - 20, cy = static_cast<float>((i * 53) % 130) - 15;
    const float half = 6 + static_cast<float>(i % 7) * 3, rad = static_cast<float>(i) * 0.7f;
    const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
    // With `i` up to 39 no channel wraps, and alpha goes from 120 to 237. Each draw therefore
    // mixes with what is beneath, so a pixel skipped, doubled or blended in another order changes
    // the result.
    const SDL_Color tint{static_cast<Uint8>(255 - i * 3), 255, static_cast<Uint8>(100 + i * 3),
                         static_cast<Uint8>(120 + i * 3)};
    // The corners run round the quad from the image's top left, turned about (cx, cy). The radius
    // is already multiplied into `cs` and `sn`.
    const SDL_Vertex q[4] = {V(cx - cs + sn, cy - sn - cs, 0, 0, tint), V(cx + cs + sn, cy + sn - cs, 1, 0, tint),
                             V(cx + cs - sn, cy + sn + cs, 1, 1, tint), V(cx - cs - sn, cy - sn + cs, 0, 1, tint)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    r.DrawTriangles(i % 3 == 0 ? nullptr : &art.view, q, 4, idx, 6);
    // Uses the centre with its coordinates exchanged, which puts the copy away from the quad just
    // drawn and over other shapes.
    r.DrawCopy(art.view, {0, 0, 40, 40}, {cy - 10, cx - 5, half * 1.7f, half}, static_cast<SDL_RendererFlip>(i % 4),
               tint);
  }
  const SDL_Color fade0{255, 0, 0, 255}, fade1{0, 0, 255, 60};
  // One large triangle crosses all the bands with both colour and alpha changing per pixel.
  // Interpolation that started from the band's top row rather than from the triangle would give a
  // different result in each band.
  r.DrawTriangle(nullptr, V(-30, 50.5f, 0, 0, fade0), V(150, 20.25f, 0, 0, fade1), V(60, 140, 0, 0, fade1));
}

TEST(SoftwareRasterTest, AFrameDrawnInBandsIsPixelIdenticalToOneDrawnInOnePiece) {
  const Image art = Quarters();
  Target whole(100, 90);
  SoftwareRaster one = whole.Raster();
  DrawScene(one, art);
  EXPECT_TRUE(whole.MarginUntouched()) << "primitives past the edges are clipped to the target";
  // Three bands with boundaries at odd rows, drawn in an order unlike the rows'.
  Target banded(100, 90, kSentinel);
  const int cuts[] = {0, 29, 61, 90};
  // Each band draws the full scene, its own clear included. The order of the bands cannot matter
  // as long as none writes outside its own rows.
  for (int band : {2, 0, 1}) {
    SoftwareRaster r = banded.Raster(cuts[band], cuts[band + 1]);
    DrawScene(r, art);
  }
  EXPECT_EQ(banded.memory, whole.memory);
}

// Filtered copies and triangles reach their weights by different arithmetic, so a difference of
// two per channel is allowed between them. Bands get no such allowance: the same call must give
// the same bits wherever the clip rows lie.
TEST(SoftwareRasterTest, ALinearCopyMatchesItsTwoTrianglesAndBandsStayPixelIdentical) {
  const Image art = Linear(Quarters());
  const SDL_FRect dests[] = {{10.3f, 12.7f, 53.1f, 21.4f}, {-7.5f, 30.2f, 33.3f, 61.9f}, {4, 4, 80, 80}};
  for (const SDL_FRect& d : dests) {
    Target copied(90, 90, Argb(20, 20, 20)), triangles(90, 90, Argb(20, 20, 20));
    copied.Raster().DrawCopy(art.view, {0, 0, 40, 40}, d, SDL_FLIP_NONE, kOpaqueWhite);
    SoftwareRaster r = triangles.Raster();
    const float x0 = d.x, y0 = d.y, x1 = x0 + d.w, y1 = y0 + d.h;
    r.DrawTriangle(&art.view, V(x0, y0, 0, 0), V(x1, y0, 1, 0), V(x1, y1, 1, 1));
    r.DrawTriangle(&art.view, V(x0, y0, 0, 0), V(x1, y1, 1, 1), V(x0, y1, 0, 1));
    int worst = 0;
    // Runs over the margins too, where any write would differ from the sentinel by far more than
    // the limit.
    for (std::size_t i = 0; i < copied.memory.size(); ++i)
      worst = std::max(worst, MaxChannelDifference(copied.memory[i], triangles.memory[i]));
    EXPECT_LE(worst, 2) << "the copy's weights come from the same sample points, rounded alike";
  }
  Target whole(100, 90);
  SoftwareRaster one = whole.Raster();
  DrawScene(one, art);
  Target banded(100, 90, kSentinel);
  const int cuts[] = {0, 29, 61, 90};
  for (int band : {1, 2, 0}) {
    SoftwareRaster r = banded.Raster(cuts[band], cuts[band + 1]);
    DrawScene(r, art);
  }
  EXPECT_EQ(banded.memory, whole.memory);
}

// DrawScene clears first, so a band must fill its own 15 rows completely and leave the other 45 as
// they were. The clear is opaque and blending over it keeps alpha at 255, so no drawn pixel can
// equal the sentinel.
TEST(SoftwareRasterTest, ABandTouchesOnlyItsOwnRows) {
  const Image art = Quarters();
  Target t(60, 60, kSentinel);
  SoftwareRaster r = t.Raster(20, 35);
  EXPECT_EQ(r.clipTop(), 20);
  EXPECT_EQ(r.clipBottom(), 35);
  DrawScene(r, art);
  for (int y = 0; y < 60; ++y) {
    const bool mine = y >= 20 && y < 35;
    int written = 0;
    for (int x = 0; x < 60; ++x) written += t.At(x, y) != kSentinel;
    EXPECT_EQ(written, mine ? 60 : 0) << "row " << y;
  }
  EXPECT_TRUE(t.MarginUntouched());
}

// Corner coordinates of this size fit in 32 bits but their products do not, and the quad is far
// too large to walk pixel by pixel, so the visible part has to be found by clipping first.
TEST(SoftwareRasterTest, TrianglesFarOffTheTargetAreClippedAndStillDrawTheirVisiblePart) {
  const Image art = Quarters();
  // A quad a hundred million pixels across whose image centre (the corner of the four quarters)
  // sits at pixel (20, 20): the target shows the four quarters meeting there.
  const float big = 1e8f;
  Target t(40, 40);
  SoftwareRaster r = t.Raster();
  const SDL_Vertex q[4] = {V(20 - big, 20 - big, 0, 0), V(20 + big, 20 - big, 1, 0), V(20 + big, 20 + big, 1, 1),
                           V(20 - big, 20 + big, 0, 1)};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  r.DrawTriangles(&art.view, q, 4, idx, 6);
  // Floats near 1e8 are 8 apart, so the corners are rounded and the point where the quarters meet
  // can move by a few pixels. The four samples keep well away from it for that reason.
  EXPECT_EQ(t.At(10, 10), Argb(255, 0, 0));
  EXPECT_EQ(t.At(30, 10), Argb(0, 255, 0));
  EXPECT_EQ(t.At(10, 30), Argb(0, 0, 255));
  EXPECT_EQ(t.At(30, 30), Argb(255, 255, 255));
  EXPECT_TRUE(t.MarginUntouched());
}

// Covers three kinds of input that must leave the target alone: triangles without area or with
// coordinates that are not finite, index triples out of range, and copies with an empty or
// unusable rectangle.
TEST(SoftwareRasterTest, DegenerateAndBrokenTrianglesDrawNothing) {
  const Image art = Quarters();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    SDL_Vertex a, b, c;
  } cases[] = {
      {"three corners on one line", V(2, 2), V(10, 10), V(20, 20)},
      {"a horizontal line", V(1, 5.5f), V(15, 5.5f), V(30, 5.5f)},
      {"two corners the same", V(3, 3), V(3, 3), V(25, 9)},
      {"all corners the same", V(8.5f, 8.5f), V(8.5f, 8.5f), V(8.5f, 8.5f)},
      {"a corner not a number", V(nan, 3), V(30, 3), V(30, 30)},
      {"a corner at infinity", V(2, 2), V(inf, 2), V(30, 30)},
  };
  for (const auto& c : cases) {
    Target t(32, 32);
    SoftwareRaster r = t.Raster();
    // Each case is drawn with and without an image, because a zero area would also upset the
    // texture coordinates, which the plain draw does not use.
    r.DrawTriangle(&art.view, c.a, c.b, c.c);
    r.DrawTriangle(nullptr, c.a, c.b, c.c);
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) drawn += t.At(x, y) != Argb(0, 0, 0);
    EXPECT_EQ(drawn, 0) << c.what;
  }
  // Index triples naming vertices that do not exist are left out; the good one is drawn.
  Target t(32, 32);
  SoftwareRaster r = t.Raster();
  const SDL_Vertex v[3] = {V(0, 0), V(32, 0), V(0, 32)};
  // With three vertices, 7 is too large and -1 too small. The valid triple comes last, so the test
  // also shows that a bad triple is skipped without ending the list.
  const int idx[9] = {0, 1, 7, -1, 1, 2, 0, 1, 2};
  r.DrawTriangles(nullptr, v, 3, idx, 9);
  EXPECT_EQ(t.At(5, 5), Argb(255, 255, 255));
  EXPECT_EQ(t.At(30, 30), Argb(0, 0, 0));
  // Copies of nothing, or of an empty part, draw nothing.
  r.DrawCopy(art.view, {0, 0, 0, 10}, {20, 20, 10, 10}, SDL_FLIP_NONE, kOpaqueWhite);
  r.DrawCopy(art.view, {50, 50, 10, 10}, {20, 20, 10, 10}, SDL_FLIP_NONE, kOpaqueWhite);
  r.DrawCopy(art.view, {0, 0, 40, 40}, {20, 20, 0, 10}, SDL_FLIP_NONE, kOpaqueWhite);
  // The source is good and only the destination's y is not a number, so this reaches the check of
  // the destination itself.
  r.DrawCopy(art.view, {0, 0, 40, 40}, {20, nan, 10, 10}, SDL_FLIP_NONE, kOpaqueWhite);
  EXPECT_EQ(t.At(25, 25), Argb(0, 0, 0));
}

// Whole frames through the graphics pass: the window's bands and the raster behind them.

class SoftwareRasterFrameTest : public RenderTest {
 protected:
  /// Turned, tinted, half-transparent sprites, lines of colour and copies over each other.
  void BuildScene() {
    // Opaque and not black, so the translucent sprites blend with a colour that has something in
    // every channel.
    camera->SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
    SpriteSettings s;
    s.pixelsPerUnit = 40;
    art = MakeSprite(
        40, 40,
        [](int x, int y) {
          // Alpha rises from 40 at the top-left texel and reaches 255 where x + y is 54 or more,
          // so one sprite holds both translucent and opaque texels.
          return Rgba{x * 6, y * 6, 255 - x * 3, std::min(255, 40 + (x + y) * 4)};
        },
        s);
    for (int i = 0; i < 24; ++i) {
      SpriteRenderer& r =
          AddSprite("s" + std::to_string(i), art,
                    {-0.9f + static_cast<float>(i % 4) * 0.6f, -1.7f + static_cast<float>(i / 4) * 0.7f, 0});
      // Every third sprite stays upright while the others get angles that are multiples of 29
      // degrees, so the frame holds axis-aligned and turned sprites together.
      r.transform().SetLocalRotation(i % 3 == 0 ? 0.0f : static_cast<float>(i * 29));
      r.transform().SetLocalScale({0.8f + static_cast<float>(i % 5) * 0.2f, 1, 1});
      r.SetColor({1, 1 - static_cast<float>(i) / 30, 1, 0.5f + static_cast<float>(i % 2) * 0.5f});
      r.SetFlipX(i % 5 == 2);
      // The order differs from the order of creation, so overlapping translucent sprites come out
      // right only if the same sorting is applied in every frame compared.
      r.SetSortingOrder(i % 3);
    }
  }
  // Opens a fresh window with the given number of threads, draws the scene once and returns its
  // pixels. The checks are EXPECT and not ASSERT because ASSERT returns without a value and cannot
  // be used in a function that has one to return.
  SurfacePtr FrameIn(int threads) {
    // The old window is closed before the next is opened, so the two do not exist side by side.
    window.reset();
    WindowSettings settings;
    settings.headless = true;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.renderThreads = threads;
    window = Window::Open(settings);
    EXPECT_EQ(window->graphics().bands(), threads);
    EXPECT_TRUE(window->graphics().rasterising());
    RunFrames(1);
    return window->ReadPixels();
  }
  std::shared_ptr<Sprite> art;
};

TEST_F(SoftwareRasterFrameTest, AFrameInThreeBandsOnThreadsIsPixelIdenticalToOnePiece) {
  BuildScene();
  // The first window is closed when the second frame is made, yet its pixels are compared
  // afterwards, so the surface returned by ReadPixels must not depend on its window.
  SurfacePtr one = FrameIn(1), three = FrameIn(3);
  ASSERT_TRUE(one && three);
  int differing = 0;
  // A tolerance of 0 asks for equal pixels: splitting the frame over threads may change how fast
  // it is drawn but not what it shows.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differing += !PixelAt(*one, x, y).Near(PixelAt(*three, x, y), 0);
  EXPECT_EQ(differing, 0);
  // Two frames showing only the background would also be identical. Counting distinct colours on
  // every fourth pixel of every fourth row rules that out.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4)
      colours.insert(static_cast<const std::uint32_t*>(one->pixels)[y * one->pitch / 4 + x]);
  EXPECT_GT(colours.size(), 500u) << "the scene's sprites are drawn, not one flat colour";
}

TEST_F(SoftwareRasterFrameTest, SdlsSoftwareRendererDrawsTheSameSceneAlmostAlike) {
  // The baseline benchmarks measure against: the same frame through SDL differs only where SDL
  // samples a neighbouring texel (it maps coordinates onto texel centres) or filters a copy.
  BuildScene();
  // The raster's frame has to be read before the switch, because the same window then draws the
  // scene again through SDL.
  SurfacePtr ours = FrameIn(1);
  window->graphics().UseSdlRenderer();
  EXPECT_FALSE(window->graphics().rasterising());
  RunFrames(1);
  SurfacePtr sdl = window->ReadPixels();
  ASSERT_TRUE(ours && sdl);
  int far = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) far += !PixelAt(*ours, x, y).Near(PixelAt(*sdl, x, y), 48);
  // Up to 2 percent of the pixels may differ by more than 48. Sprite edges and strong texel steps
  // fall there, whereas a sprite out of place would change far more.
  EXPECT_LT(far, kWidth * kHeight / 50) << "pixels far from SDL's";
}

TEST_F(SoftwareRasterFrameTest, ATargetThatIsNotArgbFallsBackToSdlWithAWarning) {
  SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24));
  ASSERT_TRUE(rgb);
  // Asking for two bands on a 24-bit surface must fail as a whole: the call returns false, the
  // raster stays off and the band count reads 1, not the 2 asked for.
  EXPECT_FALSE(window->graphics().UseBands(*rgb, 2));
  EXPECT_FALSE(window->graphics().rasterising());
  EXPECT_EQ(window->graphics().bands(), 1);
  EXPECT_TRUE(log.Contains("not 32-bit ARGB", LogLevel::Warning));
  // Back on the window's own surface the raster draws again.
  EXPECT_TRUE(window->graphics().UseBands(*window->surface(), 2));
  AddSprite("red", MakeSprite(10, 10, Solid(kRed)), {0, 0, 0});
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kRed));
}

}  // namespace
}  // namespace skewers::testing
