// Sprite decoding and the "Sprite" asset kind.
//
// Bitmaps are converted to RGBA32 once, at load, so the renderer and the tests read one
// format. An SVG keeps its document: the renderer asks for it at the scale it is drawn at.
#include "platform/render/Sprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/JsonText.h"
#include "platform/render/ImageLibrary.h"
#include "platform/render/RasterCache.h"
#include "platform/scene/Resources.h"

namespace skewers {
namespace {

std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

SurfacePtr ToRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  SurfacePtr converted(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
  return converted;
}

bool LooksLikeSvg(std::string_view bytes) { return ImageLibrary::LooksLikeSvg(bytes.data(), bytes.size()); }

/// The value of the attribute `name` of the root <svg> element when it is a whole number of
/// pixels ("60", "60px"); 0 when it is missing or anything else (a percentage, em, a fraction).
int SvgRootSize(std::string_view bytes, std::string_view name) {
  const std::size_t open = bytes.find("<svg");
  if (open == std::string_view::npos) return 0;
  const std::size_t close = bytes.find('>', open);
  if (close == std::string_view::npos) return 0;
  const std::string_view tag = bytes.substr(open, close - open);
  std::string key = " ";
  key.append(name).append("=\"");
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return 0;
  std::string_view value = tag.substr(at + key.size());
  value = value.substr(0, value.find('"'));
  if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
  if (value.empty() || value.size() > 5) return 0;
  int n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

/// An SVG document ends with the root's closing tag (comments and white space may follow). SVG
/// readers draw what they have read so far, so without this check a file cut short would show
/// part of its picture, or nothing, without a word.
bool EndsSvgDocument(std::string_view bytes) {
  const std::size_t close = bytes.rfind("</svg");
  if (close == std::string_view::npos) return false;
  std::string_view rest = bytes.substr(close + 5);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
    rest.remove_prefix(1);
  if (rest.empty() || rest.front() != '>') return false;
  rest.remove_prefix(1);
  for (;;) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
      rest.remove_prefix(1);
    if (rest.empty()) return true;
    if (!rest.starts_with("<!--")) return false;
    const std::size_t end = rest.find("-->", 4);
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 3);
  }
}

/// The ".meta" settings beside an image file, if there is one inside the asset root.
bool ReadMeta(const std::filesystem::path& image, const std::string& shownName, SpriteSettings& settings,
              std::string& error) {
  namespace fs = std::filesystem;
  fs::path meta = image;
  meta += ".meta";
  std::error_code ec;
  if (!fs::is_regular_file(meta, ec)) return true;
  const fs::path root = fs::weakly_canonical(Resources::AssetRoot(), ec);
  const fs::path real = fs::canonical(meta, ec);
  if (ec || std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first != root.end()) {
    error = "Sprite: the settings file " + shownName + ".meta leads outside the asset root";
    return false;
  }
  std::ifstream in(meta, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!Sprite::ParseSettings(text.str(), settings, error)) {
    error = "Sprite: " + shownName + ".meta: " + error;
    return false;
  }
  return true;
}

const bool kSpriteKindRegistered = [] {
  Resources::RegisterKind<Sprite>(
      "Sprite", {".png", ".svg"}, [](const AssetFile& f, std::string& error) -> std::shared_ptr<Sprite> {
        SpriteSettings settings;
        if (!ReadMeta(f.file, f.fileName, settings, error)) return nullptr;
        return Sprite::Decode(f.bytes, f.path, settings, error);
      });
  return true;
}();

}  // namespace

Sprite::Sprite(std::string name, SpriteSettings settings)
    : name_(std::move(name)), settings_(settings), serial_(NextSerial()) {}

Sprite::~Sprite() = default;

std::shared_ptr<Sprite> Sprite::FromSurface(const SDL_Surface& pixels, std::string name, SpriteSettings settings) {
  std::shared_ptr<Sprite> s(new Sprite(std::move(name), settings));
  s->bitmap_ = ToRgba(const_cast<SDL_Surface*>(&pixels));
  if (!s->bitmap_) return nullptr;
  s->width_ = s->bitmap_->w;
  s->height_ = s->bitmap_->h;
  return s;
}

std::shared_ptr<Sprite> Sprite::Decode(std::string_view bytes, std::string name, SpriteSettings settings,
                                       std::string& error) {
  std::shared_ptr<Sprite> s(new Sprite(name, settings));
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // An SVG that states its size in whole pixels is read at 1x1, which checks it as fully as a
  // read at its size would, without drawing it whole only to learn the size (at start-up that
  // was most of the time spent on the menu's art); the renderer draws it at the size it needs.
  const bool vector = LooksLikeSvg(bytes);
  const int statedWidth = vector ? SvgRootSize(bytes, "width") : 0;
  const int statedHeight = vector ? SvgRootSize(bytes, "height") : 0;
  const bool sized = statedWidth > 0 && statedHeight > 0;
  // A document the raster cache has seen read whole before (the same bytes, by hash and length)
  // is not read again to check it: at a start after the first that reading was most of the
  // time left in loading the art.
  RasterCache* cache = RasterCache::Shared();
  const std::uint64_t hash = vector ? RasterCache::Hash(bytes) : 0;
  const bool known = sized && cache && cache->WasRead(hash, bytes.size());
  SurfacePtr decoded;
  if (rw && !known) decoded.reset(sized ? ImageLibrary::LoadSizedSvg(rw, 1, 1) : ImageLibrary::Load(rw));
  if (rw) SDL_RWclose(rw);
  if (!decoded && !known) {
    error = "Sprite: '" + name + "' is not an image SDL_image can read (" + SDL_GetError() + ")";
    return nullptr;
  }
  if (vector) {
    if (!EndsSvgDocument(bytes)) {
      error = "Sprite: '" + name + "' is cut short: its SVG text does not end with the closing </svg>";
      return nullptr;
    }
    s->svg_.assign(bytes);
    s->svgHash_ = hash;
    s->width_ = sized ? statedWidth : decoded->w;
    s->height_ = sized ? statedHeight : decoded->h;
    if (sized && !known && cache) cache->MarkRead(hash, bytes.size());
    return s;
  }
  s->bitmap_ = ToRgba(decoded.get());
  if (!s->bitmap_) {
    error = "Sprite: '" + name + "' cannot be converted to RGBA (" + SDL_GetError() + ")";
    return nullptr;
  }
  s->width_ = s->bitmap_->w;
  s->height_ = s->bitmap_->h;
  return s;
}

bool Sprite::ParseSettings(std::string_view json, SpriteSettings& settings, std::string& error) {
  nlohmann::json doc;
  JsonText::Fault fault;
  if (!JsonText::Parse(json, doc, fault)) {
    error = fault.Text();
    return false;
  }
  if (!doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    // `count` finite numbers within float range, none below `least`.
    auto numbers = [&](std::size_t count, float least, float* out) {
      if (!v.is_array() || v.size() != count) return false;
      for (std::size_t i = 0; i < count; ++i)
        if (!JsonText::ToFloat(v[i], out[i]) || out[i] < least) return false;
      return true;
    };
    if (key == "pixelsPerUnit") {
      float ppu = 0;
      if (!JsonText::ToFloat(v, ppu) || !(ppu > 0)) {
        error = "pixelsPerUnit must be a number above 0";
        return false;
      }
      settings.pixelsPerUnit = ppu;
    } else if (key == "pivot") {
      float pivot[2];
      if (!numbers(2, -std::numeric_limits<float>::max(), pivot)) {
        error = "pivot must be [x, y]";
        return false;
      }
      settings.pivot = {pivot[0], pivot[1]};
    } else if (key == "border") {
      float border[4];
      if (!numbers(4, 0, border)) {
        error = "border must be [left, bottom, right, top] in pixels, none negative";
        return false;
      }
      settings.borderLeft = border[0];
      settings.borderBottom = border[1];
      settings.borderRight = border[2];
      settings.borderTop = border[3];
    } else if (!key.starts_with("_")) {
      error = "unknown key '" + JsonText::Prefix(key) + "'";
      return false;
    }
  }
  return true;
}

SurfacePtr Sprite::Rasterize(float scale) const {
  const int w = std::max(1, static_cast<int>(std::lround(width_ * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(height_ * scale)));
  if (!isVector()) return SurfacePtr(SDL_DuplicateSurface(bitmap_.get()));
  SDL_RWops* rw = SDL_RWFromConstMem(svg_.data(), static_cast<int>(svg_.size()));
  if (!rw) return nullptr;
  SurfacePtr raster(ImageLibrary::LoadSizedSvg(rw, w, h));
  SDL_RWclose(rw);
  // SDL_image hands the raster over as RGBA32 already: no copy is made of it then.
  if (raster && raster->format->format != SDL_PIXELFORMAT_RGBA32) raster = ToRgba(raster.get());
  if (raster) FillLastLine(*raster, static_cast<double>(w) / width_ < static_cast<double>(h) / height_);
  return raster;
}

void Sprite::FillLastLine(SDL_Surface& raster, bool lastRow) {
  // The document is drawn at one scale both ways, the smaller of the two the raster's size asks
  // for: along the other axis the picture ends inside the last pixel, which is left part
  // transparent. A picture that fills its box everywhere else (a backdrop, a curtain) is made
  // whole there too, as it would be a fraction of a pixel further on, so that the renderer
  // knows it for opaque (it then stores what it covers instead of blending it).
  const int w = raster.w, h = raster.h;
  if (w < 2 || h < 2 || SDL_MUSTLOCK(&raster)) return;
  auto* bytes = static_cast<Uint8*>(raster.pixels);
  auto alpha = [&](int x, int y) -> Uint8& { return bytes[static_cast<std::ptrdiff_t>(y) * raster.pitch + x * 4 + 3]; };
  const int rows = lastRow ? h - 1 : h, columns = lastRow ? w : w - 1;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x)
      if (alpha(x, y) != 255) return;
  const int length = lastRow ? w : h;
  auto edge = [&](int i) -> Uint8& { return lastRow ? alpha(i, h - 1) : alpha(w - 1, i); };
  for (int i = 0; i < length; ++i)
    if (edge(i) == 0) return;
  for (int i = 0; i < length; ++i) edge(i) = 255;
}

}  // namespace skewers
