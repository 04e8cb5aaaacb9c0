#include "platform/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Debug.h"
#include "platform/base/FrameProfile.h"
#include "platform/render/Camera.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

namespace skewers {
namespace {
/// An SVG is never rasterised larger than this many pixels on a side (GPU texture limits of
/// modest hardware, and memory: 4096² RGBA is 64 MiB).
constexpr float kMaxRasterPixels = 4096;
/// Raster scales are rounded up to steps of a quarter octave, so that a zoom tween does not
/// rasterise again every frame.
constexpr float kRasterStepsPerOctave = 4;
/// A texture serves a size up to this much larger than it was made for: a magnification no eye
/// sees, which spares a raster one step (19%) larger than needed when the size wanted lies just
/// above a step (the menu backdrop at 540x960 wants 0.844 of its size; the step below is 0.841).
constexpr float kUnseenMagnification = 1.01f;
/// A texture serves a size down to this share of the one it was made for: a raster step (0.84)
/// and a little more, so that a size wavering about a step does not switch textures. A texture
/// shown much smaller reads more texels a pixel, which costs time and sharpness: the level
/// backdrop's raster from the end-of-level zoom (1.41 times its size) drew every later level at
/// 0.84 of its size, 1.68 texels to a pixel.
constexpr float kLeastServed = 0.8f;

/// A pixel cleared costs about a tenth of one covered by a draw call (a plain store, four at a
/// time, against fetching, modulating and blending), and each draw call costs about as much as
/// covering 256 pixels (setting up its edges and spans in every band). Both only steer the choice
/// of bands; no pixel depends on them.
constexpr double kClearWorkPerPixel = 0.1;
constexpr double kWorkPerDrawCall = 256;

/// An SVG drawn at more sizes than this at once is rasterised again for some of them.
constexpr std::size_t kMaxTexturesPerSprite = 4;

/// Damage is kept on a grid of tiles this many pixels a side.
constexpr int kTilePixels = 16;
/// A cover over less of a damaged rectangle than this is not worth cutting the rectangle into
/// pieces for, whatever it hides (an opaque icon), unless it covers all of it.
constexpr double kMinSplitCover = 64 * 64;
/// At most this many pieces a frame; past it a damaged rectangle is drawn whole.
constexpr std::size_t kMostPieces = 512;
/// Edits (batches that appeared or went) past which matching gives up on the middle of the lists
/// (between the unchanged start and end) and counts all of it as changed: its cost grows with
/// the square of the edits, and a frame that different is mostly redrawn anyway.
constexpr int kMaxEdits = 256;

/// FNV-1a over 64-bit words.
class Hasher {
 public:
  void Add(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; bytes >= 8; p += 8, bytes -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, bytes);
    Mix(tail ^ bytes << 56);
  }
  std::uint64_t value() const { return h_; }

 private:
  void Mix(std::uint64_t word) { h_ = (h_ ^ word) * 0x100000001B3ull; }
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x0 >= x1 || y0 >= y1) return false;
  out = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

std::uint32_t PackArgb(SDL_Color c) {
  return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
}

bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

/// The pixels of [x0, x1) × [y0, y1) (pixel coordinates, widened to whole pixels and by one
/// more each way) that lie on a `w` × `h` target; empty when none do.
SDL_Rect Bounds(double x0, double y0, double x1, double y1, int w, int h) {
  const double left = std::max(0.0, std::floor(x0) - 1), top = std::max(0.0, std::floor(y0) - 1);
  const double right = std::min(static_cast<double>(w), std::ceil(x1) + 1);
  const double bottom = std::min(static_cast<double>(h), std::ceil(y1) + 1);
  if (!(left < right && top < bottom)) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top)};
}

/// One scaled copy, modulated by `color`; the texture's modulation is put back to none so the
/// triangles drawn with it later are not tinted (SDL reads it when the copy is queued).
/// `pixels` as straight-alpha ARGB into `out`; false (with `out` empty) when SDL cannot.
bool ToArgb(const SDL_Surface& pixels, RasterCache::Image& out) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(pixels.w) * static_cast<std::size_t>(pixels.h));
  if (argb.empty() || SDL_ConvertPixels(pixels.w, pixels.h, pixels.format->format, pixels.pixels, pixels.pitch,
                                        SDL_PIXELFORMAT_ARGB8888, argb.data(), pixels.w * 4) != 0) {
    out = {};
    return false;
  }
  out = RasterCache::Image::Of(std::move(argb), pixels.w, pixels.h);
  return true;
}

void CopyScaled(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect& source, const SDL_FRect& dest,
                SDL_RendererFlip flip, SDL_Color color) {
  SDL_SetTextureColorMod(t, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(t, color.a);
  SDL_RenderCopyExF(r, t, &source, &dest, 0, nullptr, flip);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
}
}  // namespace

/// Threads 1..n-1 of a banded frame. Run(job) wakes each to call job(i) once and returns after
/// the caller's own job(0) and every thread's call are done, so the bands are joined.
struct Graphics::Workers {
  explicit Workers(std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) threads.emplace_back([this, i] { Loop(i); });
  }
  ~Workers() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }
  void Run(const std::function<void(std::size_t)>& fn) {
    {
      std::lock_guard lock(mutex);
      job = &fn;
      pending = threads.size();
      ++round;
    }
    wake.notify_all();
    fn(0);
    std::unique_lock lock(mutex);
    finished.wait(lock, [this] { return pending == 0; });
    job = nullptr;
  }
  void Loop(std::size_t index) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t)>* fn = nullptr;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || round != seen; });
        if (stopping) return;
        seen = round;
        fn = job;
      }
      (*fn)(index);
      std::lock_guard lock(mutex);
      if (--pending == 0) finished.notify_one();
    }
  }

  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable wake, finished;
  const std::function<void(std::size_t)>* job = nullptr;
  std::size_t pending = 0;
  std::uint64_t round = 0;
  bool stopping = false;
};

Graphics::Graphics(SDL_Renderer& renderer) : renderer_(renderer) {}

Graphics::~Graphics() {
  StopRaster();
  DestroyAllTextures();
}

void Graphics::DestroyTexture(Texture& t) {
  if (t.texture) {
    owners_.erase(t.texture);
    SDL_DestroyTexture(t.texture);
  }
  t.texture = nullptr;
  t.pixels.reset();
}

void Graphics::DestroyTextures(Entry& e) {
  for (Texture& t : e.textures) DestroyTexture(t);
  e.textures.clear();
}

void Graphics::RetireTexture(Texture& t) {
  if (t.texture) {
    owners_.erase(t.texture);
    retired_.emplace(t.texture, std::move(t.pixels));
  }
  t.texture = nullptr;
  t.pixels.reset();
}

void Graphics::DestroyRetired() {
  for (auto& [texture, pixels] : retired_) SDL_DestroyTexture(texture);
  retired_.clear();
}

void Graphics::DestroyAllTextures() {
  for (auto& [serial, e] : textures_) DestroyTextures(e);
  DestroyRetired();
}

void Graphics::StopRaster() {
  workers_.reset();
  bands_.clear();
  whole_.reset();
  target_ = nullptr;
  cleanKnown_ = false;  // whatever draws next may leave anything in the target
  lastKnown_ = false;
  lastBatches_.clear();
  lastVertices_.clear();
  lastIndices_.clear();
}

void Graphics::SetDrawChangesOnly(bool on) {
  if (on == drawChangesOnly_) return;
  drawChangesOnly_ = on;
  Invalidate();
  lastBatches_.clear();
  lastVertices_.clear();
  lastIndices_.clear();
}

void Graphics::Invalidate() {
  cleanKnown_ = false;
  lastKnown_ = false;
}

bool Graphics::UseBands(SDL_Surface& target, int bands) {
  StopRaster();
  DestroyAllTextures();  // made again, with their pixels for the raster
  const Uint32 format = target.format ? target.format->format : Uint32{SDL_PIXELFORMAT_UNKNOWN};
  if ((format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_XRGB8888) || !target.pixels ||
      target.pitch % 4 != 0) {
    Debug::LogWarning(std::string("Graphics: the headless target is ") + SDL_GetPixelFormatName(format) +
                      ", not 32-bit ARGB: drawing through SDL's software renderer");
    return false;
  }
  target_ = &target;
  bands = std::clamp(bands, 1, std::max(1, target.h));
  auto* pixels = static_cast<std::uint32_t*>(target.pixels);
  for (int i = 0; i < bands; ++i)
    bands_.emplace_back(pixels, target.w, target.h, target.pitch / 4, target.h * i / bands, target.h * (i + 1) / bands);
  if (bands > 1) {
    workers_ = std::make_unique<Workers>(bands_.size());
    whole_ = std::make_unique<SoftwareRaster>(pixels, target.w, target.h, target.pitch / 4, 0, target.h);
  }
  cleanKnown_ = false;
  return true;
}

void Graphics::UseSdlRenderer() {
  StopRaster();
  DestroyAllTextures();
}


void Graphics::DrawFrame() {
  Camera* camera = Camera::main();
  const SDL_Color bg = ToSdlColor(camera ? camera->backgroundColor() : Color{0, 0, 0, 1});
  if (!target_) {
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(&renderer_, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(&renderer_);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
  }
  ++frame_;
  batches_.clear();
  recordedVertices_.clear();
  recordedIndices_.clear();
  renderersDrawn_ = 0;
  drawCalls_ = 0;
  if (Engine::Current()) {
    struct Item {
      int layer;
      int order;
      float z;
      std::size_t index;
      Renderer* renderer;
    };
    std::vector<Item> items, onScreen;
    std::size_t index = 0;
    items.reserve(lastItems_);
    // Every renderer FindObjectsOfType<Renderer> would list, in its order, told by its declared
    // type and without building the list.
    Engine::Current()->ForEachObjectOfType<Renderer>([&](Renderer& renderer) {
      Renderer* r = &renderer;
      ++index;
      if (!r->enabled()) return true;
      if (r->drawsInScreenSpace()) {
        onScreen.push_back({0, r->sortingOrder(), 0, index, r});
      } else if (camera) {
        items.push_back({r->sortingLayerValue(), r->sortingOrder(), r->transform().position().z, index, r});
      }
      return true;
    });
    lastItems_ = items.size();
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.z != b.z) return a.z > b.z;  // farther (larger z) first
      return a.index < b.index;
    });
    std::sort(onScreen.begin(), onScreen.end(), [](const Item& a, const Item& b) {
      if (a.order != b.order) return a.order < b.order;
      return a.index < b.index;
    });
    if (!items.empty()) {
      RenderContext context(*this, *camera);
      for (const Item& item : items) item.renderer->Draw(context);
      context.Flush();
      drawCalls_ += context.drawCalls();
    }
    if (!onScreen.empty()) {
      RenderContext context(*this);
      for (const Item& item : onScreen) item.renderer->Draw(context);
      context.Flush();
      drawCalls_ += context.drawCalls();
    }
    renderersDrawn_ = static_cast<int>(items.size() + onScreen.size());
  }
  if (target_) DrawRaster(bg);
  batches_.clear();  // lets go of pixels an SVG rasterised again no longer needs
  DestroyRetired();
  DropUnused();
}

const std::shared_ptr<const Graphics::Pixels>* Graphics::PixelsOf(SDL_Texture* texture) const {
  if (auto it = owners_.find(texture); it != owners_.end()) return it->second ? &it->second : nullptr;
  if (auto it = retired_.find(texture); it != retired_.end() && it->second) return &it->second;
  return nullptr;
}

void Graphics::Submit(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
  if (!target_) {
    SDL_RenderGeometry(&renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    return;
  }
  Batch b;
  if (texture) {
    const auto* pixels = PixelsOf(texture);
    if (!pixels) return;  // not one of ours
    b.pixels = *pixels;
  }
  b.firstVertex = recordedVertices_.size();
  b.vertexCount = vertices.size();
  b.firstIndex = recordedIndices_.size();
  b.indexCount = indices.size();
  recordedVertices_.insert(recordedVertices_.end(), vertices.begin(), vertices.end());
  recordedIndices_.insert(recordedIndices_.end(), indices.begin(), indices.end());
  Measure(b);
  if (drawChangesOnly_) {
    Hasher h;
    const Pixels* p = b.pixels.get();
    h.Add(&p, sizeof p);
    h.Add(vertices.data(), vertices.size() * sizeof(SDL_Vertex));
    h.Add(indices.data(), indices.size() * sizeof(int));
    b.hash = h.value();
  }
  batches_.push_back(std::move(b));
}

void Graphics::SubmitCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest,
                          SDL_RendererFlip flip, SDL_Color color) {
  if (!target_) {
    CopyScaled(&renderer_, texture, source, dest, flip, color);
    return;
  }
  const auto* pixels = PixelsOf(texture);
  if (!pixels) return;  // not one of ours
  Batch b;
  b.pixels = *pixels;
  b.copy = true;
  b.source = source;
  b.dest = dest;
  b.flip = flip;
  b.color = color;
  Measure(b);
  if (drawChangesOnly_) {
    Hasher h;
    const Pixels* p = b.pixels.get();
    h.Add(&p, sizeof p);
    h.Add(&source, sizeof source);
    h.Add(&dest, sizeof dest);
    const int f = flip;
    h.Add(&f, sizeof f);
    h.Add(&color, sizeof color);
    b.hash = h.value() ^ 1;  // never a batch of triangles' hash of the same bytes
  }
  batches_.push_back(std::move(b));
}

void Graphics::Measure(Batch& b) const {
  const int w = target_->w, h = target_->h;
  if (b.copy) {
    const SDL_FRect& d = b.dest;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.w) || !std::isfinite(d.h) || d.w <= 0 ||
        d.h <= 0)
      return;  // drawn as nothing
    b.bounds = Bounds(d.x, d.y, static_cast<double>(d.x) + d.w, static_cast<double>(d.y) + d.h, w, h);
    b.work = static_cast<double>(b.bounds.w) * b.bounds.h;
    if (b.color.a == 255 && b.pixels->opaqueArea.w > 0)
      b.cover = SoftwareRaster::CopyCover(b.pixels->image, b.pixels->opaqueArea, b.source, b.dest, b.flip, w, h);
    return;
  }
  // Corners that are not finite leave their triangle out, as the raster does.
  const SDL_Vertex* v = recordedVertices_.data() + b.firstVertex;
  const int* index = recordedIndices_.data() + b.firstIndex;
  const auto count = static_cast<int>(b.vertexCount);
  double minX = 0, minY = 0, maxX = -1, maxY = -1, area = 0;
  for (std::size_t t = 0; t + 2 < b.indexCount; t += 3) {
    const int i = index[t], j = index[t + 1], k = index[t + 2];
    if (i < 0 || j < 0 || k < 0 || i >= count || j >= count || k >= count) continue;
    const SDL_FPoint &p = v[i].position, &q = v[j].position, &r = v[k].position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y) ||
        !std::isfinite(r.x) || !std::isfinite(r.y))
      continue;
    const double x0 = std::min({p.x, q.x, r.x}), x1 = std::max({p.x, q.x, r.x});
    const double y0 = std::min({p.y, q.y, r.y}), y1 = std::max({p.y, q.y, r.y});
    if (maxX < minX) {
      minX = x0, maxX = x1, minY = y0, maxY = y1;
    } else {
      minX = std::min(minX, x0), maxX = std::max(maxX, x1), minY = std::min(minY, y0), maxY = std::max(maxY, y1);
    }
    area += std::fabs((static_cast<double>(q.x) - p.x) * (static_cast<double>(r.y) - p.y) -
                      (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - p.x)) /
            2;
  }
  if (maxX < minX) return;
  b.bounds = Bounds(minX, minY, maxX, maxY, w, h);
  b.work = std::min(area, static_cast<double>(b.bounds.w) * b.bounds.h);
  // The cover: the largest opaque axis-aligned quad among the triangles (a quad a-b-c-d comes
  // as a-b-c, a-c-d), when the batch is large enough to hold one worth splitting for.
  if (!drawChangesOnly_ || b.work < kMinSplitCover || (b.pixels && b.pixels->opaqueArea.w <= 0)) return;
  const RasterImage* image = b.pixels ? &b.pixels->image : nullptr;
  const SDL_Rect opaque = b.pixels ? b.pixels->opaqueArea : SDL_Rect{0, 0, 0, 0};
  double largest = 0;
  for (std::size_t t = 0; t + 5 < b.indexCount;) {
    const int* q = index + t;
    if (q[3] != q[0] || q[4] != q[2] || q[0] < 0 || q[1] < 0 || q[2] < 0 || q[5] < 0 || q[0] >= count ||
        q[1] >= count || q[2] >= count || q[5] >= count) {
      t += 3;
      continue;
    }
    const SDL_Rect c = SoftwareRaster::QuadCover(image, opaque, v[q[0]], v[q[1]], v[q[2]], v[q[5]], w, h);
    if (static_cast<double>(c.w) * c.h > largest) {
      largest = static_cast<double>(c.w) * c.h;
      b.cover = c;
    }
    t += 6;
  }
}

std::size_t Graphics::PlanClearing(SDL_Color background) {
  const int w = target_->w, h = target_->h;
  const auto rows = static_cast<std::size_t>(h);
  drawing_.assign(rows, Span{w, 0});
  for (const Batch& b : batches_)
    for (int y = b.bounds.y; y < b.bounds.y + b.bounds.h; ++y) {
      Span& s = drawing_[static_cast<std::size_t>(y)];
      s.begin = std::min(s.begin, b.bounds.x);
      s.end = std::max(s.end, b.bounds.x + b.bounds.w);
    }
  // Outside what the last frame drew the target still holds its background; a new background
  // (or a first frame) clears everything.
  if (cleanKnown_ && SameColor(background, cleanColor_) && drawn_.size() == rows) clearSpans_ = drawn_;
  else clearSpans_.assign(rows, Span{0, w});
  // An opaque copy drawn first stores every pixel it covers, so what it covers needs no clear
  // (a background image); where it lies inside a row's span the span is kept whole.
  if (!batches_.empty() && batches_.front().copy && batches_.front().color.a == 255 &&
      batches_.front().pixels->opaque) {
    const Batch& b = batches_.front();
    const SDL_Rect cover = SoftwareRaster::CopyCoverage(b.pixels->image, b.source, b.dest, w, h);
    for (int y = cover.y; y < cover.y + cover.h; ++y) {
      Span& s = clearSpans_[static_cast<std::size_t>(y)];
      const int coverEnd = cover.x + cover.w;
      if (cover.x <= s.begin) s.begin = std::max(s.begin, coverEnd);
      else if (coverEnd >= s.end) s.end = std::min(s.end, cover.x);
    }
  }
  std::size_t pixels = 0;
  for (const Span& s : clearSpans_)
    if (s.begin < s.end) pixels += static_cast<std::size_t>(s.end - s.begin);
  return pixels;
}

void Graphics::DrawRaster(SDL_Color background) {
  const bool locked = SDL_MUSTLOCK(target_);
  if (locked && SDL_LockSurface(target_) != 0) {
    Debug::LogError(std::string("Graphics: cannot lock the headless target: ") + SDL_GetError());
    Invalidate();  // this frame is not in it
    return;
  }
  if (drawChangesOnly_) {
    DrawChanges(background);
    if (locked) SDL_UnlockSurface(target_);
    return;
  }
  clearedPixels_ = PlanClearing(background);
  double work = static_cast<double>(clearedPixels_) * kClearWorkPerPixel;
  for (const Batch& b : batches_) work += b.work + kWorkPerDrawCall;
  if (workers_ && work >= minWorkForBands_) {
    SplitBands();
    const std::function<void(std::size_t)> draw = [this, background](std::size_t i) {
      DrawBand(bands_[i], background);
    };
    workers_->Run(draw);
    bandsUsed_ = static_cast<int>(bands_.size());
  } else {
    DrawBand(whole_ ? *whole_ : bands_.front(), background);
    bandsUsed_ = 1;
  }
  if (locked) SDL_UnlockSurface(target_);
  drawn_.swap(drawing_);
  cleanKnown_ = true;
  cleanColor_ = background;
  damagedPixels_ = static_cast<std::size_t>(target_->w) * static_cast<std::size_t>(target_->h);
  drewWhole_ = true;
  FrameProfile::NoteDrawing(static_cast<std::int64_t>(damagedPixels_), true);
}

bool Graphics::SameBatch(std::size_t i, std::size_t j) const {
  const Batch &a = batches_[i], &b = lastBatches_[j];
  if (a.hash != b.hash || a.pixels != b.pixels || a.copy != b.copy) return false;
  if (a.copy)
    return std::memcmp(&a.source, &b.source, sizeof a.source) == 0 &&
           std::memcmp(&a.dest, &b.dest, sizeof a.dest) == 0 && a.flip == b.flip &&
           std::memcmp(&a.color, &b.color, sizeof a.color) == 0;
  return a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
         (a.vertexCount == 0 || std::memcmp(recordedVertices_.data() + a.firstVertex,
                                            lastVertices_.data() + b.firstVertex,
                                            a.vertexCount * sizeof(SDL_Vertex)) == 0) &&
         (a.indexCount == 0 || std::memcmp(recordedIndices_.data() + a.firstIndex, lastIndices_.data() + b.firstIndex,
                                           a.indexCount * sizeof(int)) == 0);
}

void Graphics::MatchBatches() {
  const std::size_t n = batches_.size(), m = lastBatches_.size();
  matched_.assign(n, 0);
  lastMatched_.assign(m, 0);
  // The unchanged start and end first: most frames differ in a few batches between them.
  std::size_t start = 0;
  while (start < n && start < m && SameBatch(start, start)) matched_[start] = lastMatched_[start] = 1, ++start;
  std::size_t end = 0;
  while (end < n - start && end < m - start && SameBatch(n - 1 - end, m - 1 - end))
    matched_[n - 1 - end] = lastMatched_[m - 1 - end] = 1, ++end;
  // Then the middle, by the shortest edit script (Myers' greedy walk over diagonals k = x − y, x
  // counting this frame's batches and y the last frame's), and back along it to mark the matches.
  const int N = static_cast<int>(n - start - end), M = static_cast<int>(m - start - end);
  if (N == 0 || M == 0) return;
  const int most = std::min(N + M, kMaxEdits), offset = most + 1;
  const std::size_t width = static_cast<std::size_t>(2 * most + 3);
  diagonals_.assign(width, 0);
  trace_.clear();
  auto same = [&](int x, int y) { return SameBatch(start + static_cast<std::size_t>(x), start + static_cast<std::size_t>(y)); };
  int edits = -1;
  for (int d = 0; d <= most && edits < 0; ++d) {
    trace_.insert(trace_.end(), diagonals_.begin(), diagonals_.end());
    int* v = diagonals_.data() + offset;
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[k - 1] < v[k + 1])) ? v[k + 1] : v[k - 1] + 1;
      int y = x - k;
      while (x < N && y < M && same(x, y)) ++x, ++y;
      v[k] = x;
      if (x >= N && y >= M) {
        edits = d;
        break;
      }
    }
  }
  if (edits < 0) return;  // too different: the whole middle counts as changed
  int x = N, y = M;
  auto mark = [&](int i, int j) {
    matched_[start + static_cast<std::size_t>(i)] = 1;
    lastMatched_[start + static_cast<std::size_t>(j)] = 1;
  };
  for (int d = edits; d > 0; --d) {
    const int* v = trace_.data() + static_cast<std::size_t>(d) * width + offset;
    const int k = x - y;
    const int previous = (k == -d || (k != d && v[k - 1] < v[k + 1])) ? k + 1 : k - 1;
    const int px = v[previous], py = px - previous;
    while (x > px && y > py) mark(--x, --y);
    x = px;
    y = py;
  }
  while (x > 0 && y > 0) mark(--x, --y);
}

void Graphics::CollectDamage() {
  const int w = target_->w, h = target_->h;
  const int across = (w + kTilePixels - 1) / kTilePixels, down = (h + kTilePixels - 1) / kTilePixels;
  tiles_.assign(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), 0);
  // The rows of tiles marked, so that a frame that changed in a few places looks only at those.
  int firstRow = down, lastRow = -1;
  // A batch that changed marks the tiles of its bounds, but for those wholly inside the cover of
  // a batch drawn after it that is the same in both frames: there every pixel is that cover's,
  // with only unchanged batches drawn over it (a changed one would mark them itself), in both
  // frames, so it is what the target holds (the world zooming behind a result panel leaves the
  // panel's middle as it was). `covers` lists the frame's unchanged batches with a cover.
  auto mark = [&](const SDL_Rect& r, std::size_t after, const std::vector<Batch>& batches,
                  const std::vector<std::size_t>& covers) {
    if (r.w <= 0 || r.h <= 0) return;
    const int tx0 = r.x / kTilePixels, tx1 = (r.x + r.w - 1) / kTilePixels;
    const int ty0 = r.y / kTilePixels, ty1 = (r.y + r.h - 1) / kTilePixels;
    firstRow = std::min(firstRow, ty0);
    lastRow = std::max(lastRow, ty1);
    // The tiles wholly inside each later cover (a tile at the target's edge ends there).
    struct Hidden {
      int tx0, tx1, ty0, ty1;  // inclusive
    };
    Hidden hidden[8];
    int hides = 0;
    for (auto k = std::upper_bound(covers.begin(), covers.end(), after); k != covers.end() && hides < 8; ++k) {
      const SDL_Rect& c = batches[*k].cover;
      const int right = c.x + c.w, bottom = c.y + c.h;
      const Hidden t{(c.x + kTilePixels - 1) / kTilePixels, (right == w ? across : right / kTilePixels) - 1,
                     (c.y + kTilePixels - 1) / kTilePixels, (bottom == h ? down : bottom / kTilePixels) - 1};
      if (t.tx0 <= std::min(t.tx1, tx1) && std::max(t.tx0, tx0) <= t.tx1 && t.ty0 <= std::min(t.ty1, ty1) &&
          std::max(t.ty0, ty0) <= t.ty1)
        hidden[hides++] = t;
    }
    for (int ty = ty0; ty <= ty1; ++ty) {
      std::uint8_t* row = tiles_.data() + static_cast<std::ptrdiff_t>(ty) * across;
      if (hides == 0) {
        std::fill_n(row + tx0, tx1 - tx0 + 1, std::uint8_t{1});
        continue;
      }
      for (int tx = tx0; tx <= tx1; ++tx) {
        bool under = false;
        for (int k = 0; k < hides && !under; ++k)
          under = tx >= hidden[k].tx0 && tx <= hidden[k].tx1 && ty >= hidden[k].ty0 && ty <= hidden[k].ty1;
        if (!under) row[tx] = 1;
      }
    }
  };
  auto unchangedCovers = [](const std::vector<Batch>& batches, const std::vector<char>& matched,
                            std::vector<std::size_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < batches.size(); ++i)
      if (matched[i] && batches[i].cover.w > 0 && batches[i].cover.w >= kTilePixels && batches[i].cover.h >= kTilePixels)
        out.push_back(i);
  };
  unchangedCovers(batches_, matched_, keptCovers_);
  unchangedCovers(lastBatches_, lastMatched_, lastKeptCovers_);
  for (std::size_t i = 0; i < batches_.size(); ++i)
    if (!matched_[i]) mark(batches_[i].bounds, i, batches_, keptCovers_);
  for (std::size_t j = 0; j < lastBatches_.size(); ++j)
    if (!lastMatched_[j]) mark(lastBatches_[j].bounds, j, lastBatches_, lastKeptCovers_);
  // Runs of damaged tiles, row by row; a run just under one of the same columns extends it.
  struct Open {
    int x0, x1, y0;
  };
  std::vector<Open> open, next;
  damage_.clear();
  auto close = [&](const Open& o, int y1) {
    const int x = o.x0 * kTilePixels, y = o.y0 * kTilePixels;
    damage_.push_back(SDL_Rect{x, y, std::min(w, o.x1 * kTilePixels) - x, std::min(h, y1 * kTilePixels) - y});
  };
  // From the first marked row to the row after the last, where every run still open ends.
  for (int ty = firstRow; ty <= std::min(lastRow + 1, down); ++ty) {
    next.clear();
    std::size_t o = 0;
    for (int tx = 0; ty < down && tx < across;) {
      if (!tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx)]) {
        ++tx;
        continue;
      }
      const int x0 = tx;
      while (tx < across && tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx)]) ++tx;
      // Runs come in column order in both rows.
      while (o < open.size() && open[o].x0 < x0) close(open[o++], ty);
      if (o < open.size() && open[o].x0 == x0 && open[o].x1 == tx) next.push_back(open[o++]);
      else next.push_back({x0, tx, ty});
    }
    while (o < open.size()) close(open[o++], ty);
    open.swap(next);
  }
}

void Graphics::DrawChanges(SDL_Color background) {
  const int w = target_->w, h = target_->h;
  const SDL_Rect all{0, 0, w, h};
  const bool whole = !lastKnown_ || !SameColor(background, lastColor_) || target_->pixels != lastPixels_ ||
                     w != lastSize_.w || h != lastSize_.h || target_->pitch != lastSize_.x;
  if (whole) {
    damage_.assign(1, all);
  } else {
    MatchBatches();
    CollectDamage();
  }
  keptUsable_ = KeepFirstCopy();
  // The damage cut into pieces by the covers over it.
  covers_.clear();
  for (std::size_t i = 0; i < batches_.size(); ++i)
    if (batches_[i].cover.w > 0) covers_.push_back(i);
  pieces_.clear();
  for (const SDL_Rect& r : damage_) PlanPieces(r, covers_.size());
  // The work by row of what is cleared and drawn again, spread as in SplitBands.
  rowWork_.assign(static_cast<std::size_t>(h) + 1, 0);
  std::size_t cleared = 0, damaged = 0, covered = 0;
  double work = 0;
  for (const SDL_Rect& r : damage_) damaged += static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
  for (const Piece& p : pieces_) {
    const SDL_Rect& r = p.rect;
    const auto area = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h);
    if (p.clear) {
      cleared += area;
      rowWork_[static_cast<std::size_t>(r.y)] += r.w * kClearWorkPerPixel;
      rowWork_[static_cast<std::size_t>(r.y + r.h)] -= r.w * kClearWorkPerPixel;
      work += static_cast<double>(area) * kClearWorkPerPixel;
    } else {
      covered += area;
    }
    for (std::size_t i = p.first; i < batches_.size(); ++i) {
      const Batch& b = batches_[i];
      SDL_Rect part;
      if (!Intersect(b.bounds, r, part)) continue;
      const double perRow = b.work / b.bounds.h * part.w / b.bounds.w;
      rowWork_[static_cast<std::size_t>(part.y)] += perRow;
      rowWork_[static_cast<std::size_t>(part.y + part.h)] -= perRow;
      work += perRow * part.h + kWorkPerDrawCall;
    }
  }
  keptPixels_ = 0;
  if (keptUsable_)
    for (const Piece& p : pieces_)
      if (!p.clear && p.first == 0) keptPixels_ += static_cast<std::size_t>(p.rect.w) * static_cast<std::size_t>(p.rect.h);
  clearedPixels_ = cleared;
  damagedPixels_ = damaged;
  coveredPixels_ = covered;
  drewWhole_ = damaged == static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (workers_ && work >= minWorkForBands_) {
    double density = 0, total = 0;
    for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
      density += rowWork_[y];
      rowWork_[y] = std::max(0.0, density) + 1;
      total += rowWork_[y];
    }
    CutBands(total);
    const std::function<void(std::size_t)> draw = [this, background](std::size_t i) {
      DrawDamageInBand(bands_[i], background);
    };
    workers_->Run(draw);
    bandsUsed_ = static_cast<int>(bands_.size());
  } else if (!damage_.empty()) {
    SoftwareRaster& raster = whole_ ? *whole_ : bands_.front();
    raster.SetClip(all);
    DrawDamageInBand(raster, background);
    bandsUsed_ = 1;
  } else {
    bandsUsed_ = 1;
  }
  lastKnown_ = true;
  lastColor_ = background;
  lastPixels_ = target_->pixels;
  lastSize_ = SDL_Rect{target_->pitch, 0, w, h};
  lastBatches_.swap(batches_);
  lastVertices_.swap(recordedVertices_);
  lastIndices_.swap(recordedIndices_);
  FrameProfile::NoteDrawing(static_cast<std::int64_t>(damaged),
                            damaged == static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
}

void Graphics::DrawDamageInBand(SoftwareRaster& raster, SDL_Color background) const {
  const std::uint32_t value = PackArgb(background);
  auto* pixels = static_cast<std::uint32_t*>(target_->pixels);
  const int stride = target_->pitch / 4;
  const SDL_Rect rows{0, raster.clipTop(), target_->w, raster.clipBottom() - raster.clipTop()};
  for (const Piece& p : pieces_) {
    SDL_Rect clip;
    if (!Intersect(p.rect, rows, clip)) continue;
    if (p.clear)
      for (int y = clip.y; y < clip.y + clip.h; ++y)
        std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * stride + clip.x, clip.w, value);
    raster.SetClip(clip);
    std::size_t from = p.first;
    if (from == 0 && !p.clear && keptUsable_) {
      // The still first copy's rows, as it drew them (the piece lies within its cover).
      for (int y = clip.y; y < clip.y + clip.h; ++y)
        std::copy_n(kept_.argb.data() + static_cast<std::ptrdiff_t>(y) * kept_.width + clip.x, clip.w,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride + clip.x);
      from = 1;
    }
    for (std::size_t i = from; i < batches_.size(); ++i) {
      const Batch& b = batches_[i];
      SDL_Rect part;
      if (!Intersect(b.bounds, clip, part)) continue;
      const RasterImage* image = b.pixels ? &b.pixels->image : nullptr;
      if (b.copy) raster.DrawCopy(*image, b.source, b.dest, b.flip, b.color);
      else
        raster.DrawTriangles(image, recordedVertices_.data() + b.firstVertex, static_cast<int>(b.vertexCount),
                             recordedIndices_.data() + b.firstIndex, static_cast<int>(b.indexCount));
    }
  }
  raster.SetClip(rows);
}

bool Graphics::KeepFirstCopy() {
  const int w = target_->w, h = target_->h;
  const Batch* first = batches_.empty() ? nullptr : &batches_.front();
  if (!drawChangesOnly_ || !first || !first->copy || first->cover.w <= 0 || !first->pixels) {
    kept_ = {};
    return false;
  }
  KeptCopy& k = kept_;
  const bool same = k.pixels == first->pixels && k.width == w && k.height == h && k.flip == first->flip &&
                    std::memcmp(&k.source, &first->source, sizeof k.source) == 0 &&
                    std::memcmp(&k.dest, &first->dest, sizeof k.dest) == 0 &&
                    std::memcmp(&k.cover, &first->cover, sizeof k.cover) == 0 &&
                    std::memcmp(&k.color, &first->color, sizeof k.color) == 0;
  if (!same) {
    // A new first copy, or one that moves (a zoom): kept, not drawn, until it holds still.
    k.pixels = first->pixels;
    k.source = first->source;
    k.dest = first->dest;
    k.cover = first->cover;
    k.flip = first->flip;
    k.color = first->color;
    k.width = w;
    k.height = h;
    k.drawn = false;
    k.drawnRows = 0;
    return false;
  }
  if (k.drawn) return true;
  // Held still: its picture is drawn a share of the rows a frame, so that no frame pays for all
  // of it, and copied once whole.
  if (k.argb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    k.argb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  const int share = (k.cover.h + kKeptDrawnInFrames - 1) / kKeptDrawnInFrames;
  const int top = k.cover.y + k.drawnRows, rows = std::min(share, k.cover.h - k.drawnRows);
  SoftwareRaster raster(k.argb.data(), w, h, w, top, top + rows);
  raster.SetClip({k.cover.x, top, k.cover.w, rows});
  raster.DrawCopy(first->pixels->image, first->source, first->dest, first->flip, first->color);
  k.drawnRows += rows;
  k.drawn = k.drawnRows >= k.cover.h;
  return false;
}

void Graphics::PlanPieces(const SDL_Rect& clip, std::size_t coversBefore) {
  // A cover stores every pixel of it whatever was beneath, so there the drawing starts with its
  // batch and nothing is cleared (a backdrop, a curtain, a panel). Only covers before it can be
  // worth it round it: a later one would have been taken instead.
  for (std::size_t c = coversBefore; c-- > 0 && pieces_.size() < kMostPieces;) {
    const std::size_t k = covers_[c];
    SDL_Rect in;
    if (!Intersect(batches_[k].cover, clip, in)) continue;
    const bool whole = in.x == clip.x && in.y == clip.y && in.w == clip.w && in.h == clip.h;
    if (!whole && !WorthSplitting(clip, in, k)) continue;
    pieces_.push_back({in, k, false});
    // Above and below it across the whole clip (longer spans), then either side of it.
    const int right = in.x + in.w, bottom = in.y + in.h;
    if (in.y > clip.y) PlanPieces({clip.x, clip.y, clip.w, in.y - clip.y}, c);
    if (bottom < clip.y + clip.h) PlanPieces({clip.x, bottom, clip.w, clip.y + clip.h - bottom}, c);
    if (in.x > clip.x) PlanPieces({clip.x, in.y, in.x - clip.x, in.h}, c);
    if (right < clip.x + clip.w) PlanPieces({right, in.y, clip.x + clip.w - right, in.h}, c);
    return;
  }
  pieces_.push_back({clip, 0, true});
}

bool Graphics::WorthSplitting(const SDL_Rect& clip, const SDL_Rect& inside, std::size_t k) const {
  const double area = static_cast<double>(inside.w) * inside.h;
  if (area < kMinSplitCover) return false;
  // Saved: clearing the cover's part and drawing there what the batches before it drew. Spent:
  // each part round it sets up again every batch touching the clip (at most four parts).
  double saved = area * kClearWorkPerPixel, touching = 0;
  for (std::size_t i = 0; i < batches_.size(); ++i) {
    const Batch& b = batches_[i];
    SDL_Rect part;
    if (!Intersect(b.bounds, clip, part)) continue;
    ++touching;
    if (i < k && Intersect(b.bounds, inside, part))
      saved += b.work * (static_cast<double>(part.w) * part.h) / (static_cast<double>(b.bounds.w) * b.bounds.h);
  }
  const int parts = (inside.y > clip.y) + (inside.y + inside.h < clip.y + clip.h) + (inside.x > clip.x) +
                    (inside.x + inside.w < clip.x + clip.w);
  return saved > parts * touching * kWorkPerDrawCall;
}

void Graphics::SplitBands() {
  // Work per row: each batch's spread evenly over its rows (a running sum of steps where its rows
  // begin and end), plus the row's clearing. The bands are then cut where the running total
  // passes each equal share, so a frame whose sprites crowd into a few rows still gives every
  // thread its part.
  const int h = target_->h;
  const auto rows = static_cast<std::size_t>(h);
  rowWork_.assign(rows + 1, 0);
  for (const Batch& b : batches_) {
    if (b.bounds.h <= 0) continue;
    const double perRow = b.work / b.bounds.h;
    rowWork_[static_cast<std::size_t>(b.bounds.y)] += perRow;
    rowWork_[static_cast<std::size_t>(b.bounds.y + b.bounds.h)] -= perRow;
  }
  double density = 0, total = 0;
  for (std::size_t y = 0; y < rows; ++y) {
    density += rowWork_[y];
    const Span& c = clearSpans_[y];
    rowWork_[y] = std::max(0.0, density) + (c.begin < c.end ? (c.end - c.begin) * kClearWorkPerPixel : 0) + 1;
    total += rowWork_[y];
  }
  CutBands(total);
}

void Graphics::CutBands(double total) {
  const int h = target_->h;
  const auto rows = static_cast<std::size_t>(h);
  const std::size_t n = bands_.size();
  auto* pixels = static_cast<std::uint32_t*>(target_->pixels);
  int top = 0;
  double sum = 0;
  std::size_t y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int bottom = h;
    if (i + 1 < n) {
      const double share = total * static_cast<double>(i + 1) / static_cast<double>(n);
      while (y < rows && sum + rowWork_[y] <= share) sum += rowWork_[y++];
      bottom = std::max(top, static_cast<int>(y));
    }
    bands_[i] = SoftwareRaster(pixels, target_->w, h, target_->pitch / 4, top, bottom);
    top = bottom;
  }
}

void Graphics::DrawBand(SoftwareRaster& raster, SDL_Color background) const {
  const std::uint32_t value = PackArgb(background);
  auto* pixels = static_cast<std::uint32_t*>(target_->pixels);
  const int stride = target_->pitch / 4;
  for (int y = raster.clipTop(); y < raster.clipBottom(); ++y) {
    const Span& s = clearSpans_[static_cast<std::size_t>(y)];
    if (s.begin < s.end) std::fill(pixels + static_cast<std::ptrdiff_t>(y) * stride + s.begin,
                                   pixels + static_cast<std::ptrdiff_t>(y) * stride + s.end, value);
  }
  const float top = static_cast<float>(raster.clipTop()), bottom = static_cast<float>(raster.clipBottom());
  for (const Batch& b : batches_) {
    const RasterImage* image = b.pixels ? &b.pixels->image : nullptr;
    if (b.copy) {
      if (b.dest.y + b.dest.h <= top - 1 || b.dest.y >= bottom + 1) continue;
      raster.DrawCopy(*image, b.source, b.dest, b.flip, b.color);
      continue;
    }
    raster.DrawTriangles(image, recordedVertices_.data() + b.firstVertex, static_cast<int>(b.vertexCount),
                         recordedIndices_.data() + b.firstIndex, static_cast<int>(b.indexCount));
  }
}

bool Graphics::TextureSize(SDL_Texture* texture, int& w, int& h) const {
  if (const auto* pixels = PixelsOf(texture)) {
    w = (*pixels)->image.width;
    h = (*pixels)->image.height;
    return true;
  }
  return SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) == 0;
}

SDL_Texture* Graphics::TextureFor(const Sprite& sprite, float pixelsPerUnit) {
  Entry& e = textures_[sprite.serial()];
  if (e.failed) return nullptr;
  e.sprite = sprite.weak_from_this();
  float scale = 1;
  if (sprite.isVector()) {
    // The sprite's current texture (the first) serves while it was made for at most 1% less
    // and at most a raster step and a little more (kLeastServed) than is wanted; else it is
    // made again for the size wanted, unless a texture of that very scale is still kept from
    // before, which then becomes the current one. So a sprite drawn at two sizes in each frame
    // is not rasterised twice a frame.
    const float wanted = std::max(pixelsPerUnit / sprite.pixelsPerUnit(), 1.0f / 64);
    if (!e.textures.empty()) {
      Texture& current = e.textures.front();
      if (wanted <= current.scale * kUnseenMagnification && wanted >= current.scale * kLeastServed) {
        current.used = frame_;
        e.outSince = kNotOut;
        return current.texture;
      }
    }
    scale = std::exp2(std::ceil(std::log2(wanted / kUnseenMagnification) * kRasterStepsPerOctave) /
                      kRasterStepsPerOctave);
    const float largest = static_cast<float>(std::max(sprite.width(), sprite.height()));
    if (largest * scale > kMaxRasterPixels) scale = kMaxRasterPixels / largest;
    auto kept = std::find_if(e.textures.begin(), e.textures.end(), [&](const Texture& t) { return t.scale == scale; });
    if (kept != e.textures.end()) {
      kept->used = frame_;
      std::rotate(e.textures.begin(), kept, kept + 1);
      return e.textures.front().texture;
    }
    if (!e.textures.empty() && wanted <= e.textures.front().scale * kMostMagnified) {
      // A zoom or a resize changes the wanted scale every frame: the texture it has is drawn
      // scaled (magnified at most kMostMagnified times) until the scale has stayed put for a
      // moment (the first ask of each frame counts), or has been away from the texture's for
      // longer than a zoom lasts (a scale that never rests), and only then rasterised again.
      if (e.outSince == kNotOut) e.outSince = frame_;
      if (e.seenFrame != frame_) {
        e.seenFrame = frame_;
        if (std::fabs(wanted - e.lastWanted) > e.lastWanted * 1e-3f) {
          e.lastWanted = wanted;
          e.steadySince = frame_;
        }
      }
      if (frame_ - e.steadySince < kSettleFrames && frame_ - e.outSince < kMostWaitFrames) {
        e.textures.front().used = frame_;
        return e.textures.front().texture;
      }
    }
  } else if (!e.textures.empty()) {
    e.textures.front().used = frame_;
    return e.textures.front().texture;
  }
  // The image as straight-alpha ARGB: an SVG's from the raster cache or rasterised (and then
  // kept in the cache); a bitmap's converted from its pixels.
  RasterCache::Image image;
  if (sprite.isVector()) {
    RasterCache* cache = RasterCache::Shared();
    const RasterCache::Key key{sprite.contentHash(), sprite.contentSize(), sprite.width(), sprite.height(), scale};
    if (cache && cache->Load(key, image)) {
      ++cacheHits_;
    } else {
      SurfacePtr raster = sprite.Rasterize(scale);
      ++rasterisations_;
      if (raster && ToArgb(*raster, image) && cache) cache->Store(key, image);
    }
  } else if (const SDL_Surface* bitmap = sprite.bitmap()) {
    ToArgb(*bitmap, image);
  }
  SDL_Texture* texture = nullptr;
  std::shared_ptr<Pixels> argb;
  if (image.argb) {
    if (target_) {
      // The raster draws from its own copy; the SDL texture is only the handle renderers hold,
      // so it need not hold the pixels a second time.
      texture = SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
      if (texture) {
        argb = std::make_shared<Pixels>();
        argb->argb = image.argb;
        // Sampled as the window's renderer samples the texture (linear, set below).
        argb->image = {argb->argb.get(), image.width, image.height, image.width, true, false};
        argb->opaqueArea = SoftwareRaster::OpaqueArea(argb->image);
        argb->opaque = argb->opaqueArea.w == image.width && argb->opaqueArea.h == image.height;
        argb->image.opaque = argb->opaque;
      }
    } else {
      texture = SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width,
                                  image.height);
      if (texture && SDL_UpdateTexture(texture, nullptr, image.argb.get(), image.width * 4) != 0) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
      }
    }
  }
  if (!texture) {
    Debug::LogError("Graphics: cannot make a texture of the sprite '" + sprite.name() + "': " + SDL_GetError());
    e.failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  if (e.textures.size() >= kMaxTexturesPerSprite) {
    // The one asked for longest ago makes way (kept until this frame is drawn).
    auto oldest = std::min_element(e.textures.begin(), e.textures.end(),
                                   [](const Texture& a, const Texture& b) { return a.used < b.used; });
    RetireTexture(*oldest);
    e.textures.erase(oldest);
  }
  owners_[texture] = argb;
  e.textures.insert(e.textures.begin(), Texture{texture, scale, std::move(argb), frame_});
  e.lastWanted = scale;
  e.steadySince = frame_;
  e.outSince = kNotOut;
  return texture;
}

void Graphics::DropUnused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    Entry& e = it->second;
    if (e.sprite.expired()) {
      DestroyTextures(e);
      it = textures_.erase(it);
      continue;
    }
    // Of a sprite's textures, the current one stays and so do those this frame asked for (a
    // sprite not drawn for a while keeps one texture, as it always has).
    if (e.textures.size() > 1) {
      for (std::size_t i = 1; i < e.textures.size(); ++i)
        if (e.textures[i].used != frame_) DestroyTexture(e.textures[i]);
      e.textures.erase(std::remove_if(e.textures.begin(), e.textures.end(),
                                      [](const Texture& t) { return t.texture == nullptr; }),
                       e.textures.end());
    }
    ++it;
  }
}

}  // namespace skewers
