// Font: an installed font face, found by family name through fontconfig, opened with SDL_ttf at
// the pixel sizes text is drawn at; and the chain of faces a text falls back through.
//
// A text names a family ("DejaVu Sans", "WenQuanYi Micro Hei", or empty for the default). Its
// chain is that family when it is installed, then the default faces — a Latin UI face
// (DejaVu Sans, else fontconfig's sans-serif for English) and a CJK face (WenQuanYi Micro Hei,
// else fontconfig's sans-serif for Simplified Chinese) — and each character is drawn with the
// first face of the chain that has it. A character none of them has is looked up once more
// through fontconfig by the character itself, and the face found draws it. So
// Latin and CJK text both draw whatever the text names, without SDL_ttf knowing of fallbacks.
//
// A family that is not installed (fontconfig would substitute another) is logged once, naming
// it, and the text draws with the rest of the chain; so is a character that no installed face
// has (it is drawn as the first face's box).
//
// A run can keep fontconfig's answers for the next (KeepLocationsIn): a start after the first
// then opens its faces without loading fontconfig at all.
//
// Faces are kept for the whole program: a font file is read into memory once and opened at
// each pixel size it is asked for (sizes are points at 72 dpi, so a size is pixels per em).
// Main thread only.
//
// Supports: TrueType and OpenType files and collections (.ttc, by index), any pixel size from
// 1 to 1000, fontconfig's aliases (sans-serif). Does not support: bold or italic styles,
// kerning, shaping of complex scripts (Arabic, Indic), colour emoji, fonts shipped below the
// asset root.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/MappedFile.h"

namespace skewers {

class Font {
 public:
  /// The installed face of `family` (compared without case); null when fontconfig knows no face
  /// of that family (nothing is logged here).
  static const Font* Find(std::string_view family);
  /// The faces a text asking for `family` draws with, in order (see the file comment); logs
  /// once for a family that is not installed. Never empty while any font is installed.
  static const std::vector<const Font*>& Chain(std::string_view family);
  /// The face of `chain` that has `codepoint`, else the face fontconfig finds for the character
  /// (asked once a character). The first face, after one log line naming the character, when no
  /// installed face has it; null only for an empty chain.
  static const Font* For(const std::vector<const Font*>& chain, std::uint32_t codepoint);
  /// Keeps where fontconfig finds each family in `file` (FontLocations), so that later runs open
  /// those faces without loading fontconfig; an empty path keeps nothing (the default). Faces
  /// already found stay as they are.
  static void KeepLocationsIn(std::filesystem::path file);
  /// The default chain's family names, for messages ("DejaVu Sans, WenQuanYi Micro Hei").
  static std::string DefaultNames();

  /// Reads the face `index` of the font file `file` into memory; null after an error log when
  /// it cannot be read. `family` is the name it is known by. Fonts found by family are made by
  /// Find and Chain and kept for the whole program; this is for the rest.
  static std::unique_ptr<Font> Load(const std::string& file, int index, std::string family);

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  /// The family name as the font file gives it.
  const std::string& family() const { return family_; }
  /// The file the face was read from, and the face's index in it (collections hold several).
  const std::string& file() const { return file_; }
  int index() const { return index_; }
  /// True when the face has a glyph for `codepoint`.
  bool Has(std::uint32_t codepoint) const;
  /// The face opened at `pixelSize` (clamped to 1..1000); null when SDL_ttf cannot open it
  /// (logged once). Owned by the face.
  TTF_Font* At(int pixelSize) const;

 private:
  Font(std::string family, std::string file, int index, std::shared_ptr<const MappedFile> bytes);

  std::string family_;
  std::string file_;
  int index_ = 0;
  std::shared_ptr<const MappedFile> bytes_;  // the font file, mapped
  mutable std::map<int, TTF_Font*> sizes_;
  mutable bool failed_ = false;
};

}  // namespace skewers
