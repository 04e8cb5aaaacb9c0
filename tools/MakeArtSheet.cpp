// make_art_sheet: draws every sprite of the game's art folders onto one contact sheet, so the
// whole set can be judged side by side as a player would see it.
//
//   make_art_sheet OUT.png [SPRITES_DIR] [CELL_PIXELS] [COLUMNS]
//
// SPRITES_DIR defaults to the assets/sprites folder of the source tree; CELL_PIXELS (default 150)
// is the box each sprite is fitted into, COLUMNS (default 8) the sprites in a row. Each sub-folder of SPRITES_DIR is one band of the sheet,
// in name order; a sprite is drawn on a light checkerboard (so its transparent parts show) with
// its file name under it. SVGs are rasterised by SDL_image at the size they are shown, as the
// game does. The test sprites loose in SPRITES_DIR itself are left out. Writes nothing but OUT.png.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLabelPixels = 18;
constexpr int kGap = 8;
constexpr int kBandTitlePixels = 28;

/// Loads an image at its natural size; for an SVG also returns its bytes so it can be
/// rasterised again at another size.
SDL_Surface* LoadNatural(const fs::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

/// The sprite fitted into a cell of `cell` pixels (scaled up or down, aspect kept).
SDL_Surface* Fitted(const fs::path& file, int cell) {
  std::string bytes;
  SDL_Surface* natural = LoadNatural(file, bytes);
  if (!natural) return nullptr;
  const double scale = std::min(static_cast<double>(cell) / natural->w, static_cast<double>(cell) / natural->h);
  const int w = std::max(1, static_cast<int>(natural->w * scale));
  const int h = std::max(1, static_cast<int>(natural->h * scale));
  SDL_Surface* out = nullptr;
  if (file.extension() == ".svg") {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    out = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
  } else {
    out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (out) {
      SDL_SetSurfaceBlendMode(natural, SDL_BLENDMODE_NONE);
      SDL_BlitScaled(natural, nullptr, out, nullptr);
    }
  }
  SDL_FreeSurface(natural);
  return out;
}

void Checker(SDL_Surface* sheet, const SDL_Rect& r) {
  const Uint32 a = SDL_MapRGB(sheet->format, 236, 236, 236), b = SDL_MapRGB(sheet->format, 212, 212, 212);
  for (int y = 0; y < r.h; y += 10)
    for (int x = 0; x < r.w; x += 10) {
      SDL_Rect sq{r.x + x, r.y + y, std::min(10, r.w - x), std::min(10, r.h - y)};
      SDL_FillRect(sheet, &sq, ((x / 10 + y / 10) % 2) ? a : b);
    }
}

void Label(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int x, int y, int width, SDL_Color colour) {
  if (!font) return;
  SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
  if (!t) return;
  SDL_Rect src{0, 0, std::min(t->w, width), t->h};
  SDL_Rect dst{x + std::max(0, (width - t->w) / 2), y, 0, 0};
  SDL_BlitSurface(t, &src, sheet, &dst);
  SDL_FreeSurface(t);
}

TTF_Font* OpenFont(int size) {
  for (const char* f : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
    if (fs::exists(f))
      if (TTF_Font* font = TTF_OpenFont(f, size)) return font;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_art_sheet OUT.png [SPRITES_DIR] [CELL_PIXELS] [COLUMNS]\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::path(SKEWERS_SPRITE_DIR);
  const int cell = argc > 3 ? std::max(32, std::atoi(argv[3])) : 150;
  const int kColumns = argc > 4 ? std::max(1, std::atoi(argv[4])) : 8;
  if (SDL_Init(0) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "make_art_sheet: SDL: %s\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Font* small = OpenFont(12);
  TTF_Font* title = OpenFont(18);

  std::map<std::string, std::vector<fs::path>> bands;
  std::error_code ec;
  for (const auto& sub : fs::directory_iterator(dir, ec)) {
    if (!sub.is_directory()) continue;
    for (const auto& e : fs::recursive_directory_iterator(sub.path(), ec))
      if (e.is_regular_file() && (e.path().extension() == ".svg" || e.path().extension() == ".png"))
        bands[sub.path().filename().string()].push_back(e.path());
  }
  if (ec || bands.empty()) {
    std::fprintf(stderr, "make_art_sheet: no sprite folders in %s\n", dir.c_str());
    return 1;
  }
  const int pitch = cell + kGap;
  int height = kGap;
  for (auto& [name, files] : bands) {
    std::sort(files.begin(), files.end());
    const int rows = static_cast<int>((files.size() + kColumns - 1) / kColumns);
    height += kBandTitlePixels + rows * (pitch + kLabelPixels);
  }
  const int width = kGap + kColumns * pitch;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 255, 255, 255));
  int y = kGap;
  int failures = 0;
  for (const auto& [name, files] : bands) {
    Label(sheet, title, name + "/", kGap, y + 2, width, SDL_Color{60, 40, 30, 255});
    y += kBandTitlePixels;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const int x = kGap + static_cast<int>(i % kColumns) * pitch;
      const int top = y + static_cast<int>(i / kColumns) * (pitch + kLabelPixels);
      SDL_Rect box{x, top, cell, cell};
      Checker(sheet, box);
      if (SDL_Surface* img = Fitted(files[i], cell)) {
        SDL_Rect at{x + (cell - img->w) / 2, top + (cell - img->h) / 2, 0, 0};
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(img, nullptr, sheet, &at);
        SDL_FreeSurface(img);
      } else {
        std::fprintf(stderr, "make_art_sheet: cannot read %s: %s\n", files[i].c_str(), SDL_GetError());
        SDL_FillRect(sheet, &box, SDL_MapRGB(sheet->format, 255, 0, 255));
        ++failures;
      }
      Label(sheet, small, fs::relative(files[i], dir / name).string(), x, top + cell + 2, cell, SDL_Color{40, 40, 40, 255});
    }
    y += static_cast<int>((files.size() + kColumns - 1) / kColumns) * (pitch + kLabelPixels);
  }
  const bool ok = IMG_SavePNG(sheet, out.c_str()) == 0;
  if (!ok) std::fprintf(stderr, "make_art_sheet: cannot write %s: %s\n", out.c_str(), SDL_GetError());
  SDL_FreeSurface(sheet);
  if (small) TTF_CloseFont(small);
  if (title) TTF_CloseFont(title);
  TTF_Quit();
  SDL_Quit();
  return ok && failures == 0 ? 0 : 1;
}
