// AppEvents: the game's own app-events analytics SDK.
//
// Every event logged, and every app activation, is appended to a durable outbox in the data
// directory, `<data dir>/app_events.jsonl`: one JSON object per line, written with one write
// call and fsync'd before LogAppEvent returns, so every event handed to the SDK can be read
// back after a crash (a line torn by a crash mid-write is the only loss, and ReadOutbox skips
// it). A line is appended on a line of its own even when the file ends in a torn line or in
// damaged bytes. A later uploader may send the file to a service; the game needs only the outbox.
//
// Line format:
//   {"kind":"event","name":"fb_mobile_level_start","valueToSum":null,
//    "parameters":{"fb_lvl_level":3,"fb_is_audio_on":true},"time":1766473200123,"frame":42}
//   {"kind":"activate_app","time":...,"frame":...}
// "time" is wall-clock milliseconds since 1970 (UTC); "frame" the engine's frame count.
//
// Supports: initialisation that completes one frame after Init (on the main thread, in the
// continuation phase), IsInitialized, IsLoggedIn (always false: the game has no accounts),
// app activation, events with an optional value to sum and ordered parameters (integers,
// numbers, booleans, texts). Does not support: uploading, user identities, consent handling.
// Main thread only. The initialised state starts afresh with each engine run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace skewers {

/// A parameter value.
using AppEventValue = std::variant<std::int32_t, double, bool, std::string>;
/// Named parameters in the order given.
using AppEventParameters = std::vector<std::pair<std::string, AppEventValue>>;

/// One outbox line, read back.
struct AppEventRecord {
  std::string kind;  ///< "event" or "activate_app"
  std::string name;  ///< the event name; empty for an activation
  std::optional<double> valueToSum;
  AppEventParameters parameters;
  std::int64_t timeMs = 0;
  std::int64_t frame = 0;
};

class AppEvents {
 public:
  /// True once initialisation has completed in this run.
  static bool IsInitialized();
  /// Always false: the game has no user accounts.
  static bool IsLoggedIn();
  /// Starts initialisation; it completes in the next frame, then `onInitComplete` runs. A
  /// second call while one is pending, or after completion, only calls back (next frame).
  /// With no engine running it completes at once.
  static void Init(std::function<void()> onInitComplete);
  /// Appends an app activation to the outbox.
  static void ActivateApp();
  /// Appends the event to the outbox. False (with an error naming the file) when it could
  /// not be written durably; the game goes on.
  static bool LogAppEvent(std::string_view name, std::optional<float> valueToSum, const AppEventParameters& parameters);
  /// The outbox file in the data directory as it is now.
  static std::filesystem::path OutboxPath();
  /// Every readable line of the outbox, oldest first. A damaged line (a line torn by a crash,
  /// bytes that are not an event) is skipped and the rest are delivered; each skipped line
  /// adds one entry, naming the file, the line and the fault, to `problems` when given, so
  /// its size counts them.
  static std::vector<AppEventRecord> ReadOutbox(std::vector<std::string>* problems = nullptr);
};

}  // namespace skewers
