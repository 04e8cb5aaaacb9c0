// Writes the small test sprites of assets/sprites/ (the render test scene and the headless
// screenshot checks use them): solid squares, a two-colour square and a nine-slice frame, all
// drawn here pixel by pixel, so the art is ours and its colours are known exactly.
//
//   make_test_sprites [OUTPUT_DIR]     (default: the assets/sprites folder of the source tree)
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

bool Write(const std::filesystem::path& file, int w, int h, const std::function<Rgba(int, int)>& paint) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = paint(x, y);
      auto* px = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = c.a;
    }
  const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) std::fprintf(stderr, "make_test_sprites: cannot write %s: %s\n", file.string().c_str(), SDL_GetError());
  return ok;
}

bool WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : SKEWERS_SPRITE_DIR;
  std::filesystem::create_directories(dir);
  const Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  bool ok = true;
  // 64 pixels at the default 100 pixels per unit: 0.64 units square.
  ok &= Write(dir / "White.png", 64, 64, [&](int, int) { return white; });
  ok &= Write(dir / "Red.png", 64, 64, [&](int, int) { return red; });
  ok &= Write(dir / "Green.png", 64, 64, [&](int, int) { return green; });
  ok &= Write(dir / "Blue.png", 64, 64, [&](int, int) { return blue; });
  ok &= Write(dir / "RedBlue.png", 64, 64, [&](int x, int) { return x < 32 ? red : blue; });
  // A 48-pixel frame with a 16-pixel border: red corners, green edges, blue centre.
  ok &= Write(dir / "Frame.png", 48, 48, [&](int x, int y) {
    const bool ex = x < 16 || x >= 32, ey = y < 16 || y >= 32;
    return ex && ey ? red : ex || ey ? green : blue;
  });
  ok &= WriteText(dir / "Frame.png.meta", "{ \"pixelsPerUnit\": 100, \"pivot\": [0.5, 0.5], \"border\": [16, 16, 16, 16] }\n");
  // A vector sprite: a green disc on a transparent square, declared 64 by 64.
  ok &= WriteText(dir / "Disc.svg",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
                  "<circle cx=\"32\" cy=\"32\" r=\"30\" fill=\"#00ff00\"/></svg>\n");
  std::printf("make_test_sprites: %s %s\n", ok ? "wrote" : "failed in", dir.string().c_str());
  return ok ? 0 : 1;
}
