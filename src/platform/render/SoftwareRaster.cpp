// A triangle is drawn row by row. Its corners are snapped to 1/256 pixel, and each edge i→j is
// the exact integer function E(P) = dx·(Py − Yi) − dy·(Px − Xi), positive inside once the corners
// run the right way round. On a row, E is linear in x, so each edge that is not horizontal bounds
// the row's covered pixels from one side, and that bound is a (floor or ceiling) quotient, stepped
// from row to row in whole numbers (quotient and remainder) from one division at the first row:
// exactly the quotient a division of its own would give. The span is then walked with fixed-point
// texture coordinates and colours stepped per pixel, from a start computed from the triangle and
// the row alone. So no value depends on the row a walk started at, which is what makes a band's
// pixels independent of where the band starts.
#include "platform/render/SoftwareRaster.h"

#include <SDL_assert.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skewers {
namespace {

using i64 = std::int64_t;

/// Corners are snapped to 1/kSub of a pixel.
constexpr i64 kSub = 256;
constexpr i64 kHalf = kSub / 2;
/// Corners within this many pixels of the origin keep every edge-function term below 2^58
/// (2^28 sub-pixels; differences 2^29; their products with a row inside the target 2^51).
constexpr double kGuardPixels = 1 << 20;
/// A triangle reaching past the guard band is clipped to the target grown by this many pixels.
constexpr double kClipMargin = 16;
/// Texture coordinates step along a span in 32.32 fixed point (texels), so that a span of
/// thousands of pixels ends within a millionth of a texel of where it should; colours step in
/// 16.16 (0..255).
constexpr int kTexelBits = 32;
constexpr double kTexelOne = 4294967296.0;  // 2^32
constexpr double kColorOne = 65536;
/// Half a texel in the 32.32 fixed point of texture coordinates: linear sampling weighs the
/// texels whose centres surround the sample point, so it works from the point moved back by it.
constexpr i64 kHalfTexel = i64{1} << (kTexelBits - 1);
/// Bits of a linear sample's weights, as GPUs filter 8-bit textures.
constexpr int kWeightBits = 8;
/// Fixed-point values at a span's start are kept within 2^52 and steps within 2^40 (256 texels
/// a pixel, far past any sampling that means something), so that a span of up to 2^19 pixels
/// cannot overflow.
constexpr double kStartLimit = 4503599627370496.0;  // 2^52
constexpr double kStepLimit = 1099511627776.0;      // 2^40

i64 FloorDiv(i64 a, i64 b) {
  const i64 q = a / b, r = a % b;
  return (r != 0 && ((r < 0) != (b < 0))) ? q - 1 : q;
}
i64 CeilDiv(i64 a, i64 b) { return -FloorDiv(-a, b); }

/// std::llround (halves away from zero) for |x| <= 2^52, inline: a span's start takes two,
/// and the library's is a call. Exact: truncating is exact there, and so is the fraction left
/// over, x less the whole part.
inline i64 Round(double x) {
  const auto whole = static_cast<i64>(x);
  const double rest = x - static_cast<double>(whole);
  return whole + (rest >= 0.5) - (rest <= -0.5);
}

/// `v` in fixed point with `one` for 1, within ±limit (at most 2^52); 0 for a value that is
/// not a number (a texture coordinate given as NaN).
i64 Fixed(double v, double one, double limit) { return std::isnan(v) ? 0 : Round(std::clamp(v * one, -limit, limit)); }
i64 ToFixed(double v, double one) { return Fixed(v, one, kStartLimit); }
i64 ToStep(double v, double one) { return Fixed(v, one, kStepLimit); }
/// A coordinate in 1/kSub pixels, rounded half away from zero as std::llround does (Round is
/// exact here: at most 2^28). Every caller has made sure it is a number.
i64 Snap(double pixels) { return Round(std::clamp(pixels, -kGuardPixels, kGuardPixels) * kSub); }

/// a·b/255 rounded to nearest, for 8-bit a and b.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

std::uint32_t Pack(SDL_Color c) {
  return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
}

/// Texel `t` multiplied channel by channel by the colour `m` (both 0xAARRGGBB).
inline std::uint32_t Modulate(std::uint32_t t, std::uint32_t m) {
  return Mul255(t >> 24, m >> 24) << 24 | Mul255((t >> 16) & 255, (m >> 16) & 255) << 16 |
         Mul255((t >> 8) & 255, (m >> 8) & 255) << 8 | Mul255(t & 255, m & 255);
}

/// `src` blended over `dst` as SDL_BLENDMODE_BLEND does: colour src·a + dst·(1 − a), alpha
/// a + dstA·(1 − a). Two channels at a time, each in a 16-bit lane: with the source alpha lane
/// set to 255 the one formula gives both the colour and the alpha rule.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src) {
  const std::uint32_t a = src >> 24;
  if (a == 255) return src;
  if (a == 0) return dst;
  const std::uint32_t s = src | 0xFF000000u, ia = 255 - a;
  std::uint32_t rb = (s & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia + 0x00800080u;
  std::uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((dst >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

#if defined(__SSE2__)
/// Four pixels of Blend at once, in 16-bit lanes, with the same rounding, so a pixel's colour
/// does not depend on whether it was drawn in a group of four.
inline __m128i Blend4(__m128i dst, __m128i src) {
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
  const __m128i s = _mm_or_si128(src, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
  auto half = [&](__m128i s16, __m128i a16, __m128i d16) {
    // Alpha (lane 3 of each pixel) spread over its pixel's four lanes.
    a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a16, 0xFF), 0xFF);
    __m128i x =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16))), round);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
  const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
  return _mm_packus_epi16(lo, hi);
}

/// Four pixels of Modulate at once, `m16` the colour in 16-bit lanes (B, G, R, A, twice).
inline __m128i Modulate4(__m128i t, __m128i m16) {
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
  auto half = [&](__m128i t16) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(t16, m16), round);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(t, zero)), half(_mm_unpackhi_epi8(t, zero)));
}
#endif

/// a·(256 − f) + b·f over 256 on each 8-bit channel, f from 0 to 256, two channels to a 32-bit
/// word in 16-bit lanes (255·256 fits a lane), rounded down.
inline std::uint32_t LerpChannels(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

/// Where one linear sample reads: the texels p[0] and p[1] and the two a row below them,
/// weighed fx of the right ones and fy of the lower ones (0 to 256 of 256). All four are always
/// on the image; a sample on the image's last column or row reads the one before it with a
/// weight of 256 for the last.
struct LinearTap {
  const std::uint32_t* p;
  std::uint32_t fx, fy;
};

/// The sample of a tap whose image has `stride` texels a row: down the columns first, then
/// across, each rounded down.
inline std::uint32_t TapSample(const LinearTap& t, std::ptrdiff_t stride) {
  const std::uint32_t* q = t.p + stride;
  return LerpChannels(LerpChannels(t.p[0], q[0], t.fy), LerpChannels(t.p[1], q[1], t.fy), t.fx);
}

#if defined(__SSE2__)
/// LerpChannels in 16-bit lanes, one channel a lane: (a·(256 − f) + b·f) >> 8 for f from 0 to
/// 256, given f64 = 64·f in every lane it weighs. That is a + ⌊(b − a)·f / 256⌋ (a·256 is a
/// whole multiple of 256), and _mm_mulhi_epi16 gives ⌊x·y / 65536⌋ exactly: with x = 4·(b − a)
/// (within ±1020) and y = 64·f (at most 16384) both fit a signed lane and x·y / 65536 is
/// (b − a)·f / 256. One multiply where the sum a·(256 − f) + b·f takes two.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f64) {
  return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 2), f64));
}

/// Four linear samples at once, as TapSample computes them (the same rounding, so a pixel's
/// colour does not depend on whether it was sampled in a group of four). Sample k reads the
/// texels p[k][0] and p[k][1] and the two `stride` texels below them, each pair one 64-bit
/// load, weighed by `w`: the four fx in its 16-bit lanes 0-3, the four fy in lanes 4-7 (0 to
/// 256). The columns of each sample first, its two texels side by side in one register, then
/// across two samples in one register.
inline __m128i Sample4(const std::uint32_t* const (&p)[4], std::ptrdiff_t stride, __m128i w) {
  const __m128i zero = _mm_setzero_si128();
  // Each weight, times 64 for Lerp16, doubled into a 32-bit lane; one shuffle then spreads it
  // over the lanes it weighs.
  w = _mm_slli_epi16(w, 6);
  const __m128i wx = _mm_unpacklo_epi16(w, w), wy = _mm_unpackhi_epi16(w, w);
  auto column = [&](const std::uint32_t* q, __m128i fy) {  // [left column, right column]
    const __m128i up = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), zero);
    const __m128i down = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + stride)), zero);
    return Lerp16(up, down, fy);
  };
  const __m128i c0 = column(p[0], _mm_shuffle_epi32(wy, 0x00)), c1 = column(p[1], _mm_shuffle_epi32(wy, 0x55));
  const __m128i c2 = column(p[2], _mm_shuffle_epi32(wy, 0xAA)), c3 = column(p[3], _mm_shuffle_epi32(wy, 0xFF));
  const __m128i s01 = Lerp16(_mm_unpacklo_epi64(c0, c1), _mm_unpackhi_epi64(c0, c1), _mm_shuffle_epi32(wx, 0x50));
  const __m128i s23 = Lerp16(_mm_unpacklo_epi64(c2, c3), _mm_unpackhi_epi64(c2, c3), _mm_shuffle_epi32(wx, 0xFA));
  return _mm_packus_epi16(s01, s23);
}

/// Four sampled pixels `s` (0xAARRGGBB each) modulated by the colour `m16` (in 16-bit lanes; not
/// when `white`) and blended over out[0..4). A group whose four alphas are 255 is stored as it
/// is and one whose four are 0 leaves the target as it was: Blend would give the same.
inline void Put4(std::uint32_t* out, __m128i s, bool white, __m128i m16) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  if (!white) s = Modulate4(s, m16);
  const __m128i a = _mm_and_si128(s, alpha);
  auto* o = reinterpret_cast<__m128i*>(out);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) {
    _mm_storeu_si128(o, s);
  } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) != 0xFFFF) {
    _mm_storeu_si128(o, Blend4(_mm_loadu_si128(o), s));
  }
}

/// Put4 for the first n (1 to 3) of the four pixels.
inline void PutPart(std::uint32_t* out, int n, __m128i s, bool white, __m128i m16) {
  alignas(16) std::uint32_t part[4] = {};
  for (int k = 0; k < n; ++k) part[k] = out[k];
  Put4(part, s, white, m16);
  for (int k = 0; k < n; ++k) out[k] = part[k];
}

/// The colour `m` in 16-bit lanes (B, G, R, A, twice), as Modulate4 takes it.
inline __m128i Color16(std::uint32_t m) {
  return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(m)), _mm_setzero_si128());
}
#endif

/// Blends `n` source pixels over dst[0..n), the i-th source pixel being the i-th call of
/// `fetch()`, modulated by `m` unless `m` is opaque white. Groups of four opaque pixels are
/// stored as they are and groups of four clear ones are skipped.
template <class Fetch>
inline void BlendSpan(std::uint32_t* dst, int n, std::uint32_t m, Fetch&& fetch) {
  const bool white = m == 0xFFFFFFFFu;
  int i = 0;
#if defined(__SSE2__)
  const __m128i m16 = Color16(m);
  for (; i + 4 <= n; i += 4) {
    const std::uint32_t p0 = fetch(), p1 = fetch(), p2 = fetch(), p3 = fetch();
    Put4(dst + i,
         _mm_set_epi32(static_cast<int>(p3), static_cast<int>(p2), static_cast<int>(p1), static_cast<int>(p0)), white,
         m16);
  }
#endif
  for (; i < n; ++i) dst[i] = Blend(dst[i], white ? fetch() : Modulate(fetch(), m));
}

/// Blends the one colour `src` over dst[0..n), as BlendSpan does, with what the colour adds
/// to every pixel (src·a and the rounding) worked out once: a translucent rectangle over the
/// whole screen.
inline void BlendSolidSpan(std::uint32_t* dst, int n, std::uint32_t src) {
  const std::uint32_t a = src >> 24;
  if (a == 255) {
    std::fill(dst, dst + n, src);
    return;
  }
  if (a == 0) return;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src | 0xFF000000u)), zero);
  const __m128i add = _mm_add_epi16(_mm_mullo_epi16(s16, _mm_set1_epi16(static_cast<short>(a))), _mm_set1_epi16(128));
  const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
  auto half = [&](__m128i d16) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(d16, ia), add);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    auto* o = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d = _mm_loadu_si128(o);
    _mm_storeu_si128(o, _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero)), half(_mm_unpackhi_epi8(d, zero))));
  }
#endif
  for (; i < n; ++i) dst[i] = Blend(dst[i], src);
}

/// An attribute that varies linearly over a triangle: value = c + gx·x + gy·y (pixels).
struct Plane {
  double c = 0, gx = 0, gy = 0;
  double At(double x, double y) const { return c + gx * x + gy * y; }
};

/// One edge of a snapped triangle; see the file comment.
struct Edge {
  i64 dx, dy, base, divisor;
};

/// ⌊a / b⌋ for b > 0 along a row walk where a grows by the same `step` each row, without a
/// division per row: a is kept as q·b + r with 0 ≤ r < b, the step likewise as qs·b + rs, so
/// the next row's is q + qs and r + rs less one b (and one more q) when r + rs reaches b. Whole
/// numbers all the way, so each row's q is exactly the division's, wherever the walk started.
struct SteppedQuotient {
  i64 q, r, qs, rs, b;
  SteppedQuotient(i64 a, i64 step, i64 divisor)
      : q(FloorDiv(a, divisor)), r(a - q * divisor), qs(FloorDiv(step, divisor)), rs(step - qs * divisor), b(divisor) {}
  void Next() {
    q += qs;
    r += rs;
    const bool carry = r >= b;
    q += carry;
    r -= carry ? b : 0;
  }
};

/// Walks the rows of a snapped triangle within [rowBegin, rowEnd) × [colBegin, colEnd) and calls
/// shade(row, firstPixel, endPixel, rowIndex, skipped) for every non-empty span, cut to the
/// columns [clipLeft, clipRight): `skipped` is how many of the span's pixels the cut left out
/// at its start, so that values stepped along the span start from the span's own first pixel
/// and are stepped over those, and a cut span gives exactly the pixels of the whole one.
template <class Shade>
void Walk(const Edge (&edges)[3], int rowBegin, int rowEnd, int colBegin, int colEnd, int clipLeft, int clipRight,
          std::uint32_t* pixels, int stride, Shade&& shade) {
  // An edge's bound on a row is ⌈m / d⌉ (right edges, d > 0) or ⌊m / d⌋ + 1 (left edges, d < 0)
  // for m = dx·centreY + base, which grows by dx·kSub a row: both are ⌊−m / |d|⌋ (the first
  // negated), stepped exactly from the first row by SteppedQuotient. A horizontal edge keeps m.
  const i64 firstY = i64{rowBegin} * kSub + kHalf;
  struct Bound {
    SteppedQuotient quotient;
    i64 m, dm;
    int kind;  // 1: right (bounds the end), -1: left (bounds the start), 0: horizontal
  };
  auto bound = [&](const Edge& e) {
    const i64 m = e.dx * firstY + e.base, dm = e.dx * kSub;
    const int kind = e.dy > 0 ? 1 : e.dy < 0 ? -1 : 0;
    return Bound{SteppedQuotient(-m, -dm, kind == 0 ? 1 : (e.divisor < 0 ? -e.divisor : e.divisor)), m, dm, kind};
  };
  Bound bounds[3] = {bound(edges[0]), bound(edges[1]), bound(edges[2])};
  for (int py = rowBegin; py < rowEnd; ++py) {
    i64 xs = colBegin, xe = colEnd;
    bool empty = false;
    for (Bound& b : bounds) {
      if (b.kind > 0) {
        xe = std::min(xe, -b.quotient.q);
      } else if (b.kind < 0) {
        xs = std::max(xs, b.quotient.q + 1);
      } else {
        empty = empty || b.m <= 0;
      }
      b.quotient.Next();
      b.m += b.dm;
    }
    if (empty || xs >= xe) continue;
    const i64 cs = std::max<i64>(xs, clipLeft), ce = std::min<i64>(xe, clipRight);
    if (cs >= ce) continue;
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(py) * stride;
    shade(row, static_cast<int>(cs), static_cast<int>(ce), py, static_cast<int>(cs - xs));
  }
}

/// A texel of `image` at fixed-point texel coordinates (u, v), clamped to the image.
inline std::uint32_t Texel(const RasterImage& image, i64 u, i64 v) {
  const i64 x = std::clamp<i64>(u >> kTexelBits, 0, image.width - 1);
  const i64 y = std::clamp<i64>(v >> kTexelBits, 0, image.height - 1);
  return image.pixels[y * image.stride + x];
}

/// The column (or row) a linear sample starts at, and the weight of the next one, for the
/// fixed-point texel coordinate `t` (the pixel centre's) on an axis of `texels` (at least 2):
/// clamped to the edge as a texture clamps, the last texel read as the one before weighed 256.
inline void LinearAxis(i64 t, int texels, i64& at, std::uint32_t& weight) {
  const i64 last = static_cast<i64>(texels - 1) << kTexelBits;
  const i64 s = std::clamp<i64>(t - kHalfTexel, 0, last);
  // On the last texel's centre (the only point of it that is not past it, where the weight
  // is 0): the texel before it, weighed 256. Without a branch, as points near an edge come
  // and go along a span.
  const bool onLast = s == last;
  at = (s >> kTexelBits) - onLast;
  weight = static_cast<std::uint32_t>((s >> (kTexelBits - kWeightBits)) & 255) + (std::uint32_t{onLast} << kWeightBits);
}

/// The linear sample's tap at fixed-point texel coordinates (u, v) of an image at least two
/// texels each way.
inline LinearTap LinearTapAt(const RasterImage& im, i64 u, i64 v) {
  LinearTap t;
  i64 x, y;
  LinearAxis(u, im.width, x, t.fx);
  LinearAxis(v, im.height, y, t.fy);
  t.p = im.pixels + y * im.stride + x;
  return t;
}

/// One row of texels already weighed down the columns, for the samples of a copy's row or of a
/// level span of a triangle, which all weigh the same two rows: out[i] is
/// r0[i] and r1[i] (the texel below) weighed fy of the lower (0 to 256), each channel rounded
/// down as TapSample rounds it, for i in [0, count), so a texel that several samples read is
/// weighed once for all of them.
inline void WeighColumns(std::uint32_t* out, int count, const std::uint32_t* r0, const std::uint32_t* r1,
                         std::uint32_t fy) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), f64 = _mm_set1_epi16(static_cast<short>(fy << 6));
  for (; i + 4 <= count; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
    const __m128i lo = Lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), f64);
    const __m128i hi = Lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), f64);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < count; ++i) out[i] = LerpChannels(r0[i], r1[i], fy);
}

/// Blends the `n` linear samples of a span over dst[0..n): the pixel centres' texel
/// coordinates (32.32) start at (u, v) and step (du, dv) a pixel, on an image at least two
/// texels each way. The same pixels as LinearTapAt gives one at a time — the hot loop of a
/// turned sprite. Coordinates are linear along the span, so a group of four whose first and
/// last points need no clamping (moved back by half a texel, each within [0, last texel)) has
/// none that does: its texels are read straight from the points, whose top 32 bits are the
/// texel.
inline void BlendLinearTriangleSpan(std::uint32_t* dst, int n, std::uint32_t m, const RasterImage& im, i64 u, i64 v,
                                    i64 du, i64 dv, std::vector<std::uint32_t>& weighed) {
  const std::ptrdiff_t stride = im.stride;
  auto next = [&] {
    const LinearTap t = LinearTapAt(im, u, v);
    u += du;
    v += dv;
    return t;
  };
#if defined(__SSE2__)
  const bool white = m == 0xFFFFFFFFu;
  const __m128i m16 = Color16(m);
  // Below zero wraps to far above, so one unsigned comparison tests both ends.
  const auto lastU = static_cast<std::uint64_t>(im.width - 1) << kTexelBits;
  const auto lastV = static_cast<std::uint64_t>(im.height - 1) << kTexelBits;
  auto straight = [&](i64 su, i64 sv) {
    return static_cast<std::uint64_t>(su) < lastU && static_cast<std::uint64_t>(sv) < lastV;
  };
  // The weights of a straight group come from the points' fractions stepped four at a time in
  // 32-bit lanes alongside: a weight is the top 8 bits of its point's fraction (bits 0-31), and
  // the low 32 bits of a sum are the sum of the low 32 bits, carries out of them dropped.
  auto fraction = [](i64 s) { return static_cast<int>(static_cast<std::uint32_t>(s)); };
  const i64 su0 = u - kHalfTexel, sv0 = v - kHalfTexel;
  const __m128i stepU = _mm_set1_epi32(fraction(4 * du)), stepV = _mm_set1_epi32(fraction(4 * dv));
  const __m128i fu0 = _mm_setr_epi32(fraction(su0), fraction(su0 + du), fraction(su0 + 2 * du), fraction(su0 + 3 * du));
  const __m128i fv0 = _mm_setr_epi32(fraction(sv0), fraction(sv0 + dv), fraction(sv0 + 2 * dv), fraction(sv0 + 3 * dv));
  __m128i fu = fu0, fv = fv0;
  // Four points from (u, v) on, with the weights of `fu` and `fv`, when none needs clamping.
  auto Sample4Straight = [&](__m128i wu, __m128i wv) {
    i64 su = u - kHalfTexel, sv = v - kHalfTexel;
    std::uint32_t const* p[4];
    for (const std::uint32_t*& q : p) {
      q = im.pixels + (sv >> kTexelBits) * stride + (su >> kTexelBits);
      su += du;
      sv += dv;
    }
    u += 4 * du;
    v += 4 * dv;
    return Sample4(p, stride, _mm_packs_epi32(_mm_srli_epi32(wu, 32 - kWeightBits), _mm_srli_epi32(wv, 32 - kWeightBits)));
  };
  auto straightFour = [&] {
    const i64 su = u - kHalfTexel, sv = v - kHalfTexel;
    return straight(su, sv) && straight(su + 3 * du, sv + 3 * dv);
  };
  // A group of `count` points (1 to 4) each clamped; lanes past `count` repeat the first.
  auto Sample4Clamped = [&](int count) {
    const std::uint32_t* p[4];
    std::uint64_t wx = 0, wy = 0;
    for (int k = 0; k < count; ++k) {
      const LinearTap t = next();
      p[k] = t.p;
      wx |= std::uint64_t{t.fx} << (16 * k);
      wy |= std::uint64_t{t.fy} << (16 * k);
    }
    for (int k = count; k < 4; ++k) {
      p[k] = p[0];
      wx |= (wx & 0xFFFF) << (16 * k);
      wy |= (wy & 0xFFFF) << (16 * k);
    }
    return Sample4(p, stride, _mm_set_epi64x(static_cast<long long>(wy), static_cast<long long>(wx)));
  };
  if (n < 4) {  // the tip of a triangle
    PutPart(dst, n, Sample4Clamped(n), white, m16);
    return;
  }
  // The span's last four pixels as they were, and where they sample, for its end below.
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + n - 4));
  if (dv == 0 && straight(su0, sv0) && straight(su0 + (n - 1) * du, sv0)) {
    // A level span (a sprite not turned, drawn as triangles: a sliced or tiled piece) whose
    // points all lie away from the image's edges, as both its ends do: every sample weighs the
    // same two rows, so the texels it reads are weighed down the columns once (WeighColumns),
    // when there are not many more of them than samples, and then across.
    const i64 firstU = std::min(su0, su0 + (n - 1) * du), lastUsed = std::max(su0, su0 + (n - 1) * du);
    const auto firstRead = static_cast<int>(firstU >> kTexelBits);
    const int reads = static_cast<int>(lastUsed >> kTexelBits) + 2 - firstRead;
    if (reads <= 2 * n) {
      if (weighed.size() < static_cast<std::size_t>(reads)) weighed.resize(static_cast<std::size_t>(reads));
      const std::uint32_t* r0 = im.pixels + (sv0 >> kTexelBits) * stride + firstRead;
      WeighColumns(weighed.data(), reads, r0, r0 + stride, static_cast<std::uint32_t>(sv0 >> (kTexelBits - kWeightBits)) & 255);
      const std::uint32_t* w = weighed.data();
      const __m128i zero = _mm_setzero_si128();
      // Four samples from the point `su` (moved back by half a texel) on, weighed across by the
      // fractions `fraction4`.
      auto group = [&](i64 su, __m128i fraction4) {
        __m128i f = _mm_slli_epi32(_mm_srli_epi32(fraction4, 32 - kWeightBits), 6);
        f = _mm_or_si128(f, _mm_slli_epi32(f, 16));
        auto pair = [&](i64 at) {
          const std::uint32_t* q = w + ((at >> kTexelBits) - firstRead);
          return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), zero);
        };
        const __m128i c0 = pair(su), c1 = pair(su + du), c2 = pair(su + 2 * du), c3 = pair(su + 3 * du);
        const __m128i s01 = Lerp16(_mm_unpacklo_epi64(c0, c1), _mm_unpackhi_epi64(c0, c1), _mm_unpacklo_epi32(f, f));
        const __m128i s23 = Lerp16(_mm_unpacklo_epi64(c2, c3), _mm_unpackhi_epi64(c2, c3), _mm_unpackhi_epi32(f, f));
        return _mm_packus_epi16(s01, s23);
      };
      i64 su = su0;
      int i = 0;
      for (; i + 4 <= n; i += 4) {
        Put4(dst + i, group(su, fu), white, m16);
        su += 4 * du;
        fu = _mm_add_epi32(fu, stepU);
      }
      if (i < n) {  // the last n % 4, as below
        __m128i s = group(su0 + (n - 4) * du, _mm_add_epi32(fu0, _mm_set1_epi32(fraction((n - 4) * du))));
        if (!white) s = Modulate4(s, m16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), Blend4(before, s));
      }
      return;
    }
  }
  const i64 lastFourU = u + (n - 4) * du, lastFourV = v + (n - 4) * dv;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = straightFour() ? Sample4Straight(fu, fv) : Sample4Clamped(4);
    fu = _mm_add_epi32(fu, stepU);
    fv = _mm_add_epi32(fv, stepV);
    Put4(dst + i, s, white, m16);
  }
  // The last n % 4 pixels, without a branch on how many there are (which a span's end would
  // mispredict): the span's last four are sampled and blended over what they were before the
  // span. Those of the four that a group above drew get the very value it gave them, as they
  // are the same samples blended over the same colours, and no pixel outside the span is
  // touched.
  u = lastFourU;
  v = lastFourV;
  __m128i s = straightFour() ? Sample4Straight(_mm_add_epi32(fu0, _mm_set1_epi32(fraction((n - 4) * du))),
                                               _mm_add_epi32(fv0, _mm_set1_epi32(fraction((n - 4) * dv))))
                             : Sample4Clamped(4);
  if (!white) s = Modulate4(s, m16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), Blend4(before, s));
#else
  (void)weighed;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = TapSample(next(), stride);
    dst[i] = Blend(dst[i], m == 0xFFFFFFFFu ? t : Modulate(t, m));
  }
#endif
}

/// Blends the `n` linear samples of one row of a copy over dst[0..n): sample k reads the texels
/// r0[x[k]] and r0[x[k] + 1] and the two `stride` texels below them, weighed fx[k] across and
/// fy down. `x` and `fx` hold n entries rounded up to a multiple of four. As
/// BlendLinearTriangleSpan, the last n % 4 pixels come from the row's last four blended over
/// what they were.
inline void BlendLinearRow(std::uint32_t* dst, int n, std::uint32_t m, const std::uint32_t* r0, std::ptrdiff_t stride,
                           const int* x, const std::uint16_t* fx, std::uint32_t fy) {
#if defined(__SSE2__)
  const bool white = m == 0xFFFFFFFFu;
  const __m128i m16 = Color16(m), wy = _mm_set1_epi16(static_cast<short>(fy));
  auto group = [&](int k) {
    const std::uint32_t* const p[4] = {r0 + x[k], r0 + x[k + 1], r0 + x[k + 2], r0 + x[k + 3]};
    return Sample4(p, stride, _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fx + k)), wy));
  };
  if (n < 4) {
    PutPart(dst, n, group(0), white, m16);
    return;
  }
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + n - 4));
  for (int i = 0; i + 4 <= n; i += 4) Put4(dst + i, group(i), white, m16);
  __m128i s = group(n - 4);
  if (!white) s = Modulate4(s, m16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), Blend4(before, s));
#else
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = TapSample({r0 + x[i], fx[i], fy}, stride);
    dst[i] = Blend(dst[i], m == 0xFFFFFFFFu ? t : Modulate(t, m));
  }
#endif
}

/// Blends the `n` linear samples of one row of a copy over dst[0..n) from a row weighed down
/// the columns (WeighColumns): sample k is texels w[x[k]] and w[x[k] + 1] weighed across by
/// the k-th entry of `fx64` (64 times the weight, in 16-bit lanes, four lanes a sample). `x`
/// and `fx64` are padded to a whole number of groups of four. The same pixels as
/// BlendLinearRow, which weighs both columns of every sample itself.
inline void BlendWeighedRow(std::uint32_t* dst, int n, std::uint32_t m, bool opaqueWhite, const std::uint32_t* w,
                            const int* x, const std::uint16_t* fx64) {
#if defined(__SSE2__)
  const bool white = m == 0xFFFFFFFFu;
  const __m128i m16 = Color16(m), zero = _mm_setzero_si128();
  auto group = [&](int k) {
    auto pair = [&](int j) {
      return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + x[k + j])), zero);
    };
    const __m128i c0 = pair(0), c1 = pair(1), c2 = pair(2), c3 = pair(3);
    const __m128i* f = reinterpret_cast<const __m128i*>(fx64 + 4 * k);
    const __m128i s01 = Lerp16(_mm_unpacklo_epi64(c0, c1), _mm_unpackhi_epi64(c0, c1), _mm_loadu_si128(f));
    const __m128i s23 = Lerp16(_mm_unpacklo_epi64(c2, c3), _mm_unpackhi_epi64(c2, c3), _mm_loadu_si128(f + 1));
    return _mm_packus_epi16(s01, s23);
  };
  int i = 0;
  if (opaqueWhite) {
    // Every sample of an opaque image is opaque: stored as it is, as Put4 would store it.
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), group(i));
  } else {
    for (; i + 4 <= n; i += 4) Put4(dst + i, group(i), white, m16);
  }
  if (i < n) PutPart(dst + i, n - i, group(i), white, m16);
#else
  (void)opaqueWhite;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t t = LerpChannels(w[x[i]], w[x[i] + 1], fx64[4 * i] >> 6);
    dst[i] = Blend(dst[i], m == 0xFFFFFFFFu ? t : Modulate(t, m));
  }
#endif
}

/// The linear sample of any image at (u, v): an image one texel wide or high is sampled along
/// its other axis only.
inline std::uint32_t LinearTexel(const RasterImage& im, i64 u, i64 v) {
  if (im.width >= 2 && im.height >= 2) return TapSample(LinearTapAt(im, u, v), im.stride);
  const std::uint32_t* p = im.pixels;
  if (im.width < 2 && im.height < 2) return p[0];
  i64 at;
  std::uint32_t f;
  if (im.width < 2) {  // a column: along v only
    LinearAxis(v, im.height, at, f);
    return LerpChannels(p[at * im.stride], p[(at + 1) * im.stride], f);
  }
  LinearAxis(u, im.width, at, f);
  return LerpChannels(p[at], p[at + 1], f);
}

/// The sample of `image` at (u, v) by its filter.
inline std::uint32_t Sample(const RasterImage& im, i64 u, i64 v) {
  return im.linear ? LinearTexel(im, u, v) : Texel(im, u, v);
}

/// A corner in floating point, for clipping.
struct ClipVertex {
  double x, y, u, v, r, g, b, a;
};
ClipVertex ToClip(const SDL_Vertex& v) {
  return {v.position.x,
          v.position.y,
          v.tex_coord.x,
          v.tex_coord.y,
          static_cast<double>(v.color.r),
          static_cast<double>(v.color.g),
          static_cast<double>(v.color.b),
          static_cast<double>(v.color.a)};
}
ClipVertex Lerp(const ClipVertex& p, const ClipVertex& q, double t) {
  auto mix = [t](double a, double b) { return a + (b - a) * t; };
  return {mix(p.x, q.x), mix(p.y, q.y), mix(p.u, q.u), mix(p.v, q.v),
          mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}
SDL_Vertex FromClip(const ClipVertex& c) {
  auto channel = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return SDL_Vertex{{static_cast<float>(c.x), static_cast<float>(c.y)},
                    {channel(c.r), channel(c.g), channel(c.b), channel(c.a)},
                    {static_cast<float>(c.u), static_cast<float>(c.v)}};
}

}  // namespace

SoftwareRaster::SoftwareRaster(std::uint32_t* pixels, int width, int height, int stride, int clipTop, int clipBottom)
    : pixels_(pixels),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      stride_(stride),
      clipTop_(std::clamp(clipTop, 0, height_)),
      clipBottom_(std::clamp(clipBottom, clipTop_, height_)),
      clipLeft_(0),
      clipRight_(width_) {
  SDL_assert(width_ < kGuardPixels / 2 && height_ < kGuardPixels / 2 && "target too large for the raster");
}

void SoftwareRaster::SetClip(const SDL_Rect& clip) {
  const i64 right = i64{clip.x} + std::max(0, clip.w), bottom = i64{clip.y} + std::max(0, clip.h);
  clipLeft_ = std::clamp(clip.x, 0, width_);
  clipRight_ = static_cast<int>(std::clamp<i64>(right, clipLeft_, width_));
  clipTop_ = std::clamp(clip.y, 0, height_);
  clipBottom_ = static_cast<int>(std::clamp<i64>(bottom, clipTop_, height_));
}

void SoftwareRaster::Clear(SDL_Color color) {
  const std::uint32_t value = Pack(color);
  for (int y = clipTop_; y < clipBottom_; ++y)
    std::fill(pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + clipLeft_,
              pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + clipRight_, value);
}

void SoftwareRaster::DrawTriangles(const RasterImage* image, const SDL_Vertex* vertices, int vertexCount,
                                   const int* indices, int indexCount) {
  for (int t = 0; t + 2 < indexCount; t += 3) {
    const int i = indices[t], j = indices[t + 1], k = indices[t + 2];
    if (i < 0 || j < 0 || k < 0 || i >= vertexCount || j >= vertexCount || k >= vertexCount) continue;
    DrawTriangle(image, vertices[i], vertices[j], vertices[k]);
  }
}

void SoftwareRaster::DrawTriangle(const RasterImage* image, const SDL_Vertex& a, const SDL_Vertex& b,
                                  const SDL_Vertex& c) {
  if (image && (!image->pixels || image->width <= 0 || image->height <= 0)) return;
  const SDL_Vertex* corners[3] = {&a, &b, &c};
  float minX = a.position.x, maxX = minX, minY = a.position.y, maxY = minY;
  for (const SDL_Vertex* v : corners) {
    if (!std::isfinite(v->position.x) || !std::isfinite(v->position.y)) return;
    minX = std::min(minX, v->position.x);
    maxX = std::max(maxX, v->position.x);
    minY = std::min(minY, v->position.y);
    maxY = std::max(maxY, v->position.y);
  }
  // Well outside this raster's rows or the target's columns: nothing to do (the margin of one
  // pixel keeps this test from deciding any pixel the exact test below would take).
  if (maxY < static_cast<float>(clipTop_) - 1 || minY > static_cast<float>(clipBottom_) + 1 ||
      maxX < static_cast<float>(clipLeft_) - 1 || minX > static_cast<float>(clipRight_) + 1)
    return;
  const auto far = static_cast<float>(kGuardPixels);
  if (minX < -far || maxX > far || minY < -far || maxY > far) {
    DrawClipped(image, a, b, c);
    return;
  }
  DrawInside(image, a, b, c);
}

void SoftwareRaster::DrawClipped(const RasterImage* image, const SDL_Vertex& a, const SDL_Vertex& b,
                                 const SDL_Vertex& c) {
  // Sutherland–Hodgman against the four sides of the target grown by kClipMargin; every corner
  // attribute is linear in screen space, so interpolating it along the cut edges keeps it exact.
  std::vector<ClipVertex> poly = {ToClip(a), ToClip(b), ToClip(c)}, next;
  const double lo[2] = {-kClipMargin, -kClipMargin};
  const double hi[2] = {width_ + kClipMargin, height_ + kClipMargin};
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    const int axis = side / 2;
    const bool upper = side % 2 == 1;
    const double limit = upper ? hi[axis] : lo[axis];
    auto distance = [&](const ClipVertex& p) {
      const double v = axis == 0 ? p.x : p.y;
      return upper ? limit - v : v - limit;  // inside when >= 0
    };
    next.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const ClipVertex& p = poly[i];
      const ClipVertex& q = poly[(i + 1) % poly.size()];
      const double dp = distance(p), dq = distance(q);
      if (dp >= 0) next.push_back(p);
      if ((dp >= 0) != (dq >= 0)) next.push_back(Lerp(p, q, dp / (dp - dq)));
    }
    poly.swap(next);
  }
  if (poly.size() < 3) return;
  const SDL_Vertex first = FromClip(poly[0]);
  for (std::size_t i = 1; i + 1 < poly.size(); ++i) DrawInside(image, first, FromClip(poly[i]), FromClip(poly[i + 1]));
}

void SoftwareRaster::DrawInside(const RasterImage* image, const SDL_Vertex& a, const SDL_Vertex& b,
                                const SDL_Vertex& c) {
  const SDL_Vertex* v[3] = {&a, &b, &c};
  i64 X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = Snap(v[i]->position.x);
    Y[i] = Snap(v[i]->position.y);
  }
  i64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    std::swap(v[1], v[2]);
    area = -area;
  }
  const i64 minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  const i64 minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
  // Rows and columns whose pixel centres lie within the triangle's bounds.
  const int rowBegin = static_cast<int>(std::max<i64>(CeilDiv(minY - kHalf, kSub), clipTop_));
  const int rowEnd = static_cast<int>(std::min<i64>(FloorDiv(maxY - kHalf, kSub) + 1, clipBottom_));
  const int colBegin = static_cast<int>(std::max<i64>(CeilDiv(minX - kHalf, kSub), 0));
  const int colEnd = static_cast<int>(std::min<i64>(FloorDiv(maxX - kHalf, kSub) + 1, width_));
  if (rowBegin >= rowEnd || std::max(colBegin, clipLeft_) >= std::min(colEnd, clipRight_)) return;

  Edge edges[3];
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const i64 dx = X[j] - X[i], dy = Y[j] - Y[i];
    // Top-left rule: a centre on a left edge (going up the screen) or a top edge (horizontal,
    // going right) is inside; on any other edge it is outside.
    const i64 bias = (dy < 0 || (dy == 0 && dx > 0)) ? 1 : 0;
    edges[i] = {dx, dy, dy * X[i] + bias - dy * kHalf - dx * Y[i], dy * kSub};
  }

  // Planes of the attributes, from the snapped corners, in pixels.
  const double x0 = static_cast<double>(X[0]) / kSub, y0 = static_cast<double>(Y[0]) / kSub;
  const double x1 = static_cast<double>(X[1]) / kSub - x0, y1 = static_cast<double>(Y[1]) / kSub - y0;
  const double x2 = static_cast<double>(X[2]) / kSub - x0, y2 = static_cast<double>(Y[2]) / kSub - y0;
  const double det = x1 * y2 - x2 * y1;
  auto plane = [&](double f0, double f1, double f2) {
    Plane p;
    p.gx = ((f1 - f0) * y2 - (f2 - f0) * y1) / det;
    p.gy = ((f2 - f0) * x1 - (f1 - f0) * x2) / det;
    p.c = f0 - p.gx * x0 - p.gy * y0;
    return p;
  };
  const SDL_Color &c0 = v[0]->color, &c1 = v[1]->color, &c2 = v[2]->color;
  const bool uniform = c0.r == c1.r && c0.g == c1.g && c0.b == c1.b && c0.a == c1.a && c0.r == c2.r && c0.g == c2.g &&
                       c0.b == c2.b && c0.a == c2.a;
  const std::uint32_t color = Pack(c0);

  if (!uniform) {
    // Colours interpolated across the triangle (a gradient line, a particle fading out).
    Plane channels[4];
    for (int k = 0; k < 4; ++k) {
      auto pick = [k](const SDL_Color& col) {
        return static_cast<double>(k == 0 ? col.a : k == 1 ? col.r : k == 2 ? col.g : col.b);
      };
      channels[k] = plane(pick(c0), pick(c1), pick(c2));
    }
    Plane pu, pv;
    if (image) {
      pu = plane(v[0]->tex_coord.x * image->width, v[1]->tex_coord.x * image->width, v[2]->tex_coord.x * image->width);
      pv = plane(v[0]->tex_coord.y * image->height, v[1]->tex_coord.y * image->height,
                 v[2]->tex_coord.y * image->height);
    }
    Walk(edges, rowBegin, rowEnd, colBegin, colEnd, clipLeft_, clipRight_, pixels_, stride_,
         [&](std::uint32_t* row, int xs, int xe, int py, int skipped) {
      const double cx = xs - skipped + 0.5, cy = py + 0.5;
      i64 ch[4], dch[4];
      for (int k = 0; k < 4; ++k) {
        dch[k] = ToStep(channels[k].gx, kColorOne);
        ch[k] = ToFixed(channels[k].At(cx, cy), kColorOne) + dch[k] * skipped;
      }
      i64 u = 0, vv = 0, du = 0, dv = 0;
      if (image) {
        du = ToStep(pu.gx, kTexelOne);
        dv = ToStep(pv.gx, kTexelOne);
        u = ToFixed(pu.At(cx, cy), kTexelOne) + du * skipped;
        vv = ToFixed(pv.At(cx, cy), kTexelOne) + dv * skipped;
      }
      for (int x = xs; x < xe; ++x) {
        std::uint32_t m = 0;
        for (int k = 0; k < 4; ++k) {
          m = m << 8 | static_cast<std::uint32_t>(std::clamp<i64>((ch[k] + 0x8000) >> 16, 0, 255));
          ch[k] += dch[k];
        }
        std::uint32_t src = m;
        if (image) {
          src = Modulate(Sample(*image, u, vv), m);
          u += du;
          vv += dv;
        }
        row[x] = Blend(row[x], src);
      }
    });
    return;
  }

  if (!image) {
    if ((color >> 24) == 0) return;
    Walk(edges, rowBegin, rowEnd, colBegin, colEnd, clipLeft_, clipRight_, pixels_, stride_,
         [&](std::uint32_t* row, int xs, int xe, int, int) {
      BlendSolidSpan(row + xs, xe - xs, color);
    });
    return;
  }

  if ((color >> 24) == 0) return;
  const Plane pu =
      plane(v[0]->tex_coord.x * image->width, v[1]->tex_coord.x * image->width, v[2]->tex_coord.x * image->width);
  const Plane pv =
      plane(v[0]->tex_coord.y * image->height, v[1]->tex_coord.y * image->height, v[2]->tex_coord.y * image->height);
  const i64 du = ToStep(pu.gx, kTexelOne), dv = ToStep(pv.gx, kTexelOne);
  const RasterImage& im = *image;
  const i64 uMax = (static_cast<i64>(im.width) << kTexelBits) - 1;
  const i64 vMax = (static_cast<i64>(im.height) << kTexelBits) - 1;
  Walk(edges, rowBegin, rowEnd, colBegin, colEnd, clipLeft_, clipRight_, pixels_, stride_,
       [&](std::uint32_t* row, int xs, int xe, int py, int skipped) {
    const double cx = xs - skipped + 0.5, cy = py + 0.5;
    i64 u = ToFixed(pu.At(cx, cy), kTexelOne) + du * skipped, vv = ToFixed(pv.At(cx, cy), kTexelOne) + dv * skipped;
    // Texture coordinates are linear along the span: when both ends are on the image, every
    // pixel between is, and the clamp can be left out.
    const i64 n = xe - xs - 1, uEnd = u + du * n, vEnd = vv + dv * n;
    if (im.linear) {
      if (im.width >= 2 && im.height >= 2) {
        BlendLinearTriangleSpan(row + xs, xe - xs, color, im, u, vv, du, dv, weighedRow_);
      } else {
        BlendSpan(row + xs, xe - xs, color, [&] {
          const std::uint32_t t = LinearTexel(im, u, vv);
          u += du;
          vv += dv;
          return t;
        });
      }
      return;
    }
    const bool inside =
        std::min(u, uEnd) >= 0 && std::max(u, uEnd) <= uMax && std::min(vv, vEnd) >= 0 && std::max(vv, vEnd) <= vMax;
    if (inside) {
      BlendSpan(row + xs, xe - xs, color, [&] {
        const std::uint32_t t = im.pixels[(vv >> kTexelBits) * im.stride + (u >> kTexelBits)];
        u += du;
        vv += dv;
        return t;
      });
    } else {
      BlendSpan(row + xs, xe - xs, color, [&] {
        const std::uint32_t t = Texel(im, u, vv);
        u += du;
        vv += dv;
        return t;
      });
    }
  });
}

SDL_Rect SoftwareRaster::CopyCoverage(const RasterImage& image, const SDL_Rect& source, const SDL_FRect& dest,
                                      int targetWidth, int targetHeight) {
  // The same tests and the same pixel rule as DrawCopy below.
  const SDL_Rect none{0, 0, 0, 0};
  if (!image.pixels || image.width <= 0 || image.height <= 0) return none;
  const int sx0 = std::clamp(source.x, 0, image.width), sy0 = std::clamp(source.y, 0, image.height);
  const int sx1 = static_cast<int>(std::clamp<i64>(static_cast<i64>(source.x) + source.w, sx0, image.width));
  const int sy1 = static_cast<int>(std::clamp<i64>(static_cast<i64>(source.y) + source.h, sy0, image.height));
  if (sx1 - sx0 <= 0 || sy1 - sy0 <= 0) return none;
  if (!std::isfinite(dest.x) || !std::isfinite(dest.y) || !std::isfinite(dest.w) || !std::isfinite(dest.h) ||
      dest.w <= 0 || dest.h <= 0)
    return none;
  const i64 X0 = Snap(dest.x), X1 = Snap(static_cast<double>(dest.x) + dest.w);
  const i64 Y0 = Snap(dest.y), Y1 = Snap(static_cast<double>(dest.y) + dest.h);
  const int xs = static_cast<int>(std::max<i64>(CeilDiv(X0 - kHalf, kSub), 0));
  const int xe = static_cast<int>(std::min<i64>(CeilDiv(X1 - kHalf, kSub), std::max(0, targetWidth)));
  const int ys = static_cast<int>(std::max<i64>(CeilDiv(Y0 - kHalf, kSub), 0));
  const int ye = static_cast<int>(std::min<i64>(CeilDiv(Y1 - kHalf, kSub), std::max(0, targetHeight)));
  if (xs >= xe || ys >= ye) return none;
  return SDL_Rect{xs, ys, xe - xs, ye - ys};
}

SDL_Rect SoftwareRaster::OpaqueArea(const RasterImage& image) {
  const SDL_Rect none{0, 0, 0, 0};
  const int w = image.width, h = image.height;
  if (!image.pixels || w <= 0 || h <= 0) return none;
  auto opaqueAt = [&](int x, int y) { return image.pixels[static_cast<std::ptrdiff_t>(y) * image.stride + x] >> 24 == 255; };
  // Which 8×8 blocks hold only opaque texels (a block past the image's edge counts its texels
  // inside), read row by row.
  constexpr int kBlock = 8;
  const int across = (w + kBlock - 1) / kBlock, down = (h + kBlock - 1) / kBlock;
  std::vector<std::uint8_t> blocks(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), 1);
  bool every = true;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride;
    std::uint32_t all = 0xFFFFFFFFu;
    for (int x = 0; x < w; ++x) all &= row[x];
    if (all >> 24 == 255) continue;  // the whole row is opaque
    every = false;
    std::uint8_t* line = blocks.data() + static_cast<std::size_t>(y / kBlock) * static_cast<std::size_t>(across);
    for (int x = 0; x < w; ++x)
      if (row[x] >> 24 != 255) line[x / kBlock] = 0;
  }
  if (every) return SDL_Rect{0, 0, w, h};
  // The largest rectangle of opaque blocks: for each row of blocks, the run of opaque blocks
  // upward from it in every column, and the largest rectangle under that skyline (a stack of
  // rising heights).
  std::vector<int> height(static_cast<std::size_t>(across) + 1, 0), stack;
  int best = 0, bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      int& column = height[static_cast<std::size_t>(bx)];
      column = blocks[static_cast<std::size_t>(by) * static_cast<std::size_t>(across) + static_cast<std::size_t>(bx)]
                   ? column + 1
                   : 0;
    }
    stack.clear();
    for (int bx = 0; bx <= across; ++bx) {  // height[across] is 0: empties the stack
      const int here = height[static_cast<std::size_t>(bx)];
      while (!stack.empty() && height[static_cast<std::size_t>(stack.back())] >= here) {
        const int top = height[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        if (top * (bx - left) > best) {
          best = top * (bx - left);
          bx0 = left, bx1 = bx, by0 = by + 1 - top, by1 = by + 1;
        }
      }
      stack.push_back(bx);
    }
  }
  if (best == 0) return none;
  int x0 = bx0 * kBlock, x1 = std::min(w, bx1 * kBlock), y0 = by0 * kBlock, y1 = std::min(h, by1 * kBlock);
  // Grown a texel at a time on each side while the line beside it is opaque, so an image
  // whose edge is soft by a texel loses only that texel.
  auto columnOpaque = [&](int x) {
    for (int y = y0; y < y1; ++y)
      if (!opaqueAt(x, y)) return false;
    return true;
  };
  auto rowOpaque = [&](int y) {
    for (int x = x0; x < x1; ++x)
      if (!opaqueAt(x, y)) return false;
    return true;
  };
  for (bool grew = true; grew;) {
    grew = false;
    if (x0 > 0 && columnOpaque(x0 - 1)) --x0, grew = true;
    if (x1 < w && columnOpaque(x1)) ++x1, grew = true;
    if (y0 > 0 && rowOpaque(y0 - 1)) --y0, grew = true;
    if (y1 < h && rowOpaque(y1)) ++y1, grew = true;
  }
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect SoftwareRaster::CopyCover(const RasterImage& image, const SDL_Rect& opaque, const SDL_Rect& source,
                                   const SDL_FRect& dest, SDL_RendererFlip flip, int targetWidth, int targetHeight) {
  const SDL_Rect none{0, 0, 0, 0};
  const SDL_Rect all = CopyCoverage(image, source, dest, targetWidth, targetHeight);
  if (all.w <= 0 || opaque.w <= 0 || opaque.h <= 0) return none;
  // The source rectangle as DrawCopy limits it, and the opaque texels within it, counted from
  // its corner.
  const int sx0 = std::clamp(source.x, 0, image.width), sy0 = std::clamp(source.y, 0, image.height);
  const int sx1 = static_cast<int>(std::clamp<i64>(static_cast<i64>(source.x) + source.w, sx0, image.width));
  const int sy1 = static_cast<int>(std::clamp<i64>(static_cast<i64>(source.y) + source.h, sy0, image.height));
  const int sw = sx1 - sx0, sh = sy1 - sy0;
  const int ox0 = std::max(opaque.x, sx0) - sx0, ox1 = std::min(opaque.x + opaque.w, sx1) - sx0;
  const int oy0 = std::max(opaque.y, sy0) - sy0, oy1 = std::min(opaque.y + opaque.h, sy1) - sy0;
  if (ox0 == 0 && ox1 == sw && oy0 == 0 && oy1 == sh) return all;  // every texel it can read
  // Part of the rectangle: a rectangle of at least two texels each way (a hairline one is
  // sampled point by point), with two opaque texels each way to hold a sample's pair. The rule
  // below is a linear sample's; a nearest one reads ⌊t⌋, which lies within the same bounds.
  if (sw < 2 || sh < 2 || ox1 - ox0 < 2 || oy1 - oy0 < 2) return none;
  // Along an axis a pixel centre p samples t = (p − start) / length · texels (mirrored:
  // texels − t) and reads the texels ⌊t − ½⌋ and the next, clamped to the rectangle; both lie
  // in [o0, o1) when o0 + ½ ≤ t < o1 − ½, or when o0 (o1) is the rectangle's own edge, where
  // the reads clamp. A pixel more is left out at each bound, for rounding.
  auto bound = [](i64 p0, i64 p1, int texels, int o0, int o1, bool mirrored, int& begin, int& end) {
    if (mirrored) {
      const int t = o0;
      o0 = texels - o1;
      o1 = texels - t;
    }
    const double start = static_cast<double>(p0) / kSub, length = static_cast<double>(p1 - p0) / kSub;
    const double perTexel = length / texels;
    if (o0 > 0) begin = std::max(begin, static_cast<int>(std::ceil(start + (o0 + 0.5) * perTexel - 0.5)) + 1);
    if (o1 < texels) end = std::min(end, static_cast<int>(std::ceil(start + (o1 - 0.5) * perTexel - 0.5)) - 1);
  };
  int xs = all.x, xe = all.x + all.w, ys = all.y, ye = all.y + all.h;
  bound(Snap(dest.x), Snap(static_cast<double>(dest.x) + dest.w), sw, ox0, ox1, (flip & SDL_FLIP_HORIZONTAL) != 0, xs,
        xe);
  bound(Snap(dest.y), Snap(static_cast<double>(dest.y) + dest.h), sh, oy0, oy1, (flip & SDL_FLIP_VERTICAL) != 0, ys,
        ye);
  if (xs >= xe || ys >= ye) return none;
  return SDL_Rect{xs, ys, xe - xs, ye - ys};
}

SDL_Rect SoftwareRaster::QuadCover(const RasterImage* image, const SDL_Rect& opaque, const SDL_Vertex& a,
                                   const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d, int targetWidth,
                                   int targetHeight) {
  const SDL_Rect none{0, 0, 0, 0};
  const SDL_Vertex* q[4] = {&a, &b, &c, &d};
  const SDL_Color& colour = a.color;
  if (colour.a != 255) return none;
  i64 X[4], Y[4];
  const auto near = static_cast<float>(kGuardPixels / 2);  // drawn by DrawInside, not clipped first
  for (int i = 0; i < 4; ++i) {
    const SDL_Vertex& v = *q[i];
    if (v.color.r != colour.r || v.color.g != colour.g || v.color.b != colour.b || v.color.a != colour.a)
      return none;
    if (!(std::fabs(v.position.x) < near) || !(std::fabs(v.position.y) < near)) return none;
    X[i] = Snap(v.position.x);
    Y[i] = Snap(v.position.y);
  }
  const bool level = Y[0] == Y[1] && X[1] == X[2] && Y[2] == Y[3] && X[3] == X[0];
  const bool upright = X[0] == X[1] && Y[1] == Y[2] && X[2] == X[3] && Y[3] == Y[0];
  if (!level && !upright) return none;
  const i64 x0 = std::min(X[0], X[2]), x1 = std::max(X[0], X[2]), y0 = std::min(Y[0], Y[2]), y1 = std::max(Y[0], Y[2]);
  if (x0 == x1 || y0 == y1) return none;
  if (image) {
    if (!image->pixels || image->width <= 0 || image->height <= 0) return none;
    // Samples inside the quad lie within its corners' texture coordinates; a linear one reads
    // the texel at ⌊t − ½⌋ and the next, so one texel either side of that range, within the
    // image (reads clamp to its edge), bounds what any of them reads.
    double u0 = a.tex_coord.x, u1 = u0, v0 = a.tex_coord.y, v1 = v0;
    for (const SDL_Vertex* v : q) {
      u0 = std::min<double>(u0, v->tex_coord.x), u1 = std::max<double>(u1, v->tex_coord.x);
      v0 = std::min<double>(v0, v->tex_coord.y), v1 = std::max<double>(v1, v->tex_coord.y);
    }
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) return none;
    const double limit = 1 << 20;
    auto reach = [&](double lo, double hi, int texels, int& first, int& end) {
      lo = std::clamp(lo * texels, -limit, limit), hi = std::clamp(hi * texels, -limit, limit);
      first = std::max(0, static_cast<int>(std::floor(lo)) - 1);
      end = std::min(texels, static_cast<int>(std::ceil(hi)) + 1);
    };
    int cx0, cx1, cy0, cy1;
    reach(u0, u1, image->width, cx0, cx1);
    reach(v0, v1, image->height, cy0, cy1);
    if (cx0 < opaque.x || cx1 > opaque.x + opaque.w || cy0 < opaque.y || cy1 > opaque.y + opaque.h) return none;
  }
  // Every pixel whose centre lies strictly inside the rectangle is inside one of its two
  // triangles or on their shared diagonal, which the fill rule gives to one of them.
  const int xs = static_cast<int>(std::max<i64>(FloorDiv(x0 - kHalf, kSub) + 1, 0));
  const int xe = static_cast<int>(std::min<i64>(CeilDiv(x1 - kHalf, kSub), std::max(0, targetWidth)));
  const int ys = static_cast<int>(std::max<i64>(FloorDiv(y0 - kHalf, kSub) + 1, 0));
  const int ye = static_cast<int>(std::min<i64>(CeilDiv(y1 - kHalf, kSub), std::max(0, targetHeight)));
  if (xs >= xe || ys >= ye) return none;
  return SDL_Rect{xs, ys, xe - xs, ye - ys};
}

void SoftwareRaster::DrawCopy(const RasterImage& image, const SDL_Rect& source, const SDL_FRect& dest,
                              SDL_RendererFlip flip, SDL_Color color) {
  if (!image.pixels || image.width <= 0 || image.height <= 0 || color.a == 0) return;
  const int sx0 = std::clamp(source.x, 0, image.width), sy0 = std::clamp(source.y, 0, image.height);
  const int sx1 = static_cast<int>(std::clamp<i64>(static_cast<i64>(source.x) + source.w, sx0, image.width));
  const int sy1 = static_cast<int>(std::clamp<i64>(static_cast<i64>(source.y) + source.h, sy0, image.height));
  const int sw = sx1 - sx0, sh = sy1 - sy0;
  if (sw <= 0 || sh <= 0) return;
  if (!std::isfinite(dest.x) || !std::isfinite(dest.y) || !std::isfinite(dest.w) || !std::isfinite(dest.h) ||
      dest.w <= 0 || dest.h <= 0)
    return;
  // The pixels whose centres are inside, by the same rule and snapping as the rectangle's two
  // triangles: left and top edges in, right and bottom edges out.
  const i64 X0 = Snap(dest.x), X1 = Snap(static_cast<double>(dest.x) + dest.w);
  const i64 Y0 = Snap(dest.y), Y1 = Snap(static_cast<double>(dest.y) + dest.h);
  const int xs = static_cast<int>(std::max<i64>(CeilDiv(X0 - kHalf, kSub), clipLeft_));
  const int xe = static_cast<int>(std::min<i64>(CeilDiv(X1 - kHalf, kSub), clipRight_));
  const int ys = static_cast<int>(std::max<i64>(CeilDiv(Y0 - kHalf, kSub), clipTop_));
  const int ye = static_cast<int>(std::min<i64>(CeilDiv(Y1 - kHalf, kSub), clipBottom_));
  if (xs >= xe || ys >= ye) return;
  const double left = static_cast<double>(X0) / kSub, top = static_cast<double>(Y0) / kSub;
  const double width = static_cast<double>(X1 - X0) / kSub, height = static_cast<double>(Y1 - Y0) / kSub;
  const bool flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (flip & SDL_FLIP_VERTICAL) != 0;
  const std::uint32_t m = Pack(color);
  const int n = xe - xs;
  if (!image.linear) {
    auto texelAt = [](double centre, double start, double length, int texels, bool mirrored) {
      const auto t = static_cast<int>(std::clamp(std::floor((centre - start) / length * texels), 0.0, texels - 1.0));
      return mirrored ? texels - 1 - t : t;
    };
    columns_.resize(static_cast<std::size_t>(n));
    for (int x = xs; x < xe; ++x)
      columns_[static_cast<std::size_t>(x - xs)] = sx0 + texelAt(x + 0.5, left, width, sw, flipX);
    const int* cols = columns_.data();
    for (int y = ys; y < ye; ++y) {
      const std::uint32_t* src =
          image.pixels + static_cast<std::ptrdiff_t>(sy0 + texelAt(y + 0.5, top, height, sh, flipY)) * image.stride;
      std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + xs;
      const int* col = cols;
      BlendSpan(row, n, m, [&] { return src[*col++]; });
    }
    return;
  }
  // Linear: each pixel centre lands at a point of the source rectangle (mirrored as asked); the
  // texels round it are weighed by its distance from their centres, neighbours clamped to the
  // rectangle's edge. A copy at one texel a pixel on whole pixels lands on texel centres, so it
  // takes each texel as it is — crisp text and unscaled sprites cost no filtering.
  // The sample point of a pixel centre, in 32.32 texels of the source rectangle.
  auto texelPoint = [](double centre, double start, double length, int texels, bool mirrored) {
    double t = (centre - start) / length * texels;
    if (mirrored) t = texels - t;
    return ToFixed(t, kTexelOne);
  };
  if (sw < 2 || sh < 2) {
    // A rectangle one texel wide or high: sampled point by point (rare: a hairline image).
    RasterImage part = image;
    part.pixels = image.pixels + static_cast<std::ptrdiff_t>(sy0) * image.stride + sx0;
    part.width = sw;
    part.height = sh;
    for (int y = ys; y < ye; ++y) {
      const i64 v = texelPoint(y + 0.5, top, height, sh, flipY);
      std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + xs;
      int x = xs;
      BlendSpan(row, n, m, [&] { return LinearTexel(part, texelPoint(x++ + 0.5, left, width, sw, flipX), v); });
    }
    return;
  }
  // Every row takes the same columns: worked out once, padded by repeating the last.
  const auto padded = static_cast<std::size_t>((n + 3) & ~3);
  columns_.resize(padded);
  columnWeights_.resize(padded);
  bool whole = true;
  for (std::size_t k = 0; k < padded; ++k) {
    const int x = xs + std::min(static_cast<int>(k), n - 1);
    i64 at;
    std::uint32_t f;
    LinearAxis(texelPoint(x + 0.5, left, width, sw, flipX), sw, at, f);
    columns_[k] = sx0 + static_cast<int>(at);
    columnWeights_[k] = static_cast<std::uint16_t>(f);
    whole = whole && (f == 0 || f == 256);
  }
  const int* cols = columns_.data();
  const std::uint16_t* weights = columnWeights_.data();
  // Each row weighs its two texel rows down the columns once, over the columns its samples
  // read, and then across, when that is less work than weighing both columns of every sample
  // (a copy shown larger than its image, or at no less than two thirds of its size).
  const auto [lowest, highest] = std::minmax_element(cols, cols + padded);
  const int firstRead = *lowest, reads = *highest + 2 - firstRead;
  const bool weighOnce = 2 * reads <= 3 * n;
  if (weighOnce) {
    relativeColumns_.resize(padded);
    acrossWeights_.resize(4 * padded);
    for (std::size_t k = 0; k < padded; ++k) {
      relativeColumns_[k] = cols[k] - firstRead;
      std::fill_n(acrossWeights_.data() + 4 * k, 4, static_cast<std::uint16_t>(weights[k] << 6));
    }
    weighedRow_.resize(static_cast<std::size_t>(reads));
  }
  // An opaque image shown unmodulated, one texel a pixel on whole pixels (a backdrop drawn at
  // its own size), is the texels themselves: each row a straight copy.
  bool straight = whole && image.opaque && m == 0xFFFFFFFFu;
  const int firstColumn = cols[0] + (weights[0] ? 1 : 0);
  for (int k = 1; straight && k < n; ++k) straight = cols[k] + (weights[k] ? 1 : 0) == firstColumn + k;
  for (int y = ys; y < ye; ++y) {
    i64 at;
    std::uint32_t fy;
    LinearAxis(texelPoint(y + 0.5, top, height, sh, flipY), sh, at, fy);
    const std::uint32_t* r0 = image.pixels + static_cast<std::ptrdiff_t>(sy0 + at) * image.stride;
    std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + xs;
    if (whole && (fy == 0 || fy == 256)) {
      // Every sample on a texel centre: no filtering to do.
      const std::uint32_t* src = fy ? r0 + image.stride : r0;
      if (straight) {
        std::memcpy(row, src + firstColumn, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        continue;
      }
      int k = 0;
      BlendSpan(row, n, m, [&] {
        const int t = k++;
        return src[cols[t] + (weights[t] ? 1 : 0)];
      });
    } else if (weighOnce) {
      const std::uint32_t* w = r0 + firstRead;
      if (fy == 256) {
        w += image.stride;
      } else if (fy != 0) {
        WeighColumns(weighedRow_.data(), reads, w, w + image.stride, fy);
        w = weighedRow_.data();
      }
      BlendWeighedRow(row, n, m, image.opaque && m == 0xFFFFFFFFu, w, relativeColumns_.data(), acrossWeights_.data());
    } else {
      BlendLinearRow(row, n, m, r0, image.stride, cols, weights, fy);
    }
  }
}

}  // namespace skewers
