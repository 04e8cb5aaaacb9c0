// ImageLibrary: SDL_image, opened the first time an image must be decoded or written rather than
// linked at start. A start whose art all comes from the raster cache (every start after the
// first) then never loads it, nor the half-dozen codec libraries it pulls in (TIFF, JPEG, WebP and
// theirs), which cost about as much start-up time as the rest of the menu's loading.
//
// The library is found by its versioned name through the system's usual library search, as the
// linker would have found it. When it cannot be opened, each call fails as a failed decode does:
// null (or -1), with SDL's error set to say why, and the reason is logged once.
//
// Thread-safe: the library is opened once, whichever thread asks first.
#pragma once

#include <SDL.h>

#include <cstddef>

namespace skewers::ImageLibrary {

/// SDL_image's IMG_isSVG test without the library: "<svg" within the first 4095 bytes (up to a
/// NUL byte there).
bool LooksLikeSvg(const void* bytes, std::size_t size);

/// IMG_LoadSizedSVG_RW: the SVG in `rw` rasterised at `width` x `height` (SDL_image's meaning of
/// a zero side); `rw` stays open.
SDL_Surface* LoadSizedSvg(SDL_RWops* rw, int width, int height);
/// IMG_Load_RW: the image in `rw` in whatever format SDL_image reads; `rw` stays open.
SDL_Surface* Load(SDL_RWops* rw);
/// IMG_SavePNG_RW: `surface` written as PNG to `rw`, closed afterwards when `closeRw` is true
/// (also when the library cannot be opened). 0 on success, -1 on failure.
int SavePng(SDL_Surface* surface, SDL_RWops* rw, bool closeRw);

}  // namespace skewers::ImageLibrary
