/*
 * Decodes and saves images through SDL_image, which is opened with dlopen on first use. Loading
 * and saving fetch one shared table of function pointers, built once per process; when it could
 * not be filled they set the SDL error and return failure. Telling SVG from other data looks only
 * at the bytes and never opens the library.
 */
#include "platform/render/ImageLibrary.h"

#include <SDL_image.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/Debug.h"

namespace skewers::ImageLibrary {
namespace {

/// The name SDL2_image 2.x is installed under (Debian: libsdl2-image-2.0-0).
constexpr const char* kLibraryName = "libSDL2_image-2.0.so.0";

// Once built, either all three pointers are set and `failure` is empty, or all are null and
// `failure` says why.
struct Functions {
  // decltype takes the signature from the header without calling the function, so it needs no
  // symbol at link time.
  decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
  decltype(&IMG_Load_RW) load = nullptr;
  decltype(&IMG_SavePNG_RW) savePng = nullptr;
  std::string failure;  ///< why the library is not there; empty when it is
};

/// `into` = the library's function `name`; its name goes into `missing` when there is none.
template <class F>
void Resolve(void* library, const char* name, F& into, std::string& missing) {
  into = reinterpret_cast<F>(dlsym(library, name));
  if (!into) missing += (missing.empty() ? "" : ", ") + std::string(name);
}

const Functions& Library() {
  // A static's initialiser runs once, even with several threads calling; a failed open is kept
  // too, not retried.
  static const Functions functions = [] {
    Functions f;
    // Never closed: surfaces it made may outlive any one user, and the process ends soon enough.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      f.failure = std::string("cannot open ") + kLibraryName + ": " + (why ? why : "unknown error");
    } else {
      std::string missing;
      Resolve(library, "IMG_LoadSizedSVG_RW", f.loadSizedSvg, missing);
      Resolve(library, "IMG_Load_RW", f.load, missing);
      Resolve(library, "IMG_SavePNG_RW", f.savePng, missing);
      if (!missing.empty()) {
        // Drops the pointers that were found, so a partly matching library counts as absent.
        f = Functions{};
        f.failure = std::string(kLibraryName) + " is not SDL_image 2: it has no " + missing;
      }
    }
    if (f.failure.empty()) {
      Debug::Log(std::string("Images: ") + kLibraryName + " opened, for the first image to decode or save");
    } else {
      Debug::LogError("Images: " + f.failure + "; no image can be decoded or saved (scripts/install-deps "
                         "installs it)");
    }
    return f;
  }();
  return functions;
}

}  // namespace

bool LooksLikeSvg(const void* bytes, std::size_t size) {
  const char* text = static_cast<const char*>(bytes);
  std::size_t n = std::min<std::size_t>(size, 4095);
  // Stops at the first zero byte: of "ab\0<svg" only "ab" is searched.
  if (const void* nul = std::memchr(text, '\0', n)) n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
  return std::string_view(text, n).find("<svg") != std::string_view::npos;
}

SDL_Surface* LoadSizedSvg(SDL_RWops* rw, int width, int height) {
  const Functions& f = Library();
  if (!f.loadSizedSvg) {
    SDL_SetError("SDL_image is missing (%s)", f.failure.c_str());
    return nullptr;
  }
  return f.loadSizedSvg(rw, width, height);
}

SDL_Surface* Load(SDL_RWops* rw) {
  const Functions& f = Library();
  if (!f.load) {
    SDL_SetError("SDL_image is missing (%s)", f.failure.c_str());
    return nullptr;
  }
  // The 0 leaves `rw` open, for the caller to close.
  return f.load(rw, 0);
}

int SavePng(SDL_Surface* surface, SDL_RWops* rw, bool closeRw) {
  const Functions& f = Library();
  if (!f.savePng) {
    // With closeRw the stream is closed on failure too, as SDL_image does, so the caller must not
    // close it again.
    if (rw && closeRw) SDL_RWclose(rw);
    SDL_SetError("SDL_image is missing (%s)", f.failure.c_str());
    return -1;
  }
  return f.savePng(surface, rw, closeRw ? 1 : 0);
}

}  // namespace skewers::ImageLibrary
