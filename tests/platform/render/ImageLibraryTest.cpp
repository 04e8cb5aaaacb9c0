// The engine opens SDL_image only when it must decode or save a picture; telling an SVG from a
// bitmap is done without it, and must answer as SDL_image's own test does.
#include "platform/render/ImageLibrary.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace skewers {
namespace {

TEST(ImageLibraryTest, TheSvgSniffAnswersAsSdlImagesOwnTest) {
  const std::string far(5000, ' ');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a plain document", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"},
      {"after an XML declaration", "<?xml version=\"1.0\"?>\n<svg width=\"4\" height=\"4\"></svg>"},
      {"a PNG's signature", std::string("\x89PNG\r\n\x1a\n", 8) + "<svg"},
      {"empty", ""},
      {"the tag cut short", "<sv"},
      {"upper case", "<SVG width=\"4\"/>"},
      {"the tag right at the end of the sniffed part", std::string(4091, ' ') + "<svg"},
      {"the tag just beyond it", std::string(4092, ' ') + "<svg"},
      {"the tag far beyond it", far + "<svg/>"},
      {"the tag after a NUL byte", std::string("abc\0<svg/>", 10)},
  };
  for (const Case& c : cases) {
    // SDL makes no stream of nothing; its test then answers no.
    SDL_RWops* rw = SDL_RWFromConstMem(c.bytes.data(), static_cast<int>(c.bytes.size()));
    const bool theirs = rw && IMG_isSVG(rw) != 0;
    if (rw) SDL_RWclose(rw);
    EXPECT_EQ(ImageLibrary::LooksLikeSvg(c.bytes.data(), c.bytes.size()), theirs) << c.what;
  }
}

TEST(ImageLibraryTest, PicturesAreDecodedAndSavedThroughTheLibraryOpenedOnDemand) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"4\">"
      "<rect width=\"8\" height=\"4\" fill=\"#ff0000\"/></svg>";
  SDL_RWops* in = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* raster = ImageLibrary::LoadSizedSvg(in, 16, 8);
  SDL_RWclose(in);
  ASSERT_NE(raster, nullptr) << SDL_GetError();
  EXPECT_EQ(raster->w, 16);
  EXPECT_EQ(raster->h, 8);

  // Saved as PNG and read back: the same size, the same red.
  std::string png(4096, '\0');
  SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
  ASSERT_EQ(ImageLibrary::SavePng(raster, out, /*closeRw=*/true), 0) << SDL_GetError();
  SDL_FreeSurface(raster);
  SDL_RWops* back = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  SDL_Surface* read = ImageLibrary::Load(back);
  SDL_RWclose(back);
  ASSERT_NE(read, nullptr) << SDL_GetError();
  EXPECT_EQ(read->w, 16);
  EXPECT_EQ(read->h, 8);
  Uint32 pixel = 0;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgba, nullptr);
  std::memcpy(&pixel, static_cast<const Uint8*>(rgba->pixels) + rgba->pitch * 4 + 4 * 8, 4);
  Uint8 r, g, b, a;
  SDL_GetRGBA(pixel, rgba->format, &r, &g, &b, &a);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(a, 255);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(read);

  // Garbage is refused with SDL's reason, as SDL_image refuses it.
  const std::string garbage = "not a picture at all";
  SDL_RWops* bad = SDL_RWFromConstMem(garbage.data(), static_cast<int>(garbage.size()));
  EXPECT_EQ(ImageLibrary::Load(bad), nullptr);
  SDL_RWclose(bad);
  EXPECT_STRNE(SDL_GetError(), "");
}

}  // namespace
}  // namespace skewers
