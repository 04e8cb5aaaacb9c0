// Graphics: the render pass of one SDL renderer, and the textures it owns.
//
// Each frame: clear to the main camera's background colour, collect every enabled Renderer on
// an active object, sort them (sorting layer, order in layer, z with farther first, hierarchy
// order) and let each draw through a RenderContext. Then the renderers that draw on the screen
// itself (screen-space canvases) draw over that, by order in layer and hierarchy order, through
// a context in screen pixels. With no camera the frame is cleared to black and only those draw.
//
// Textures are made from sprites on first use and kept per sprite; a texture whose sprite is
// gone is freed at the end of the next frame. An SVG sprite is rasterised for the pixel size it
// is drawn at and rasterised again when it is drawn much larger (or a raster step smaller) and
// that size has held for kSettleFrames frames (or kMostWaitFrames have passed, or it is wanted
// more than kMostMagnified times larger); a zoom in between draws the texture it has, scaled.
// SVG rasters are read from and kept in the RasterCache when one is set.
//
// Headless frames (UseBands) are drawn by the engine's own rasteriser, SoftwareRaster, straight
// into the target surface's pixels: the frame's triangles and copies are recorded once, then each
// horizontal band of the target is rasterised on its own thread (started once, kept waiting
// between frames) from that shared, read-only record, and the bands are joined before the frame
// is presented. Each band draws only its own rows and a pixel does not depend on the band it is
// in, so a frame in bands is pixel-identical to one drawn in one piece. Textures for this path
// keep their pixels as straight-alpha ARGB; the SDL texture made beside them is a one-pixel handle
// that renderers hold. The raster samples them linearly, as the window's renderer does, so a headless
// screenshot shows what a player sees.
//
// Waking the band threads and waiting for them costs about as much as drawing tens of
// thousands of pixels, so a frame goes to the bands only when its work pays for that: the pixels
// its draw calls cover and the pixels it must clear, with a little for each draw call (see
// SetMinWorkForBands); smaller frames are drawn in one piece on the calling thread. The rows are
// cut into bands afresh for each frame, at equal shares of that work, so sprites crowded into a
// few rows still spread over every thread. Clearing is
// limited to what needs it: the pass knows, row by row, which columns the last frame drew into
// (everything else still holds the background), and clears only those, less what an opaque copy
// drawn first in this frame covers anyway.
//
// Drawing only what changed (SetDrawChangesOnly, which the game turns on): the pass keeps the
// last frame's batches, with their pixels, and matches this frame's against them in order (a hash
// per batch, then an exact comparison of its texture, vertices or copy geometry, colour and
// flip); the matched ones form a common subsequence of both lists. Every pixel outside the bounds
// of the batches left unmatched, in either frame, is made of the same batches in the same order
// over the same background as last frame, so the target already holds it. That damage is kept
// as a few rectangles (a grid of 16-pixel tiles, runs of damaged tiles merged into rectangles);
// each is cut into pieces by the covers over it (a batch that stores a rectangle of pixels
// whatever lies beneath: a copy whose samples there read only opaque texels, an opaque quad of
// triangles such as a sliced panel's middle), a piece under a cover is drawn from that cover's
// batch on without clearing, any other piece is cleared and every batch that touches it is
// drawn again clipped to it, which gives exactly the pixels of the whole frame. The frame's
// work is then only the damage's, and is cut into bands, or drawn in one piece, as above. A
// first frame, a new background colour, a new or resized target or anything written into it by
// someone else (Invalidate) damages the whole target.
//
// Without UseBands (a window on a GPU, or UseSdlRenderer) every frame goes through the SDL
// renderer instead: SDL_RenderGeometry for triangles and SDL_RenderCopyExF for copies.
//
// Supports: any number of sprites, textures freed before the SDL renderer goes. Does not
// support: several cameras, render targets. Text is drawn by the UI toolkit as one copy per glyph.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/SoftwareRaster.h"
#include "platform/render/Sprite.h"

namespace skewers {

class Graphics {
 public:
  /// Draws with `renderer`, which the caller owns and keeps alive longer than this object.
  explicit Graphics(SDL_Renderer& renderer);
  /// Stops the band threads and frees every texture made.
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  /// From the next frame on, draws with SoftwareRaster into `target` (the surface `renderer`
  /// draws on, 32-bit ARGB, owned by the caller and kept alive longer than this object) in
  /// `bands` horizontal bands at once, each on its own thread; 1 or less draws in one piece on
  /// the calling thread. False, after a warning, drawing through SDL, when the target is not
  /// 32-bit ARGB. Textures are made again on their next use. From then on the target's pixels
  /// belong to the pass between frames: a frame clears only what the frames before it drew, so
  /// anything else written into the target stays until a frame draws over it.
  bool UseBands(SDL_Surface& target, int bands);
  /// Frames whose estimated work (pixels covered by draw calls, pixels cleared at a tenth of a
  /// covered one, 256 pixels a draw call) is below `pixels` are drawn in one piece on the calling
  /// thread; 0 sends every frame to the bands. The default is kMinWorkForBands.
  void SetMinWorkForBands(double pixels) { minWorkForBands_ = pixels; }
  /// About a quarter of a millisecond of drawing on one core. Waking the band threads and joining
  /// them costs some tens of microseconds on two free cores, and more on a loaded machine where
  /// the other core is busy; below this a frame gains too little from a second core to risk it
  /// (bench/RenderBench: frames of 0 to 64 sprites in one piece, in bands, and as chosen).
  static constexpr double kMinWorkForBands = 262144;
  /// From the next frame on, draws through the SDL renderer (headless, SDL's own software
  /// renderer: the baseline benchmarks measure the raster against). Textures are made again.
  void UseSdlRenderer();
  /// Bands a frame is drawn in when it has the work for them; 1 when drawn in one piece or
  /// through SDL.
  int bands() const { return bands_.empty() ? 1 : static_cast<int>(bands_.size()); }
  /// Bands the last frame was drawn in: bands(), or 1 when it was too small to pay for them.
  int bandsUsed() const { return bandsUsed_; }
  /// Pixels the last frame cleared (raster only).
  std::size_t clearedPixels() const { return clearedPixels_; }
  /// From the next frame on (raster only), redraws only the parts of the target where this
  /// frame's batches differ from the last frame's; off draws every batch whole each frame.
  /// Off by default; either way every frame's pixels are the same.
  void SetDrawChangesOnly(bool on);
  bool drawsChangesOnly() const { return drawChangesOnly_; }
  /// Forgets what the target holds, so the next frame is drawn whole. Call it after writing into
  /// the target outside a frame.
  void Invalidate();
  /// Pixels the last frame drew into (raster): the damage when drawing changes only, else the
  /// whole target.
  std::size_t damagedPixels() const { return damagedPixels_; }
  /// True when the last frame (raster) redrew the whole target.
  bool drewWhole() const { return drewWhole_; }
  /// Pixels of the last frame's damage (drawing changes only) that an opaque cover stores, so
  /// they were drawn from that cover on, neither cleared nor drawn beneath it.
  std::size_t coveredPixels() const { return coveredPixels_; }
  /// Pixels of the last frame's damage whose first copy (a still backdrop) was copied from the
  /// picture of it kept since an earlier frame, instead of being sampled again.
  std::size_t keptPixels() const { return keptPixels_; }
  /// The rectangles the last frame drew into (raster, drawing changes only): disjoint, within
  /// the target.
  const std::vector<SDL_Rect>& damage() const { return damage_; }
  /// True while frames are drawn with SoftwareRaster (after UseBands).
  bool rasterising() const { return target_ != nullptr; }

  /// Draws the running engine's scenes into the renderer's target (not presented).
  void DrawFrame();

  /// The texture of `sprite` for drawing at `pixelsPerUnit` screen pixels per world unit;
  /// null (after an error log naming the sprite, once) when SDL cannot make it.
  SDL_Texture* TextureFor(const Sprite& sprite, float pixelsPerUnit);
  /// The size in texels of a texture from TextureFor (in raster mode the SDL texture is a handle
  /// of one pixel; this is the size of the pixels it stands for). False when it is unknown.
  bool TextureSize(SDL_Texture* texture, int& w, int& h) const;
  /// Frames an SVG's wanted raster scale must stay put before it is rasterised again at it;
  /// until then its texture is drawn scaled (a zoom does not rasterise in every frame of it).
  static constexpr std::uint64_t kSettleFrames = 12;
  /// Frames after which an SVG whose wanted scale keeps moving (an endless pulse) is rasterised
  /// again anyway: longer than the menu's zoom of 1.2 s.
  static constexpr std::uint64_t kMostWaitFrames = 90;
  /// A texture is never drawn magnified more than this while it waits: an SVG wanted larger than
  /// that is rasterised again at once.
  static constexpr float kMostMagnified = 2;
  /// The frames over which a frame's first copy that holds still (a backdrop covering the view)
  /// has its picture drawn, a share of its rows in each, before later frames copy it instead of
  /// sampling it: drawing all of it at once would cost one frame a sampling of the whole view.
  static constexpr int kKeptDrawnInFrames = 8;
  /// SVG rasters drawn, and those read from the RasterCache instead, since this object was made.
  int rasterisations() const { return rasterisations_; }
  int cacheHits() const { return cacheHits_; }
  /// Draws triangles (SDL pixel coordinates) with a texture from TextureFor, or null for plain
  /// colour; a texture that is not one of ours draws nothing. Called by RenderContext during
  /// DrawFrame.
  void Submit(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
  /// Draws the texels `source` of `texture` (from TextureFor) scaled into the pixel rectangle
  /// `dest`, mirrored by `flip`, modulated by `color` exactly as vertex colours modulate a
  /// triangle. The fast path for axis-aligned quads; called by RenderContext during DrawFrame.
  void SubmitCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest, SDL_RendererFlip flip,
                  SDL_Color color);

  /// Renderers drawn and draw calls (triangle batches and scaled copies) made in the last frame.
  int renderersDrawn() const { return renderersDrawn_; }
  int drawCalls() const { return drawCalls_; }
  /// Sprites textures are held for now.
  std::size_t textureCount() const { return textures_.size(); }

 private:
  /// A texture's pixels for the raster; batches share them so that an SVG rasterised again
  /// during a frame leaves the batches recorded before with the pixels they were made for.
  struct Pixels {
    std::shared_ptr<const std::uint32_t> argb;  // a heap copy, or a RasterCache entry mapped
    RasterImage image;
    bool opaque = false;     // every texel's alpha is 255
    SDL_Rect opaqueArea{};   // texels all of alpha 255 (SoftwareRaster::OpaqueArea), found once
  };
  struct Texture {
    SDL_Texture* texture = nullptr;
    float scale = 0;                       // raster scale of an SVG; 1 for a bitmap
    std::shared_ptr<const Pixels> pixels;  // only while rasterising
    std::uint64_t used = 0;                // the last frame (frame_) that asked for it
  };
  /// A sprite's textures, the current one first: one, or for an SVG drawn at very different
  /// sizes in one frame (a food on its rope and the same food small in an order) one per size,
  /// so that neither is made again every frame.
  static constexpr std::uint64_t kNotOut = ~std::uint64_t{0};
  struct Entry {
    std::weak_ptr<const Sprite> sprite;
    std::vector<Texture> textures;
    bool failed = false;
    // An SVG's wanted scale that no texture serves while the current one is drawn scaled: the
    // first asked in the frame `seenFrame`, unchanged since the frame `steadySince`; `outSince`
    // the first frame of the run of frames in which it was so.
    float lastWanted = 0;
    std::uint64_t seenFrame = ~std::uint64_t{0};
    std::uint64_t steadySince = 0;
    std::uint64_t outSince = kNotOut;
  };
  struct Batch {
    std::shared_ptr<const Pixels> pixels;  // null for plain colour
    std::size_t firstVertex = 0, vertexCount = 0;
    std::size_t firstIndex = 0, indexCount = 0;
    bool copy = false;  // a scaled copy (source, dest, flip, color) instead of triangles
    SDL_Rect source{};
    SDL_FRect dest{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{255, 255, 255, 255};
    /// Target pixels the batch may write: every one it writes is inside (empty: none).
    SDL_Rect bounds{};
    /// Pixels it stores whatever was beneath, so that nothing drawn before it shows there: a
    /// copy in a colour of alpha 255 where its samples read only opaque texels, or the largest
    /// such axis-aligned quad among its triangles (a sliced panel's middle); else empty.
    SDL_Rect cover{};
    /// Pixels it is expected to cover, for deciding on the bands.
    double work = 0;
    /// Of what it draws, for matching it against the last frame's (drawing changes only).
    std::uint64_t hash = 0;
  };
  /// Columns [begin, end) of one target row; empty when begin >= end.
  struct Span {
    int begin = 0, end = 0;
  };
  struct Workers;

  void DestroyTexture(Texture& t);
  void DestroyTextures(Entry& e);
  /// Takes a texture out of use but keeps it until the frame has been drawn: a batch recorded
  /// before may still name it.
  void RetireTexture(Texture& t);
  void DestroyRetired();
  void DestroyAllTextures();
  void DropUnused();
  /// Stops the band threads and forgets the bands and the target.
  void StopRaster();
  void DrawRaster(SDL_Color background);
  /// Clears what the band's rows need, then draws every batch into them.
  void DrawBand(SoftwareRaster& raster, SDL_Color background) const;
  /// Sets `bounds` and `work` of a batch just recorded.
  void Measure(Batch& b) const;
  /// Fills clearSpans_ (what this frame must clear, by row) and drawing_ (what it draws into);
  /// returns the pixels to clear.
  std::size_t PlanClearing(SDL_Color background);
  /// Cuts the target's rows into bands_ of about equal work for this frame.
  void SplitBands();
  /// Cuts the rows into bands_ at equal shares of rowWork_ (work by row, `total` in all).
  void CutBands(double total);
  /// DrawRaster when drawing changes only.
  void DrawChanges(SDL_Color background);
  /// Clears and draws the damage within the band's rows, piece by piece.
  void DrawDamageInBand(SoftwareRaster& raster, SDL_Color background) const;
  /// Adds to pieces_ the pieces `clip` is drawn in: where the last cover among covers_[0,
  /// coversBefore) that is worth it lies over the clip, a piece drawn from that cover's batch
  /// on without clearing, and the parts of the clip around it planned the same way with the
  /// covers before it; with none, the clip itself, cleared and drawn from the first batch.
  void PlanPieces(const SDL_Rect& clip, std::size_t coversBefore);
  /// True when drawing `inside` (the part of `clip` batch k's cover stores) from batch k on
  /// saves more than drawing the parts of `clip` around it on their own costs.
  bool WorthSplitting(const SDL_Rect& clip, const SDL_Rect& inside, std::size_t k) const;
  /// Marks in matched_ and lastMatched_ a common subsequence of batches_ and lastBatches_.
  void MatchBatches();
  /// True when batch i of this frame draws exactly what batch j of the last frame drew.
  bool SameBatch(std::size_t i, std::size_t j) const;
  /// Sets damage_ from the batches left unmatched.
  void CollectDamage();
  /// The raster pixels of the texture of `texture`, or null when it is not one of ours.
  const std::shared_ptr<const Pixels>* PixelsOf(SDL_Texture* texture) const;

  SDL_Renderer& renderer_;
  SDL_Surface* target_ = nullptr;  // rasterised into when set; not owned
  std::unordered_map<std::uint64_t, Entry> textures_;
  /// Every texture held, with its raster pixels (null when drawing through SDL).
  std::unordered_map<SDL_Texture*, std::shared_ptr<const Pixels>> owners_;
  std::uint64_t frame_ = 0;  // frames begun
  /// Textures replaced during this frame, with their raster pixels; freed when it ends.
  std::unordered_map<SDL_Texture*, std::shared_ptr<const Pixels>> retired_;
  std::vector<SoftwareRaster> bands_;
  std::unique_ptr<SoftwareRaster> whole_;  // the whole target, for frames drawn in one piece
  std::unique_ptr<Workers> workers_;  // threads that draw bands 1.. while the main thread draws band 0
  std::vector<Batch> batches_;
  std::vector<SDL_Vertex> recordedVertices_;
  std::vector<int> recordedIndices_;
  std::size_t lastItems_ = 0;  // renderers the camera drew last frame, to reserve for
  int renderersDrawn_ = 0;
  int drawCalls_ = 0;
  int rasterisations_ = 0;
  int cacheHits_ = 0;
  double minWorkForBands_ = kMinWorkForBands;
  int bandsUsed_ = 1;
  std::size_t clearedPixels_ = 0;
  // What the target holds between frames: `cleanColor_` everywhere outside drawn_ (by row), once
  // `cleanKnown_` (after the first frame, while the background stays the same).
  bool cleanKnown_ = false;
  SDL_Color cleanColor_{};
  std::vector<Span> drawn_;
  std::vector<Span> drawing_;     // the frame being drawn: what it draws into
  std::vector<Span> clearSpans_;  // the frame being drawn: what it clears
  std::vector<double> rowWork_;   // the frame being drawn: work by row, for SplitBands
  // Drawing changes only: the last frame's batches (with their pixels, so that no texture's
  // memory is reused while they are remembered) and what the target held then.
  bool drawChangesOnly_ = false;
  bool lastKnown_ = false;  // the target holds exactly the last frame
  SDL_Color lastColor_{};
  const void* lastPixels_ = nullptr;  // the target then: its pixels, and pitch (x), width and height
  SDL_Rect lastSize_{};
  std::vector<Batch> lastBatches_;
  std::vector<SDL_Vertex> lastVertices_;
  std::vector<int> lastIndices_;
  std::vector<char> matched_, lastMatched_;  // the frame being drawn: batches matched
  std::vector<int> diagonals_, trace_;       // MatchBatches' working space
  std::vector<std::uint8_t> tiles_;          // the frame being drawn: damaged tiles
  std::vector<std::size_t> keptCovers_, lastKeptCovers_;  // CollectDamage: unchanged batches with a cover
  std::vector<SDL_Rect> damage_;
  /// A part of the damage drawn from batch `first` on, cleared first when `clear` (no cover
  /// stores it).
  struct Piece {
    SDL_Rect rect;
    std::size_t first;
    bool clear;
  };
  std::vector<std::size_t> covers_;  // the frame being drawn: batches with a cover, in order
  std::vector<Piece> pieces_;        // the frame being drawn: the damage cut into pieces
  std::size_t coveredPixels_ = 0;
  std::size_t damagedPixels_ = 0;
  bool drewWhole_ = false;
  /// The first batch of the frames before, a copy that covers what it draws (the backdrop), and
  /// while it stays the same its pixels alone over its cover, drawn over kKeptDrawnInFrames
  /// frames: then a piece drawn from it on copies those rows instead of sampling the image again
  /// (the same pixels, as a cover stores each pixel whatever was beneath and a clip never
  /// changes a pixel). Dropped when the frame's first batch is no such copy.
  struct KeptCopy {
    std::shared_ptr<const Pixels> pixels;
    SDL_Rect source{}, cover{};
    SDL_FRect dest{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{};
    int width = 0, height = 0;  // the target's
    std::vector<std::uint32_t> argb;  // width × height, valid within `cover` when `drawn`
    bool drawn = false;
    int drawnRows = 0;  // of `cover`, from its top, while it is being drawn
  };
  /// Keeps or draws the picture of the frame's first batch; true when this frame's pieces
  /// drawn from it on may copy it.
  bool KeepFirstCopy();
  KeptCopy kept_;
  bool keptUsable_ = false;  // the frame being drawn: its first batch is kept_'s, drawn
  std::size_t keptPixels_ = 0;
};

}  // namespace skewers
