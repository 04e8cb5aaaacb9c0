// Text: a string drawn in a UI element's rectangle, with colour markup, wrapping, alignment and
// best fit (TextLayout has the rules), from glyphs rendered once into the GlyphCache.
//
// The glyphs are rendered at the size the text covers on the screen — its font size times the
// canvas's scale, times the camera's pixels per unit for a world-space canvas — so text is as
// sharp on a high-density display or a large window as on a small one. An unturned text is put
// on whole pixels, so its glyphs are copied one texel to one pixel in both drawing paths (the
// window's renderer and the headless rasteriser). `font` names an installed family; a missing
// one is logged once and the fallback faces draw (see Font).
//
// The layout is kept until the text, its settings, its rectangle or its scale change, so a
// window of unchanging labels costs only the drawing of its glyphs each frame.
//
// Named operation (for designer-bound calls): "SetText" with the new text.
//
// Supports: everything TextLayout supports, tint and alpha of canvas groups, raycasts (the
// rectangle). Does not support: font styles, outlines and shadows, text below masks.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace skewers {

class Text final : public Graphic {
  SKEWERS_TYPE(Text, Graphic, "Skewers.UI.Text")

 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  /// The font family asked for; empty for the default faces.
  const std::string& font() const { return settings_.font; }
  void SetFont(std::string family) { settings_.font = std::move(family); }
  /// Size in canvas units (the em height).
  int fontSize() const { return settings_.fontSize; }
  void SetFontSize(int size) { settings_.fontSize = size; }
  float lineSpacing() const { return settings_.lineSpacing; }
  void SetLineSpacing(float spacing) { settings_.lineSpacing = spacing; }
  bool supportRichText() const { return settings_.richText; }
  void SetSupportRichText(bool v) { settings_.richText = v; }
  TextAnchor alignment() const { return settings_.alignment; }
  void SetAlignment(TextAnchor a) { settings_.alignment = a; }
  HorizontalWrapMode horizontalOverflow() const { return settings_.horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode m) { settings_.horizontalOverflow = m; }
  VerticalWrapMode verticalOverflow() const { return settings_.verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode m) { settings_.verticalOverflow = m; }
  bool resizeTextForBestFit() const { return settings_.bestFit; }
  void SetResizeTextForBestFit(bool v) { settings_.bestFit = v; }
  int resizeTextMinSize() const { return settings_.minSize; }
  void SetResizeTextMinSize(int size) { settings_.minSize = size; }
  int resizeTextMaxSize() const { return settings_.maxSize; }
  void SetResizeTextMaxSize(int size) { settings_.maxSize = size; }

  /// Screen pixels per canvas unit of this text as its canvas is placed now.
  float PixelScale();
  /// The layout at the text's current rectangle and scale (made now if anything changed).
  const TextLayoutResult& Layout();
  /// The characters after markup, as the layout places them.
  const std::vector<StyledChar>& characters();
  /// Draws a caret before character `index` (after the last one when it is the count) as a bar
  /// `width` canvas units wide (at least one pixel) from the line's ascent to its descent, while
  /// `visible`; an input field drives it. Not saved with templates.
  void SetCaret(bool visible, int index = 0, Color color = {0, 0, 0, 1}, float width = 1) {
    caretVisible_ = visible;
    caretIndex_ = index;
    caretColor_ = color;
    caretWidth_ = width;
  }

  void DrawGraphic(RenderContext& context, float alpha) override;
  void Reflect(Reflector& r) override;

 private:
  const TextLayoutResult& LayoutAt(float scale);

  std::string text_;
  TextSettings settings_;
  // What the kept layout was made from.
  std::string laidText_;
  TextSettings laidSettings_;
  float laidWidth_ = -1, laidHeight_ = -1, laidScale_ = -1;
  std::vector<StyledChar> chars_;
  TextLayoutResult layout_;
  bool caretVisible_ = false;
  int caretIndex_ = 0;
  Color caretColor_{0, 0, 0, 1};
  float caretWidth_ = 1;
};

}  // namespace skewers
