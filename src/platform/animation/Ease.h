// Ease: the curves tweens shape their progress with.
//
// Every curve maps the linear progress t in [0, 1] to an eased progress that starts at 0 for
// t = 0 and ends at exactly 1 for t = 1, so a tween always lands on its end value.
//
//   Linear     t
//   InQuad     t²                            (starts slowly)
//   OutQuad    1 − (1 − t)²                  (stops gently; the default ease)
//   InOutQuad  2t² below one half, 1 − (−2t + 2)² / 2 above
//   Flash      1 − (1 − t) · |cos(3πt)|      (blinks: touches the end value at t = 1/6, 1/2
//                                             and 5/6, falls back toward the start between,
//                                             each time less far, and settles at 1)
//
// Supports: the curves above. Does not support: overshooting curves (back, elastic) or curves
// with parameters.
#pragma once

namespace skewers {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  Flash,
  /// The ease a tween gets when none is named: OutQuad.
  Default = OutQuad,
};

/// The eased progress of `ease` at linear progress `t`; `t` is clamped to [0, 1] first.
float Evaluate(Ease ease, float t);

}  // namespace skewers
