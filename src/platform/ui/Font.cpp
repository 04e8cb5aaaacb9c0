#include "platform/ui/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <cstdio>

#include "platform/base/Debug.h"
#include "platform/base/MappedFile.h"
#include "platform/ui/FontLocations.h"

namespace skewers {
namespace {

/// Sizes a face is opened at are kept within this range (pixels per em).
constexpr int kMinPixels = 1, kMaxPixels = 1000;
/// The default faces: a Latin UI face and a CJK face (fonts-dejavu-core, fonts-wqy-microhei).
constexpr const char* kLatinFamily = "DejaVu Sans";
constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";

std::string CodepointName(std::uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

/// Everything the program knows of installed fonts. Lives until the program ends.
struct Library {
  FcConfig* config = nullptr;
  bool ttf = false;
  bool fontconfigFailed = false;
  std::vector<std::unique_ptr<Font>> faces;
  std::map<std::string, const Font*> byFamily;  // lower-case family → face (null: not installed)
  std::map<std::string, std::vector<const Font*>> chains;
  std::vector<const Font*> defaults;
  bool defaultsMade = false;
  std::set<std::string> warnedFamilies;
  std::map<std::uint32_t, const Font*> byCharacter;  // fontconfig's answer per character (null: none)
  FontLocations locations;                           // fontconfig's answers of earlier runs

  ~Library() {
    faces.clear();
    if (ttf) TTF_Quit();
    if (config) FcConfigDestroy(config);
  }

  bool TtfReady() {
    if (!ttf) {
      if (TTF_Init() != 0) {
        Debug::LogError(std::string("Text: SDL_ttf cannot start: ") + TTF_GetError());
        return false;
      }
      ttf = true;
    }
    return true;
  }

  bool Ready() {
    if (!TtfReady()) return false;
    if (!config && !fontconfigFailed) {
      config = FcInitLoadConfigAndFonts();
      if (!config) {
        fontconfigFailed = true;
        Debug::LogError("Text: fontconfig cannot load its configuration; no font can be found");
      } else {
        Debug::Log("Text: fontconfig's configuration loaded");
      }
    }
    return config != nullptr;
  }

  /// The face fontconfig picks for `pattern` (consumed), with the families it answers to; null
  /// when it picks nothing or the file cannot be read. `accept` decides on the match.
  template <class Accept>
  const Font* Match(FcPattern* pattern, Accept&& accept) {
    if (!Ready()) {
      FcPatternDestroy(pattern);
      return nullptr;
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    const Font* face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && accept(match)) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetString(match, FC_FAMILY, 0, &family);
      face = Face(reinterpret_cast<const char*>(file), index, family ? reinterpret_cast<const char*>(family) : "");
    }
    FcPatternDestroy(match);
    return face;
  }

  const Font* Face(const std::string& file, int index, const std::string& family) {
    for (const auto& f : faces)
      if (f->file() == file && f->index() == index) return f.get();
    std::unique_ptr<Font> font = Font::Load(file, index, family);
    if (!font) return nullptr;
    faces.push_back(std::move(font));
    return faces.back().get();
  }

  const Font* ByFamily(std::string_view family) {
    const std::string key = FontLocations::Key(family);
    if (auto it = byFamily.find(key); it != byFamily.end()) return it->second;
    // Where an earlier run found it, while that file and fontconfig's configuration are unchanged.
    if (std::optional<FontLocations::Location> known = locations.Find(family); known && TtfReady())
      if (const Font* face = Face(known->file, known->index, known->family)) return byFamily[key] = face;
    // The name goes into the pattern as a value, never parsed as a pattern of its own, so a name
    // holding ':' or '=' asks for that family and nothing else.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
    const bool generic = key == "sans-serif" || key == "serif" || key == "monospace" || key == "sans";
    const Font* face = Match(pattern, [&](FcPattern* match) {
      if (generic) return true;
      FcChar8* name = nullptr;
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FontLocations::Key(reinterpret_cast<const char*>(name)) == key) return true;
      return false;  // fontconfig substituted another family: this one is not installed
    });
    if (face) locations.Remember(family, {face->file(), face->index(), face->family()});
    byFamily[key] = face;
    return face;
  }

  /// fontconfig's sans-serif face for the language `lang`.
  const Font* ForLanguage(const char* lang) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    return Match(pattern, [](FcPattern*) { return true; });
  }

  /// A face that has `codepoint`, by fontconfig's character sets; null when none has it.
  const Font* ForCharacter(std::uint32_t codepoint) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcCharSetDestroy(set);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    const Font* face = Match(pattern, [codepoint](FcPattern* match) {
      FcCharSet* has = nullptr;
      return FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, codepoint);
    });
    return face && face->Has(codepoint) ? face : nullptr;
  }

  const std::vector<const Font*>& Defaults() {
    if (!defaultsMade) {
      defaultsMade = true;
      const Font* latin = ByFamily(kLatinFamily);
      if (!latin) latin = ForLanguage("en");
      const Font* cjk = ByFamily(kCjkFamily);
      if (!cjk) cjk = ForLanguage("zh-cn");
      for (const Font* f : {latin, cjk})
        if (f && std::find(defaults.begin(), defaults.end(), f) == defaults.end()) defaults.push_back(f);
      if (defaults.empty()) Debug::LogError("Text: no font is installed; text cannot be drawn");
    }
    return defaults;
  }
};

Library& Lib() {
  static Library library;
  return library;
}

}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& file, int index, std::string family) {
  // Mapped, not read: a CJK face is megabytes, of which a menu touches a few glyphs' worth.
  std::string error;
  std::shared_ptr<const MappedFile> bytes = MappedFile::Open(file, error);
  if (!bytes) {
    Debug::LogError("Text: cannot read the font file " + file + ": " + error);
    return nullptr;
  }
  return std::unique_ptr<Font>(new Font(std::move(family), file, index, std::move(bytes)));
}

Font::Font(std::string family, std::string file, int index, std::shared_ptr<const MappedFile> bytes)
    : family_(std::move(family)), file_(std::move(file)), index_(index), bytes_(std::move(bytes)) {}

Font::~Font() {
  for (auto& [size, font] : sizes_)
    if (font) TTF_CloseFont(font);
}

const Font* Font::Find(std::string_view family) { return Lib().ByFamily(family); }

void Font::KeepLocationsIn(std::filesystem::path file) { Lib().locations.Use(std::move(file)); }

const std::vector<const Font*>& Font::Chain(std::string_view family) {
  Library& lib = Lib();
  const std::string key = FontLocations::Key(family);
  if (auto it = lib.chains.find(key); it != lib.chains.end()) return it->second;
  std::vector<const Font*> chain;
  if (!family.empty()) {
    if (const Font* f = lib.ByFamily(family)) {
      chain.push_back(f);
    } else if (lib.warnedFamilies.insert(key).second) {
      Debug::LogWarning("Text: the font '" + std::string(family) + "' is not installed; drawing with " +
                        DefaultNames() + " instead");
    }
  }
  for (const Font* f : lib.Defaults())
    if (std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
  return lib.chains[key] = std::move(chain);
}

const Font* Font::For(const std::vector<const Font*>& chain, std::uint32_t codepoint) {
  for (const Font* f : chain)
    if (f->Has(codepoint)) return f;
  if (chain.empty()) return nullptr;
  Library& lib = Lib();
  auto it = lib.byCharacter.find(codepoint);
  if (it == lib.byCharacter.end()) {
    it = lib.byCharacter.emplace(codepoint, lib.ForCharacter(codepoint)).first;
    if (!it->second)
      Debug::LogWarning("Text: no installed font has the character " + CodepointName(codepoint) +
                        "; it is drawn as a box");
  }
  return it->second ? it->second : chain.front();
}

std::string Font::DefaultNames() {
  std::string names;
  for (const Font* f : Lib().Defaults()) names += (names.empty() ? "" : ", ") + f->family();
  return names.empty() ? "no font" : names;
}

bool Font::Has(std::uint32_t codepoint) const {
  TTF_Font* f = At(16);
  return f && TTF_GlyphIsProvided32(f, codepoint) != 0;
}

TTF_Font* Font::At(int pixelSize) const {
  pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
  if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_->data(), static_cast<int>(bytes_->size()));
  TTF_Font* font = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, index_) : nullptr;
  if (!font && !failed_) {
    failed_ = true;
    Debug::LogError("Text: SDL_ttf cannot open the font " + file_ + ": " + TTF_GetError());
  }
  sizes_[pixelSize] = font;
  return font;
}

}  // namespace skewers
