// Graphics: the render pass of one SDL renderer, and the textures it owns.
//
// Each frame: clear to the main camera's background colour, collect every enabled Renderer on
// an active object, sort them (sorting layer, order in layer, z with farther first, hierarchy
// order) and let each draw through a RenderContext. With no camera the frame is cleared to
// black and nothing is drawn.
//
// Textures are made from sprites on first use and kept per sprite; a texture whose sprite is
// gone is freed at the end of the next frame. An SVG sprite is rasterised for the pixel size it
// is drawn at and rasterised again when it is drawn much larger (or less than half as large).
//
// Headless frames may be drawn in horizontal bands (UseBands): the frame's triangles are
// recorded, then each band of the target surface is drawn by its own SDL software renderer on
// its own thread (started once, kept waiting between frames), and the bands are joined before
// the frame is presented. SDL's software
// rasteriser walks every pixel of a triangle's bounding box with two 64-bit divisions a pixel,
// so a phone-sized frame of a few hundred sprites costs tens of milliseconds on one core; the
// bands share that out. Each band renderer and its textures are used by one thread at a time.
//
// SDL's software renderer (headless runs) maps texture coordinates onto texel centres, so an
// image drawn there may be shifted by up to one texel; window renderers on a GPU are exact.
//
// Supports: any number of sprites, textures freed before the SDL renderer goes. Does not
// support: several cameras, render targets, text (not yet).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Sprite.h"

namespace skewers {

class Graphics {
 public:
  /// Draws with `renderer`, which the caller owns and keeps alive longer than this object.
  explicit Graphics(SDL_Renderer& renderer);
  /// Frees every texture and band renderer made.
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  /// From the next frame on, draws into `target` (the surface `renderer` draws on, owned by the
  /// caller and kept alive longer than this object) in `bands` horizontal bands at once; 1 or
  /// less draws in one piece. False, drawing in one piece, when SDL cannot make the bands.
  bool UseBands(SDL_Surface& target, int bands);
  int bands() const { return bands_.empty() ? 1 : static_cast<int>(bands_.size()); }

  /// Draws the running engine's scenes into the renderer's target (not presented).
  void DrawFrame();

  /// The texture of `sprite` for drawing at `pixelsPerUnit` screen pixels per world unit;
  /// null (after an error log naming the sprite, once) when SDL cannot make it.
  SDL_Texture* TextureFor(const Sprite& sprite, float pixelsPerUnit);
  /// Draws triangles (SDL pixel coordinates) with a texture from TextureFor, or null for plain
  /// colour. Called by RenderContext during DrawFrame.
  void Submit(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
  /// Draws the texels `source` of `texture` (from TextureFor) scaled into the pixel rectangle
  /// `dest`, mirrored by `flip`, modulated by `color` exactly as vertex colours modulate a
  /// triangle. The fast path for axis-aligned quads; called by RenderContext during DrawFrame.
  void SubmitCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest, SDL_RendererFlip flip,
                  SDL_Color color);

  /// Renderers drawn and draw calls (SDL_RenderGeometry batches and scaled copies) made in the
  /// last frame.
  int renderersDrawn() const { return renderersDrawn_; }
  int drawCalls() const { return drawCalls_; }
  /// Textures held now.
  std::size_t textureCount() const { return textures_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const Sprite> sprite;
    SDL_Texture* texture = nullptr;
    float scale = 0;  // raster scale of an SVG; 1 for a bitmap
    bool failed = false;
    SurfacePtr pixels;                       // kept while drawing in bands, for the bands' textures
    std::vector<SDL_Texture*> bandTextures;  // one per band, made on the main thread
  };
  struct Band {
    int y0 = 0;
    SurfacePtr surface;  // rows y0.. of the target, sharing its pixels
    SDL_Renderer* renderer = nullptr;
  };
  struct Batch {
    Entry* entry = nullptr;  // null for plain colour
    std::size_t firstVertex = 0, vertexCount = 0;
    std::size_t firstIndex = 0, indexCount = 0;
    bool copy = false;  // a scaled copy (source, dest, flip, color) instead of triangles
    SDL_Rect source{};
    SDL_FRect dest{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{255, 255, 255, 255};
  };
  void DestroyTextures(Entry& e);
  void DropUnused();
  void DrawBands(SDL_Color background);
  void DrawBand(std::size_t band, SDL_Color background);
  struct Workers;

  SDL_Renderer& renderer_;
  std::unordered_map<std::uint64_t, Entry> textures_;
  std::unordered_map<SDL_Texture*, Entry*> owners_;
  std::vector<Band> bands_;
  std::unique_ptr<Workers> workers_;  // threads that draw bands 1.. while the main thread draws band 0
  std::vector<Batch> batches_;
  std::vector<SDL_Vertex> recordedVertices_;
  std::vector<int> recordedIndices_;
  int renderersDrawn_ = 0;
  int drawCalls_ = 0;
};

}  // namespace skewers
