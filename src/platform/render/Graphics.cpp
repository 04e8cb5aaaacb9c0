#include "platform/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Debug.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SortingLayer.h"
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

void Graphics::DestroyTextures(Entry& e) {
  if (e.texture) {
    owners_.erase(e.texture);
    SDL_DestroyTexture(e.texture);
  }
  e.texture = nullptr;
  e.pixels.reset();
}

void Graphics::RetireTexture(Entry& e) {
  if (e.texture) {
    owners_.erase(e.texture);
    retired_.emplace(e.texture, std::move(e.pixels));
  }
  e.texture = nullptr;
  e.pixels.reset();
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
  target_ = nullptr;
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
  if (bands > 1) workers_ = std::make_unique<Workers>(bands_.size());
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
    for (Renderer* r : Engine::Current()->FindObjectsOfType<Renderer>()) {
      ++index;
      if (!r->enabled()) continue;
      if (r->drawsInScreenSpace()) {
        onScreen.push_back({0, r->sortingOrder(), 0, index, r});
      } else if (camera) {
        items.push_back({SortingLayer::GetLayerValueFromName(r->sortingLayerName()), r->sortingOrder(),
                         r->transform().position().z, index, r});
      }
    }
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
  if (auto it = owners_.find(texture); it != owners_.end()) return it->second->pixels ? &it->second->pixels : nullptr;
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
  batches_.push_back(std::move(b));
}

void Graphics::DrawRaster(SDL_Color background) {
  const bool locked = SDL_MUSTLOCK(target_);
  if (locked && SDL_LockSurface(target_) != 0) {
    Debug::LogError(std::string("Graphics: cannot lock the headless target: ") + SDL_GetError());
    return;
  }
  if (workers_) {
    const std::function<void(std::size_t)> draw = [this, background](std::size_t i) {
      DrawBand(bands_[i], background);
    };
    workers_->Run(draw);
  } else {
    DrawBand(bands_.front(), background);
  }
  if (locked) SDL_UnlockSurface(target_);
}

void Graphics::DrawBand(SoftwareRaster& raster, SDL_Color background) const {
  raster.Clear(background);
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

SDL_Texture* Graphics::TextureFor(const Sprite& sprite, float pixelsPerUnit) {
  Entry& e = textures_[sprite.serial()];
  if (e.failed) return nullptr;
  e.sprite = sprite.weak_from_this();
  float scale = 1;
  if (sprite.isVector()) {
    const float wanted = std::max(pixelsPerUnit / sprite.pixelsPerUnit(), 1.0f / 64);
    if (e.texture && wanted <= e.scale * 1.01f && wanted >= e.scale * 0.5f) return e.texture;
    scale = std::exp2(std::ceil(std::log2(wanted) * kRasterStepsPerOctave) / kRasterStepsPerOctave);
    const float largest = static_cast<float>(std::max(sprite.width(), sprite.height()));
    if (largest * scale > kMaxRasterPixels) scale = kMaxRasterPixels / largest;
  } else if (e.texture) {
    return e.texture;
  }
  SurfacePtr pixels = sprite.Rasterize(scale);
  SDL_Texture* texture = pixels ? SDL_CreateTextureFromSurface(&renderer_, pixels.get()) : nullptr;
  std::shared_ptr<Pixels> argb;
  if (texture && target_) {
    // The raster's copy, straight-alpha ARGB like the target.
    argb = std::make_shared<Pixels>();
    argb->argb.resize(static_cast<std::size_t>(pixels->w) * static_cast<std::size_t>(pixels->h));
    if (SDL_ConvertPixels(pixels->w, pixels->h, pixels->format->format, pixels->pixels, pixels->pitch,
                          SDL_PIXELFORMAT_ARGB8888, argb->argb.data(), pixels->w * 4) != 0) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    } else {
      // Sampled as the window's renderer samples the texture (linear, set below).
      argb->image = {argb->argb.data(), pixels->w, pixels->h, pixels->w, true};
    }
  }
  if (!texture) {
    Debug::LogError("Graphics: cannot make a texture of the sprite '" + sprite.name() + "': " + SDL_GetError());
    e.failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  RetireTexture(e);
  e.texture = texture;
  e.scale = scale;
  owners_[texture] = &e;
  e.pixels = std::move(argb);
  return texture;
}

void Graphics::DropUnused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.sprite.expired()) {
      DestroyTextures(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace skewers
