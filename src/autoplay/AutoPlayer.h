// AutoPlayer: a player that plays the game by itself, through the screen alone.
//
// Each frame, after everything has moved and been drawn, it looks at the screen as a player
// would — which window is up, the foods hanging on the ropes, what the skewers hold, the open
// orders and their time — and acts with taps (Pointer): on the main menu it taps start; in play
// it lets each hanging food go at the moment its release world (ReleaseSim, ReleasePlanner)
// shows to land it best, by tapping the input pane over the food; on the win screen it taps
// next; on the fail screen it taps revive the first time it is offered in a play, and restart
// after that. It never calls game code: everything it changes, it changes by tapping.
//
// A play is one level from its start to its win, or to a loss that is not revived. At the end of
// each play it writes a result line through the console's notice level (the terminal shows it
// by default) and keeps it in results(). Given the same seed and the virtual clock a run plays
// the same taps and prints the same lines, except for the wall time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autoplay/ReleasePlanner.h"
#include "autoplay/ReleaseSim.h"
#include "platform/scene/Object.h"

namespace skewers {

class Engine;
class Level;

struct AutoPlayOptions {
  /// Plays to finish; 0 plays on until the program stops.
  int levels = 0;
  /// Revive once per play when the fail screen offers it.
  bool revive = true;
  /// A play still running after this much game time is given up: the run stops with an error.
  double giveUpSeconds = 900;
};

/// How one play went.
struct LevelResult {
  /// The level's index in the level tables.
  int index = -1;
  bool won = false;
  /// Stars of a win (0 for a loss).
  int stars = 0;
  int ordersCompleted = 0;
  int orders = 0;
  /// Foods let go.
  int foods = 0;
  /// From the level's appearance to the result screen (game seconds) and the wall time it took.
  double gameSeconds = 0;
  double wallSeconds = 0;
  bool revived = false;

  /// "level 3: won, 2 stars, 3/3 orders, 9 foods, 41.20 s game time, 0.81 s wall time".
  std::string Line() const;
};

class AutoPlayer {
 public:
  /// Frames to wait after tapping a button, while the window closes.
  static constexpr int kButtonWaitFrames = 30;
  /// A result screen is looked at this long (game time, ms) once its button takes taps, as a
  /// player reads it: its panel has popped in and its stars have shown (1.4 s).
  static constexpr std::int64_t kResultLookMs = 1500;
  /// A play's first food is let go once the player has read the first order: this long (ms)
  /// after its row appears on the order list (it has popped in by then) ...
  static constexpr std::int64_t kReadOrderMs = 500;
  /// ... or, when no row shows, this long (ms) after the first food hangs.
  static constexpr std::int64_t kReadOrderAtMostMs = 5000;

  explicit AutoPlayer(AutoPlayOptions options = {});
  /// Leaves the engine it plays in (when it is still running).
  ~AutoPlayer();
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  /// Starts playing in the current engine: Tick runs at the end of every frame from now on.
  void Attach();

  /// Called with a file name at the start and the end of every play, when set, to write the
  /// next frame to that file (the program points it at the window's screenshot).
  std::function<void(const std::string& name)> onScreenshot;
  /// Called with each finished play (after its line is written).
  std::function<void(const LevelResult&)> onResult;

  /// The options' number of plays is done, or the run was given up.
  bool finished() const { return finished_; }
  /// A level is in play: it has started and its result window has not been seen yet.
  bool playing() const { return play_.open; }
  /// The run was given up (a play ran past giveUpSeconds).
  bool gaveUp() const { return gaveUp_; }
  const std::vector<LevelResult>& results() const { return results_; }
  /// Taps made so far, on the play field and on buttons.
  int taps() const { return taps_; }
  /// Foods thrown whose landing was seen, and how many of them landed where the release world
  /// said (same skewer, or both caught, or both lost).
  int landingsSeen() const { return landingsSeen_; }
  int landingsAsPredicted() const { return landingsAsPredicted_; }
  /// Steps simulated in the release world so far.
  std::uint64_t simulatedSteps() const { return sim_.stepsRun(); }

  /// One look and at most one tap. Attach runs it at the end of every frame.
  void Tick();

 private:
  struct Play {
    Ref<Level> level;
    LevelResult result;
    std::int64_t startNs = 0;
    std::chrono::steady_clock::time_point wallStart;
    /// When the first food was first seen hanging and the first order's row first seen on the
    /// order list (-1: not yet); once the order is read, foods may be let go.
    std::int64_t hangingNs = -1;
    std::int64_t rowNs = -1;
    bool orderRead = false;
    bool open = false;
  };
  struct Release {
    Ref<Food> food;
    int framesLeft = 0;
  };

  bool HandleWindows();
  bool PressButton(const std::string& window, std::string_view name);
  /// After a play's end: the end's screenshot once `button` of the result screen takes taps,
  /// then the tap on it (unless the run is done).
  void Settle(const std::string& window, std::string_view button);
  void StartPlay(Level& level);
  void FinishPlay(bool won);
  void PlayLevel(Level& level);
  /// Drops the foods in flight that have landed, counting whether each landed as predicted.
  void UpdatePending(const Level& level, std::int64_t nowNs);
  bool TapFood(const Food& food, const Board& board);
  /// Whether the player has read the level's first order yet (see kReadOrderMs).
  bool ReadFirstOrder(std::int64_t nowNs);
  void Shot(const char* moment);

  AutoPlayOptions options_;
  Engine* engine_ = nullptr;
  int system_ = -1;
  ReleaseSim sim_;
  std::map<const Food*, ReleasePlanner::Plan> plans_;
  std::vector<ReleasePlanner::Pending> pending_;
  std::vector<Release> releasing_;
  std::vector<std::int64_t> lockedSince_;
  Play play_;
  std::vector<LevelResult> results_;
  int plays_ = 0;
  int taps_ = 0;
  int landingsSeen_ = 0;
  int landingsAsPredicted_ = 0;
  int waitFrames_ = 0;
  /// Counts down the frames left once the last play is done; -1 before.
  int doneAfterFrames_ = -1;
  bool endShotDue_ = false;
  /// When the result screen's button was first seen taking taps (-1: not yet).
  std::int64_t resultSeenNs_ = -1;
  bool finished_ = false;
  bool gaveUp_ = false;
};

}  // namespace skewers
