/*
 * Draws a frame's enabled renderers in sorted order, either directly on one SDL renderer or, after
 * UseBands, in horizontal strips on several threads. Submit and SubmitCopy draw at once in the
 * first case and record batches in the second, which DrawBands then replays into every strip.
 * TextureFor caches one texture per sprite and rasterises a vector sprite again when its scale no
 * longer fits. Batches and owners_ point into that cache, so its entries must stay in place until
 * the frame is drawn.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/RenderContext.h"
#include "platform/Renderer.h"
#include "platform/SortingLayer.h"
#include "platform/Sprite.h"
#include "platform/Transform.h"

namespace skewers {
namespace {
/// An SVG is never rasterised larger than this many pixels on a side (GPU texture limits of
/// modest hardware, and memory: 4096² RGBA is 64 MiB).
constexpr float kMaxRasterPixels = 4096;
/// Raster scales are rounded up to steps of a quarter octave, so that a zoom tween does not
/// rasterise again every frame.
constexpr float kRasterStepsPerOctave = 4;

/// One scaled copy, modulated by `color`; the texture's modulation is put back to none so the
/// triangles drawn with it later are not tinted (SDL reads it when the copy is queued).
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
  // Starts count - 1 threads, since index 0 belongs to the thread that calls Run.
  explicit Workers(std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) threads.emplace_back([this, i] { Loop(i); });
  }
  ~Workers() {
    {
      // Set under the mutex, so a thread between testing its condition and falling asleep cannot
      // miss the wake-up.
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }
  void Run(const std::function<void(std::size_t)>& fn) {
    {
      std::lock_guard lock(mutex);
      // Only the address is kept. The caller's function stays alive because Run returns after the
      // last thread has finished with it.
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
        // Comparing rounds makes each thread take a job once: a spurious wake finds the same round
        // and sleeps on, and a job posted before the thread got here is still seen.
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
  // Joins the threads before the bands they draw with are destroyed.
  workers_.reset();
  for (auto& [serial, e] : textures_) DestroyTextures(e);
  for (Band& b : bands_)
    if (b.renderer) SDL_DestroyRenderer(b.renderer);
}

void Graphics::DestroyTextures(Entry& e) {
  if (e.texture) {
    // The owner record goes with the texture, so Submit cannot reach an entry through a destroyed
    // one.
    owners_.erase(e.texture);
    SDL_DestroyTexture(e.texture);
  }
  for (SDL_Texture* t : e.bandTextures)
    if (t) SDL_DestroyTexture(t);
  e.texture = nullptr;
  e.bandTextures.clear();
}

bool Graphics::UseBands(SDL_Surface& target, int bands) {
  workers_.reset();
  for (Band& b : bands_)
    if (b.renderer) SDL_DestroyRenderer(b.renderer);
  bands_.clear();
  for (auto& [serial, e] : textures_) DestroyTextures(e);  // made again, with their pixels kept
  if (bands <= 1) return true;
  // Gives every band at least one row.
  bands = std::min(bands, target.h);
  for (int i = 0; i < bands; ++i) {
    Band b;
    // Multiplying before dividing leaves no gaps or overlaps, as each band ends where the next
    // begins. For 100 rows in 3 bands the starts are 0, 33 and 66, and the last band takes 34
    // rows.
    b.y0 = target.h * i / bands;
    const int y1 = target.h * (i + 1) / bands;
    // The surface borrows the target's pixels without copying them, so bands draw straight into
    // the target, which must outlive them.
    b.surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(static_cast<std::uint8_t*>(target.pixels) + b.y0 * target.pitch,
                                                       target.w, y1 - b.y0, target.format->BitsPerPixel,
                                                       target.pitch, target.format->format));
    if (b.surface) b.renderer = SDL_CreateSoftwareRenderer(b.surface.get());
    if (!b.renderer) {
      Debug::LogWarning(std::string("Graphics: cannot draw in bands, drawing in one piece: ") + SDL_GetError());
      // The failed band joins the list so that the call below releases it with the others. That
      // call returns early for one band, so it does not recurse further.
      bands_.emplace_back(std::move(b));
      UseBands(target, 1);
      return false;
    }
    SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_BLEND);
    bands_.push_back(std::move(b));
  }
  workers_ = std::make_unique<Workers>(bands_.size());
  return true;
}

void Graphics::DrawFrame() {
  Camera* camera = Camera::main();
  const SDL_Color bg = ToSdlColor(camera ? camera->backgroundColor() : Color{0, 0, 0, 1});
  // With bands in use, each band clears its own rows in DrawBand.
  if (bands_.empty()) {
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(&renderer_, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(&renderer_);
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
  }
  batches_.clear();
  recordedVertices_.clear();
  recordedIndices_.clear();
  renderersDrawn_ = 0;
  drawCalls_ = 0;
  if (camera && Engine::Current()) {
    struct Item {
      int layer;
      int order;
      float z;
      std::size_t index;
      Renderer* renderer;
    };
    std::vector<Item> items;
    std::size_t index = 0;
    for (Renderer* r : Engine::Current()->FindObjectsOfType<Renderer>()) {
      ++index;
      if (!r->enabled()) continue;
      items.push_back({SortingLayer::GetLayerValueFromName(r->sortingLayerName()), r->sortingOrder(),
                       r->transform().position().z, index, r});
    }
    // Layer decides first, then order, then depth: with equal layer and order, z 5 is drawn before
    // z 1 and ends up beneath it. The index settles full ties, because std::sort is not stable and
    // equal sprites could otherwise swap places.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.z != b.z) return a.z > b.z;  // farther (larger z) first
      return a.index < b.index;
    });
    RenderContext context(*this, *camera);
    for (const Item& item : items) item.renderer->Draw(context);
    context.Flush();
    renderersDrawn_ = static_cast<int>(items.size());
    drawCalls_ = context.drawCalls();
  }
  // Runs without a camera too: no batches are recorded then, and the bands are just cleared to
  // black.
  if (!bands_.empty()) DrawBands(bg);
  // Comes last because the recorded batches point to cache entries that this may erase.
  DropUnused();
}

void Graphics::Submit(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices) {
  if (bands_.empty()) {
    SDL_RenderGeometry(&renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    return;
  }
  Batch b;
  // A null texture is valid and leaves the entry null, which draws plain coloured triangles.
  if (texture) {
    auto it = owners_.find(texture);
    if (it == owners_.end()) return;  // not one of ours
    b.entry = it->second;
  }
  // Indices stay relative to their own batch. After a batch of 4 vertices and 6 indices, the next
  // starts at vertex 4 and index 6, and its index 0 still means its own first vertex.
  b.firstVertex = recordedVertices_.size();
  b.vertexCount = vertices.size();
  b.firstIndex = recordedIndices_.size();
  b.indexCount = indices.size();
  recordedVertices_.insert(recordedVertices_.end(), vertices.begin(), vertices.end());
  recordedIndices_.insert(recordedIndices_.end(), indices.begin(), indices.end());
  batches_.push_back(b);
}

void Graphics::SubmitCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest,
                          SDL_RendererFlip flip, SDL_Color color) {
  if (bands_.empty()) {
    CopyScaled(&renderer_, texture, source, dest, flip, color);
    return;
  }
  auto it = owners_.find(texture);
  if (it == owners_.end()) return;  // not one of ours
  Batch b;
  b.entry = it->second;
  b.copy = true;
  b.source = source;
  b.dest = dest;
  b.flip = flip;
  b.color = color;
  batches_.push_back(b);
}

void Graphics::DrawBands(SDL_Color background) {
  // Band textures are made here, on the main thread; the threads only draw with them.
  for (const Batch& b : batches_) {
    if (!b.entry || !b.entry->bandTextures.empty()) continue;
    for (const Band& band : bands_) {
      // An SDL texture works only with the renderer that made it, so every band needs its own,
      // built from the kept pixels.
      SDL_Texture* t = b.entry->pixels ? SDL_CreateTextureFromSurface(band.renderer, b.entry->pixels.get()) : nullptr;
      if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      }
      // A failed texture is stored as null too, so that positions in the list keep matching band
      // numbers. DrawBand skips it.
      b.entry->bandTextures.push_back(t);
    }
  }
  const std::function<void(std::size_t)> draw = [this, background](std::size_t i) { DrawBand(i, background); };
  // The threads read the batches and recorded vertices without a lock, so nothing may be submitted
  // until Run returns.
  workers_->Run(draw);
}

void Graphics::DrawBand(std::size_t index, SDL_Color background) {
  const Band& band = bands_[index];
  SDL_Renderer* r = band.renderer;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, background.r, background.g, background.b, background.a);
  SDL_RenderClear(r);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  const float top = static_cast<float>(band.y0), bottom = top + static_cast<float>(band.surface->h);
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (const Batch& b : batches_) {
    SDL_Texture* texture = b.entry ? b.entry->bandTextures[index] : nullptr;
    if (b.entry && !texture) continue;
    if (b.copy) {
      // SDL clips the copy to the band's surface.
      if (b.dest.y + b.dest.h <= top || b.dest.y >= bottom) continue;
      SDL_FRect dest = b.dest;
      // A copy at y 30 in a band starting at row 33 lands at -3, and its upper part is cut off
      // there.
      dest.y -= top;
      CopyScaled(r, texture, b.source, dest, b.flip, b.color);
      continue;
    }
    const SDL_Vertex* v = recordedVertices_.data() + b.firstVertex;
    const int* idx = recordedIndices_.data() + b.firstIndex;
    // Only the triangles that reach into this band, moved to the band's own rows.
    indices.clear();
    // Adding to t rather than subtracting from the unsigned count avoids a wrap when the batch has
    // no indices. An incomplete last triple is left out.
    for (std::size_t t = 0; t + 2 < b.indexCount; t += 3) {
      const float y0 = v[idx[t]].position.y, y1 = v[idx[t + 1]].position.y, y2 = v[idx[t + 2]].position.y;
      // A triangle that crosses a border is kept by each band it touches, and each draws its own
      // part.
      if (std::max({y0, y1, y2}) < top || std::min({y0, y1, y2}) >= bottom) continue;
      indices.insert(indices.end(), {idx[t], idx[t + 1], idx[t + 2]});
    }
    if (indices.empty()) continue;
    // All the batch's vertices are copied, even for a few triangles, so the indices need no
    // renumbering.
    vertices.assign(v, v + b.vertexCount);
    for (SDL_Vertex& vert : vertices) vert.position.y -= top;
    SDL_RenderGeometry(r, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
  }
  // SDL may queue draw commands. Flushing puts the pixels into the shared target before this band
  // counts as done.
  SDL_RenderFlush(r);
}

SDL_Texture* Graphics::TextureFor(const Sprite& sprite, float pixelsPerUnit) {
  Entry& e = textures_[sprite.serial()];
  // A sprite that failed once is not tried or logged again while its entry lasts.
  if (e.failed) return nullptr;
  e.sprite = sprite.weak_from_this();
  float scale = 1;
  if (sprite.isVector()) {
    // The lower limit keeps the logarithm below finite when the requested size is zero.
    const float wanted = std::max(pixelsPerUnit / sprite.pixelsPerUnit(), 1.0f / 64);
    // A texture is reused from half its scale up to 1% above it, so shrinking a sprite a little
    // does not rasterise it again.
    if (e.texture && wanted <= e.scale * 1.01f && wanted >= e.scale * 0.5f) return e.texture;
    // For 250 pixels per unit and a sprite of 100, wanted is 2.5. Its log2 of 1.32 rounds up to
    // 1.5, giving a scale of about 2.83.
    scale = std::exp2(std::ceil(std::log2(wanted) * kRasterStepsPerOctave) / kRasterStepsPerOctave);
    const float largest = static_cast<float>(std::max(sprite.width(), sprite.height()));
    // A side of 2048 at scale 2.83 would pass the limit, so the scale becomes 4096 / 2048 = 2.
    if (largest * scale > kMaxRasterPixels) scale = kMaxRasterPixels / largest;
  } else if (e.texture) {
    return e.texture;
  }
  SurfacePtr pixels = sprite.Rasterize(scale);
  SDL_Texture* texture = pixels ? SDL_CreateTextureFromSurface(&renderer_, pixels.get()) : nullptr;
  if (!texture) {
    Debug::LogError("Graphics: cannot make a texture of the sprite '" + sprite.name() + "': " + SDL_GetError());
    e.failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  // Drops the band textures as well, so DrawBands builds them again from the new pixels.
  DestroyTextures(e);
  e.texture = texture;
  e.scale = scale;
  owners_[texture] = &e;
  if (!bands_.empty()) e.pixels = std::move(pixels);
  return texture;
}

void Graphics::DropUnused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // The weak pointer does not keep the sprite alive; it shows when the last owner has let go.
    if (it->second.sprite.expired()) {
      DestroyTextures(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace skewers
