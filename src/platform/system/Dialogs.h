// Dialogs: the native dialog toolkit — the rate dialog and a simple alert, as SDL message
// boxes, or answered by a scripted responder in headless runs and tests.
//
// The rate dialog has three buttons, and its answer is a code:
//   "0"  the positive button (rate now)       — Return selects it
//   "1"  the neutral button (ask again later)  — Escape selects it
//   "2"  the negative button (no, thanks)
// A dialog closed without a button gives no answer: the callback is not called. The answer
// callback runs on the main thread, inside ShowRateDialog (message boxes are modal).
//
// Every dialog shown is recorded for the run (Shown), with its texts, its answer and the frame.
//
// Supports: one dialog at a time, modal. Does not support: the store's own review sheet, rich
// text, more than three buttons. Main thread only. When no responder is set and SDL cannot
// show a message box (no display), the dialog is dismissed and that is logged once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skewers {

/// The rate dialog's texts and the store's app identifier.
struct RateDialogRequest {
  std::string title;
  std::string message;
  std::string positive;
  std::string neutral;
  std::string negative;
  std::string appId;
};

/// An alert with one button.
struct AlertRequest {
  std::string title;
  std::string message;
  std::string button;
};

/// One dialog as shown.
struct DialogRecord {
  enum class Kind { Rate, Alert } kind = Kind::Alert;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  ///< in the order positive, neutral, negative for a rate dialog
  std::string appId;
  std::optional<std::string> answer;  ///< the rate code given; none when dismissed or an alert
  std::int64_t frame = 0;
};

class Dialogs {
 public:
  /// Answers a rate dialog: a code, or none to dismiss it.
  using RateResponder = std::function<std::optional<std::string>(const RateDialogRequest&)>;

  /// Shows the rate dialog; `onAnswer` receives the code of the button chosen.
  static void ShowRateDialog(const RateDialogRequest& request, const std::function<void(const std::string&)>& onAnswer);
  /// Shows an alert; returns once it is dismissed.
  static void ShowAlert(const AlertRequest& request);

  /// Answers every rate dialog through `responder` (alerts are then dismissed at once)
  /// instead of showing message boxes; an empty function shows message boxes again. Kept
  /// for the whole process (the command line sets it before the engine starts).
  static void SetResponder(RateResponder responder);
  /// A responder that answers every rate dialog with `code` (the --rate-answer flag); the
  /// empty code dismisses every dialog.
  static void SetScriptedAnswer(std::string code);

  /// The dialogs shown in this engine run, oldest first.
  static const std::vector<DialogRecord>& Shown();
};

}  // namespace skewers
