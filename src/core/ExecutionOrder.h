// ExecutionOrder: the framework's named update priorities.
//
// Within each engine phase lower values run first; everything not listed runs at Default.
// The registry (Game, -35) runs before the component managers (MonoSingleton<T>, -30), which
// run before the start-up component (GameEntry, Init) and the ordinary components, so the
// registry's per-frame lists run before the per-frame work of everything else.
#pragma once

namespace skewers {

struct ExecutionOrder {
  static constexpr int GizmoHelper = -100;
  static constexpr int LocalEditorHelper = -50;
  static constexpr int Init = -20;
  static constexpr int Default = 0;
  static constexpr int LevelFragMain = 10;
};

}  // namespace skewers
