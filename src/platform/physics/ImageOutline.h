// ImageOutline: the outlines of the opaque parts of an RGBA image, as polygons — what a
// polygon collider is generated from.
//
// Method: every side of an opaque pixel that borders a transparent pixel (or the image edge)
// is a boundary edge; edges are chained into closed loops (diagonal neighbours count as
// separate parts), holes are dropped (a part's collider is solid), and each loop is simplified
// with Douglas–Peucker to within `tolerance` pixels. Parts smaller than `minArea` square pixels
// are left out (stray pixels of anti-aliasing).
//
// Supports: any size of image, several separate parts. Does not support: holes, images in
// other pixel formats (convert to RGBA first).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Math.h"

namespace skewers {

struct ImageOutlineSettings {
  /// A pixel is opaque when its alpha is at least this (0..255).
  std::uint8_t alphaThreshold = 128;
  /// Largest distance, in pixels, between the traced outline and the simplified one.
  float tolerance = 1.0f;
  /// Parts with less area than this, in square pixels, are dropped.
  float minArea = 4.0f;
};

class ImageOutline {
 public:
  /// The outlines of `rgba` (width × height pixels, 4 bytes each, rows from the top), in pixel
  /// units with y up: (0, 0) is the bottom-left corner of the image and (width, height) the
  /// top-right. Each outline is counter-clockwise. Empty when nothing is opaque.
  static std::vector<std::vector<Vector2>> Trace(const std::uint8_t* rgba, int width, int height,
                                                 const ImageOutlineSettings& settings = {});
};

}  // namespace skewers
