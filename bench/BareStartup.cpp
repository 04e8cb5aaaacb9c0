// The start-up baseline: a bare program that starts the libraries the game starts, the way the
// game starts them, and draws one frame: SDL2 (only its event queue and a software renderer on
// a 540x960 surface headless, as the game's headless window; its video and a window with a
// renderer otherwise), SDL_ttf with the sans-serif face fontconfig picks for Chinese (the
// game's text), OpenAL (the default device, else OpenAL Soft's null back end), and a Box2D
// world with a body stepped once. The frame is cleared, a line of text and a rectangle are
// drawn on it, and it is presented; then the program writes "bare: frame presented" and ends.
//
// StartupBench times this program against the game: nothing of the game is linked here.
//
//   BareStartup [--window]
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

/// The file of fontconfig's sans-serif face for Chinese; empty when it has none.
std::string ChineseFace(int& index) {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<const char*>(name);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

bool OpenSound(ALCdevice*& device, ALCcontext*& context) {
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  for (const char* name : {static_cast<const char*>(nullptr), "No Output"}) {
    device = alcOpenDevice(name);
    if (!device) continue;
    context = alcCreateContext(device, nullptr);
    if (context && alcMakeContextCurrent(context) == ALC_TRUE) return true;
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    device = nullptr;
    context = nullptr;
  }
  return false;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "BareStartup: %s: %s\n", what.c_str(), SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
  constexpr int kWidth = 540, kHeight = 960;
  if (!window) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(window ? SDL_INIT_VIDEO : SDL_INIT_EVENTS) != 0) return Fail("SDL cannot start");
  SDL_Window* sdlWindow = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  if (window) {
    sdlWindow = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdlWindow) return Fail("no window");
    renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
  } else {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
  }
  if (!renderer) return Fail("no renderer");

  if (TTF_Init() != 0) return Fail("SDL_ttf cannot start");
  int index = 0;
  const std::string faceFile = ChineseFace(index);
  TTF_Font* font = faceFile.empty() ? nullptr : TTF_OpenFontIndex(faceFile.c_str(), 48, index);
  if (!font) return Fail("no Chinese face");

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  if (!OpenSound(device, context)) std::fprintf(stderr, "BareStartup: no sound device, not even the null one\n");

  b2World world({0, -9.81f});
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(0.2f, 0.2f);
  body->CreateFixture(&box, 1);
  world.Step(0.02f, 8, 3);

  SDL_SetRenderDrawColor(renderer, 40, 30, 60, 255);
  SDL_RenderClear(renderer);
  SDL_Rect rect{100, 400, 340, 160};
  SDL_SetRenderDrawColor(renderer, 230, 160, 40, 255);
  SDL_RenderFillRect(renderer, &rect);
  if (SDL_Surface* text = TTF_RenderUTF8_Blended(font, "开始游戏", SDL_Color{255, 255, 255, 255})) {
    if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text)) {
      SDL_Rect at{270 - text->w / 2, 480 - text->h / 2, text->w, text->h};
      SDL_RenderCopy(renderer, texture, nullptr, &at);
      SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(text);
  }
  SDL_RenderPresent(renderer);
  std::printf("bare: frame presented\n");
  std::fflush(stdout);

  if (context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  if (sdlWindow) SDL_DestroyWindow(sdlWindow);
  SDL_Quit();
  return 0;
}
