// The headless rasteriser's linear sampling against a plain reference: every pixel of random
// triangles and copies of random images is worked out here one at a time, straight from the
// rules the raster documents (its header and docs/engine.md "Rendering"), and the raster must
// give the same 32-bit value for every pixel. The raster samples four pixels at a time, reads
// texels without clamping away from an image's edges and ends spans without a branch on their
// length; none of that may change a single pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/SoftwareRaster.h"

namespace skewers::testing {
namespace {

using i64 = std::int64_t;

// ---------------------------------------------------------------------------------------------
// The reference: one pixel at a time, no shortcuts.

constexpr double kTexelOne = 4294967296.0;  // texture coordinates in 32.32 fixed point
constexpr i64 kHalfTexel = i64{1} << 31;

/// `v` in 32.32 fixed point within ±limit, 0 for a value that is not a number.
i64 Fixed(double v, double limit) { return std::isnan(v) ? 0 : std::llround(std::clamp(v * kTexelOne, -limit, limit)); }
i64 StartFixed(double v) { return Fixed(v, 4503599627370496.0); }  // 2^52
i64 StepFixed(double v) { return Fixed(v, 1099511627776.0); }      // 2^40

int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

/// x/255 rounded to the nearest whole number (255 is odd, so there are no ties).
int Div255(int x) { return (2 * x + 255) / 510; }

/// One axis of a linear sample at the 32.32 coordinate `t` of the pixel centre: the texel the
/// sample starts at and the weight (0..256) of the next one. The point is moved back by half a
/// texel and clamped to the centres of the first and last texels; on the last one the texel
/// before it is taken with a weight of 256.
void Axis(i64 t, int texels, i64& at, int& weight) {
  const i64 s = std::clamp<i64>(t - kHalfTexel, 0, static_cast<i64>(texels - 1) << 32);
  at = s >> 32;
  weight = static_cast<int>((s >> 24) & 255);
  if (at == texels - 1) {
    at = texels - 2;
    weight = 256;
  }
}

/// a·(256 − w) + b·w over 256, rounded down, on each channel.
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, int w) {
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16, 24})
    out |= static_cast<std::uint32_t>((Channel(a, shift) * (256 - w) + Channel(b, shift) * w) >> 8) << shift;
  return out;
}

struct Picture {
  int width, height, stride;
  std::vector<std::uint32_t> texels;
  std::uint32_t At(i64 x, i64 y) const { return texels[static_cast<std::size_t>(y * stride + x)]; }
};

/// The linear sample of `p` at the 32.32 texel coordinates (u, v): down the columns, then across.
/// An image one texel wide or high is sampled along its other axis only.
std::uint32_t SampleLinear(const Picture& p, i64 u, i64 v) {
  i64 x = 0, y = 0;
  int fx = 0, fy = 0;
  if (p.width >= 2) Axis(u, p.width, x, fx);
  if (p.height >= 2) Axis(v, p.height, y, fy);
  const i64 x1 = p.width >= 2 ? x + 1 : x, y1 = p.height >= 2 ? y + 1 : y;
  return Lerp(Lerp(p.At(x, y), p.At(x, y1), fy), Lerp(p.At(x1, y), p.At(x1, y1), fy), fx);
}

/// `texel` times the colour `m`, then blended over `dst`: colour src·a + dst·(1 − a), alpha
/// a + dstA·(1 − a), each rounded to nearest.
std::uint32_t Shade(std::uint32_t texel, std::uint32_t m, std::uint32_t dst) {
  std::uint32_t src = 0;
  for (int shift : {0, 8, 16, 24})
    src |= static_cast<std::uint32_t>(Div255(Channel(texel, shift) * Channel(m, shift))) << shift;
  const int a = Channel(src, 24);
  std::uint32_t out = static_cast<std::uint32_t>(Div255(255 * a + Channel(dst, 24) * (255 - a))) << 24;
  for (int shift : {0, 8, 16})
    out |= static_cast<std::uint32_t>(Div255(Channel(src, shift) * a + Channel(dst, shift) * (255 - a))) << shift;
  return out;
}

std::uint32_t Pack(SDL_Color c) {
  return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
}

/// A triangle in one colour over rows [top, bottom) of a width-wide target: corners snapped to
/// 1/256 pixel, a pixel drawn when its centre is inside or on a top or left edge, texture
/// coordinates linear in screen space from the snapped corners, each covered row's run started
/// at its first covered pixel of the target and stepped a pixel at a time.
void ReferenceTriangle(std::vector<std::uint32_t>& target, int width, int top, int bottom, const Picture* p,
                       SDL_Vertex a, SDL_Vertex b, SDL_Vertex c) {
  const SDL_Vertex* v[3] = {&a, &b, &c};
  i64 X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = std::llround(static_cast<double>(v[i]->position.x) * 256);
    Y[i] = std::llround(static_cast<double>(v[i]->position.y) * 256);
  }
  const i64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  if (area < 0) {  // the corners the other way round, so that inside is where every edge is positive
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    std::swap(v[1], v[2]);
  }
  auto inside = [&](i64 px, i64 py) {  // the centre (px, py) in 1/256 pixel
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      const i64 dx = X[j] - X[i], dy = Y[j] - Y[i];
      const i64 e = dx * (py - Y[i]) - dy * (px - X[i]);
      const bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
      if (e < 0 || (e == 0 && !topOrLeft)) return false;
    }
    return true;
  };
  // The texture coordinate planes: f = c + gx·x + gy·y through the three snapped corners.
  const double x0 = static_cast<double>(X[0]) / 256, y0 = static_cast<double>(Y[0]) / 256;
  const double x1 = static_cast<double>(X[1]) / 256 - x0, y1 = static_cast<double>(Y[1]) / 256 - y0;
  const double x2 = static_cast<double>(X[2]) / 256 - x0, y2 = static_cast<double>(Y[2]) / 256 - y0;
  const double det = x1 * y2 - x2 * y1;
  struct Plane {
    double c, gx, gy;
  };
  auto plane = [&](double f0, double f1, double f2) {
    Plane q;
    q.gx = ((f1 - f0) * y2 - (f2 - f0) * y1) / det;
    q.gy = ((f2 - f0) * x1 - (f1 - f0) * x2) / det;
    q.c = f0 - q.gx * x0 - q.gy * y0;
    return q;
  };
  const auto w = static_cast<float>(p ? p->width : 1), h = static_cast<float>(p ? p->height : 1);
  const Plane pu = plane(v[0]->tex_coord.x * w, v[1]->tex_coord.x * w, v[2]->tex_coord.x * w);
  const Plane pv = plane(v[0]->tex_coord.y * h, v[1]->tex_coord.y * h, v[2]->tex_coord.y * h);
  const std::uint32_t m = Pack(v[0]->color);
  for (int py = top; py < bottom; ++py) {
    int first = -1;
    for (int px = 0; px < width; ++px) {
      if (!inside(i64{px} * 256 + 128, i64{py} * 256 + 128)) continue;
      if (first < 0) first = px;
      const double cx = first + 0.5, cy = py + 0.5;
      const i64 u = StartFixed(pu.c + pu.gx * cx + pu.gy * cy) + (px - first) * StepFixed(pu.gx);
      const i64 t = StartFixed(pv.c + pv.gx * cx + pv.gy * cy) + (px - first) * StepFixed(pv.gx);
      std::uint32_t& dst = target[static_cast<std::size_t>(py * width + px)];
      dst = Shade(p ? SampleLinear(*p, u, t) : 0xFFFFFFFFu, m, dst);  // plain colour: white, modulated
    }
  }
}

/// A copy of the whole image into `dest`, mirrored by `flip`: the pixels whose centres are
/// inside (left and top edges in), each sampled where its centre lands on the image.
void ReferenceCopy(std::vector<std::uint32_t>& target, int width, int top, int bottom, const Picture& p,
                   SDL_FRect dest, SDL_RendererFlip flip, SDL_Color color) {
  const i64 X0 = std::llround(static_cast<double>(dest.x) * 256);
  const i64 X1 = std::llround((static_cast<double>(dest.x) + dest.w) * 256);
  const i64 Y0 = std::llround(static_cast<double>(dest.y) * 256);
  const i64 Y1 = std::llround((static_cast<double>(dest.y) + dest.h) * 256);
  auto point = [](int pixel, i64 start, i64 end, int texels, bool mirrored) {
    const double s = static_cast<double>(start) / 256, length = static_cast<double>(end - start) / 256;
    double t = (pixel + 0.5 - s) / length * texels;
    if (mirrored) t = texels - t;
    return StartFixed(t);
  };
  for (int py = top; py < bottom; ++py) {
    const i64 cy = i64{py} * 256 + 128;
    if (cy < Y0 || cy >= Y1) continue;
    for (int px = 0; px < width; ++px) {
      const i64 cx = i64{px} * 256 + 128;
      if (cx < X0 || cx >= X1) continue;
      const i64 u = point(px, X0, X1, p.width, (flip & SDL_FLIP_HORIZONTAL) != 0);
      const i64 v = point(py, Y0, Y1, p.height, (flip & SDL_FLIP_VERTICAL) != 0);
      std::uint32_t& dst = target[static_cast<std::size_t>(py * width + px)];
      dst = Shade(SampleLinear(p, u, v), Pack(color), dst);
    }
  }
}

/// Whether the pixel centre (px, py), in 1/256 pixel, is inside the triangle of snapped corners
/// X, Y (any winding): every edge function positive, or zero on a top or left edge.
bool CentreInside(const i64 (&X)[3], const i64 (&Y)[3], i64 px, i64 py) {
  const i64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  const int order[3] = {0, area > 0 ? 1 : 2, area > 0 ? 2 : 1};
  for (int k = 0; k < 3; ++k) {
    const int i = order[k], j = order[(k + 1) % 3];
    const i64 dx = X[j] - X[i], dy = Y[j] - Y[i];
    const i64 e = dx * (py - Y[i]) - dy * (px - X[i]);
    const bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
    if (e < 0 || (e == 0 && !topOrLeft)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Random cases.

struct Random {
  explicit Random(unsigned seed) : engine(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
  float Real(double lo, double hi) { return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(engine)); }
  bool OneIn(int n) { return Int(1, n) == 1; }
  std::uint32_t Bits() { return static_cast<std::uint32_t>(engine()); }
  std::mt19937 engine;
};

/// An image of random size whose alpha is all opaque, all random, or in blocks of opaque, clear
/// and in-between, so that groups of four opaque and of four clear samples occur.
Picture RandomPicture(Random& r) {
  Picture p;
  p.width = r.OneIn(8) ? 1 : r.Int(2, 48);
  p.height = r.OneIn(8) ? 1 : r.Int(2, 48);
  p.stride = p.width + r.Int(0, 3);
  p.texels.resize(static_cast<std::size_t>(p.stride * p.height));
  const int alphas = r.Int(0, 2), block = r.Int(1, 8);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.stride; ++x) {
      std::uint32_t t = r.Bits();
      if (alphas == 0) t |= 0xFF000000u;
      if (alphas == 2) {
        const int kind = ((x / block) * 7 + (y / block) * 3) % 3;
        t = kind == 0 ? t | 0xFF000000u : kind == 1 ? t & 0x00FFFFFFu : t;
      }
      p.texels[static_cast<std::size_t>(y * p.stride + x)] = t;
    }
  return p;
}

/// A colour: opaque white (no modulation) half the time, else random.
SDL_Color RandomColor(Random& r) {
  if (r.OneIn(2)) return {255, 255, 255, 255};
  return {static_cast<Uint8>(r.Bits()), static_cast<Uint8>(r.Bits()), static_cast<Uint8>(r.Bits()),
          static_cast<Uint8>(r.OneIn(3) ? 255 : r.Bits())};
}

/// A triangle in one colour: mostly around the target and past its edges, sometimes tiny (a
/// row of one to three pixels) or long and thin; texture coordinates inside the image or
/// reaching past it (clamped), the image shrunk or stretched; sometimes half of the image at
/// one texel a pixel on whole pixels, whose samples fall on texel centres up to the last.
void RandomTriangle(Random& r, int width, int height, const Picture& p, SDL_Vertex (&v)[3]) {
  const SDL_Color color = RandomColor(r);
  if (r.OneIn(8)) {
    const auto x = static_cast<float>(r.Int(-3, width)), y = static_cast<float>(r.Int(-3, height));
    const auto w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    v[0] = {{x, y}, color, {0, 0}};
    v[1] = {{x + w, y}, color, {1, 0}};
    v[2] = {{x + w, y + h}, color, {1, 1}};
    return;
  }
  const float reach = r.OneIn(3) ? 1.6f : 1.0f;
  const float size = r.OneIn(5) ? 3.0f : static_cast<float>(std::max(width, height)) * 1.2f;
  const float cx = r.Real(-10, width + 10), cy = r.Real(-10, height + 10);
  for (SDL_Vertex& corner : v) {
    corner.position = {cx + r.Real(-size, size), cy + r.Real(-size, size)};
    corner.tex_coord = {r.Real(1 - reach, reach), r.Real(1 - reach, reach)};
    corner.color = color;
  }
  if (r.OneIn(6)) v[2].position = {v[1].position.x + r.Real(-1, 1), v[1].position.y + r.Real(-40, 40)};
}

std::string Describe(const SDL_Vertex (&v)[3]) {
  std::ostringstream out;
  for (const SDL_Vertex& c : v)
    out << " (" << c.position.x << ", " << c.position.y << " uv " << c.tex_coord.x << ", " << c.tex_coord.y << ")";
  out << " colour " << int(v[0].color.r) << "," << int(v[0].color.g) << "," << int(v[0].color.b) << ","
      << int(v[0].color.a);
  return out.str();
}

/// The first pixel where the raster and the reference differ, or "" when none does.
std::string FirstDifference(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                            int width) {
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      std::ostringstream out;
      out << "pixel " << i % static_cast<std::size_t>(width) << "," << i / static_cast<std::size_t>(width) << ": "
          << std::hex << got[i] << " instead of " << want[i];
      return out.str();
    }
  return "";
}

/// A random target of random pixels, twice: what the raster draws on and what the reference
/// does. With `inBand`, a quarter of them are drawn in a band of rows, as a frame drawn in bands
/// draws them.
struct RandomTarget {
  RandomTarget(Random& r, bool inBand) : width(r.Int(1, 90)), height(r.Int(1, 40)) {
    if (inBand && r.OneIn(4)) top = r.Int(0, height - 1);
    bottom = top == 0 ? height : r.Int(top + 1, height);
    want.resize(static_cast<std::size_t>(width * height));
    for (std::uint32_t& px : want) px = r.Bits();
    got = want;
  }
  SoftwareRaster Raster() { return SoftwareRaster(got.data(), width, height, width, top, bottom); }

  int width, height, top = 0, bottom = 0;
  std::vector<std::uint32_t> want, got;
};

TEST(SoftwareRasterReferenceTest, LinearTrianglesMatchThePlainFormulaPixelForPixel) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    Random r(seed);
    const Picture p = RandomPicture(r);
    const RasterImage image{p.texels.data(), p.width, p.height, p.stride, true};
    RandomTarget target(r, true);
    SoftwareRaster raster = target.Raster();
    const int width = target.width, height = target.height, top = target.top, bottom = target.bottom;
    std::vector<std::uint32_t>& want = target.want;
    std::vector<std::uint32_t>& got = target.got;
    for (int t = 0; t < 4; ++t) {
      SDL_Vertex v[3];
      RandomTriangle(r, width, height, p, v);
      raster.DrawTriangle(&image, v[0], v[1], v[2]);
      ReferenceTriangle(want, width, top, bottom, &p, v[0], v[1], v[2]);
      const std::string difference = FirstDifference(got, want, width);
      ASSERT_EQ(difference, "") << "seed " << seed << ", triangle " << t << Describe(v) << ", image " << p.width << "x"
                                << p.height << ", target " << width << "x" << height << " rows " << top << ".."
                                << bottom;
    }
  }
}

TEST(SoftwareRasterReferenceTest, LinearCopiesMatchThePlainFormulaPixelForPixel) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Random r(seed);
    const Picture p = RandomPicture(r);
    const RasterImage image{p.texels.data(), p.width, p.height, p.stride, true};
    RandomTarget target(r, false);
    SoftwareRaster raster = target.Raster();
    const int width = target.width, height = target.height;
    std::vector<std::uint32_t>& want = target.want;
    std::vector<std::uint32_t>& got = target.got;
    for (int c = 0; c < 3; ++c) {
      // Shrunk, stretched, at one texel a pixel on whole pixels (each texel as it is), mirrored.
      const bool whole = r.OneIn(4);
      const SDL_FRect dest = whole ? SDL_FRect{static_cast<float>(r.Int(-5, width)), static_cast<float>(r.Int(-5, height)),
                                               static_cast<float>(p.width), static_cast<float>(p.height)}
                                   : SDL_FRect{r.Real(-20, width), r.Real(-20, height), r.Real(0.5, 120), r.Real(0.5, 60)};
      const auto flip = static_cast<SDL_RendererFlip>(r.Int(0, 3));
      const SDL_Color color = RandomColor(r);
      raster.DrawCopy(image, {0, 0, p.width, p.height}, dest, flip, color);
      ReferenceCopy(want, width, 0, height, p, dest, flip, color);
      const std::string difference = FirstDifference(got, want, width);
      ASSERT_EQ(difference, "") << "seed " << seed << ", copy " << c << " to " << dest.x << "," << dest.y << " "
                                << dest.w << "x" << dest.h << " flip " << flip << ", image " << p.width << "x"
                                << p.height;
    }
  }
}


TEST(SoftwareRasterReferenceTest, PlainTranslucentTrianglesMatchThePlainFormulaPixelForPixel) {
  // One colour blended over what is there, worked out once for the whole span: the same value
  // as the formula for every pixel, at every alpha, whatever the span's length and start.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    Random r(seed);
    const Picture none{};
    RandomTarget target(r, true);
    SoftwareRaster raster = target.Raster();
    const int width = target.width, height = target.height, top = target.top, bottom = target.bottom;
    std::vector<std::uint32_t>& want = target.want;
    std::vector<std::uint32_t>& got = target.got;
    for (int t = 0; t < 4; ++t) {
      SDL_Vertex v[3];
      RandomTriangle(r, width, height, none, v);
      const auto alpha = static_cast<Uint8>(t == 0 ? 1 : t == 1 ? 254 : r.Int(0, 255));
      for (SDL_Vertex& corner : v) corner.color.a = alpha;
      raster.DrawTriangle(nullptr, v[0], v[1], v[2]);
      ReferenceTriangle(want, width, top, bottom, nullptr, v[0], v[1], v[2]);
      const std::string difference = FirstDifference(got, want, width);
      ASSERT_EQ(difference, "") << "seed " << seed << ", triangle " << t << Describe(v) << ", target " << width
                                << "x" << height << " rows " << top << ".." << bottom;
    }
  }
}

TEST(SoftwareRasterReferenceTest, LinearCopiesOfPartsInAClipMatchThePlainFormulaPixelForPixel) {
  // A part of an image (its neighbours clamped to the part's edge, as a whole image of that
  // part), scaled up as a zoom scales a backdrop or down as an order shows a food, at
  // sub-pixel positions, drawn with the raster clipped to a rectangle: inside the clip every
  // pixel is the formula's, outside it none is touched. Opaque images are marked so, as the
  // game marks them, whose copies store their samples without blending.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Random r(seed);
    Picture p = RandomPicture(r);
    const bool opaque = std::all_of(p.texels.begin(), p.texels.end(), [](std::uint32_t t) { return t >> 24 == 255; });
    const RasterImage image{p.texels.data(), p.width, p.height, p.stride, true, opaque};
    const int sx = r.Int(0, p.width - 1), sy = r.Int(0, p.height - 1);
    const SDL_Rect source{sx, sy, r.Int(1, p.width - sx), r.Int(1, p.height - sy)};
    Picture part{source.w, source.h, source.w, {}};
    for (int y = 0; y < source.h; ++y)
      for (int x = 0; x < source.w; ++x) part.texels.push_back(p.At(source.x + x, source.y + y));
    const int width = r.Int(1, 120), height = r.Int(1, 50);
    const double scale = r.OneIn(2) ? r.Real(1, 3) : r.Real(0.3, 1);
    const SDL_FRect dest{r.Real(-30, width), r.Real(-30, height), static_cast<float>(source.w * scale * r.Real(0.9, 1.1)),
                         static_cast<float>(source.h * scale * r.Real(0.9, 1.1))};
    const SDL_Rect clip = r.OneIn(4) ? SDL_Rect{0, 0, width, height}
                                     : SDL_Rect{r.Int(0, width - 1), r.Int(0, height - 1), r.Int(1, width), r.Int(1, height)};
    const auto flip = static_cast<SDL_RendererFlip>(r.Int(0, 3));
    const SDL_Color color = r.OneIn(3) ? RandomColor(r) : SDL_Color{255, 255, 255, 255};
    std::vector<std::uint32_t> before(static_cast<std::size_t>(width * height));
    for (std::uint32_t& px : before) px = r.Bits();
    std::vector<std::uint32_t> got = before, whole = before;
    SoftwareRaster raster(got.data(), width, height, width, 0, height);
    raster.SetClip(clip);
    raster.DrawCopy(image, source, dest, flip, color);
    ReferenceCopy(whole, width, 0, height, part, dest, flip, color);
    std::vector<std::uint32_t> want = before;
    for (int y = clip.y; y < std::min(height, clip.y + clip.h); ++y)
      for (int x = clip.x; x < std::min(width, clip.x + clip.w); ++x)
        want[static_cast<std::size_t>(y * width + x)] = whole[static_cast<std::size_t>(y * width + x)];
    const std::string difference = FirstDifference(got, want, width);
    ASSERT_EQ(difference, "") << "seed " << seed << ", texels " << source.x << "," << source.y << " " << source.w << "x"
                              << source.h << " of " << p.width << "x" << p.height << (opaque ? " opaque" : "")
                              << " to " << dest.x << "," << dest.y << " " << dest.w << "x" << dest.h << " flip "
                              << flip << ", clip " << clip.x << "," << clip.y << " " << clip.w << "x" << clip.h;
  }
}

TEST(SoftwareRasterReferenceTest, TallTrianglesCoverExactlyTheCentresInsideInAnyBand) {
  // Each row's bounds are stepped from the first row the raster draws, so tall triangles with
  // steep and nearly flat edges, drawn whole and from bands that start at random rows, must
  // still cover exactly the pixels whose centres the edge functions put inside.
  const int width = 64, height = 3000;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    Random r(seed);
    SDL_Vertex v[3];
    for (SDL_Vertex& corner : v) {
      corner.position = {r.Real(-40, width + 40), r.Real(-40, height + 40)};
      corner.color = {255, 255, 255, 255};
      corner.tex_coord = {0, 0};
    }
    if (r.OneIn(3)) v[2].position.y = v[1].position.y + r.Real(-2, 2);  // a nearly flat edge
    if (r.OneIn(3)) v[2].position.x = v[0].position.x + r.Real(-0.01, 0.01);  // a nearly upright one
    i64 X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
      X[i] = std::llround(static_cast<double>(v[i].position.x) * 256);
      Y[i] = std::llround(static_cast<double>(v[i].position.y) * 256);
    }
    const int top = r.OneIn(2) ? 0 : r.Int(0, height - 1);
    const int bottom = r.OneIn(2) ? height : r.Int(top + 1, height);
    std::vector<std::uint32_t> got(static_cast<std::size_t>(width * height), 0);
    SoftwareRaster raster(got.data(), width, height, width, top, bottom);
    raster.DrawTriangle(nullptr, v[0], v[1], v[2]);
    for (int py = 0; py < height; ++py)
      for (int px = 0; px < width; ++px) {
        const bool want = py >= top && py < bottom && CentreInside(X, Y, i64{px} * 256 + 128, i64{py} * 256 + 128);
        ASSERT_EQ(got[static_cast<std::size_t>(py * width + px)] != 0, want)
            << "seed " << seed << ", pixel " << px << "," << py << ", rows " << top << ".." << bottom << Describe(v);
      }
  }
}

}  // namespace
}  // namespace skewers::testing
