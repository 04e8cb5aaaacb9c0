/*
 * Routes each log line to the terminal and to the registered sinks. Write tests the terminal level
 * and copies the sink list under one lock, then calls the copies after releasing it. LogCapture is
 * itself a sink: it registers on construction, gathers lines as they come and unregisters on
 * destruction.
 */
#include "platform/base/Debug.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/base/Console.h"

namespace skewers {
namespace {

struct LogState {
  std::mutex mutex;
  LogLevel terminalLevel = LogLevel::Info;
  std::vector<std::pair<int, Debug::Sink>> sinks;
  // Ids start at 1, which leaves 0 free to mean no sink, as Console's log file uses it.
  int nextId = 1;
};

LogState& TheLog() {
  static LogState log;
  return log;
}

}  // namespace

// The match is exact, so "Info" fails; on failure `level` keeps its old value.
bool ParseLogLevel(std::string_view text, LogLevel& level) {
  if (text == "info") level = LogLevel::Info;
  else if (text == "warning") level = LogLevel::Warning;
  else if (text == "error") level = LogLevel::Error;
  else if (text == "none") level = LogLevel::None;
  else return false;
  return true;
}

void Debug::Write(LogLevel level, std::string_view text) {
  LogState& c = TheLog();
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(c.mutex);
    // With the terminal at Error (2), a Notice (3) still prints and a Warning (1) does not; at
    // None (4) nothing does.
    if (level >= c.terminalLevel && level != LogLevel::None)
      Console::WriteLine(level == LogLevel::Error ? stderr : stdout, text);
    sinks.reserve(c.sinks.size());
    // The copy fixes who gets this line: a sink added or removed by another sink counts from the
    // next Write.
    for (auto& [id, sink] : c.sinks) sinks.push_back(sink);
  }
  // Sinks run outside the lock so that a sink may itself log or remove sinks.
  const std::string line(text);
  for (auto& sink : sinks) sink(level, line);
}

void Debug::SetTerminalLevel(LogLevel level) {
  std::lock_guard lock(TheLog().mutex);
  TheLog().terminalLevel = level;
}

LogLevel Debug::TerminalLevel() {
  std::lock_guard lock(TheLog().mutex);
  return TheLog().terminalLevel;
}

int Debug::AddSink(Sink sink) {
  LogState& c = TheLog();
  std::lock_guard lock(c.mutex);
  int id = c.nextId++;
  c.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Debug::RemoveSink(int id) {
  LogState& c = TheLog();
  std::lock_guard lock(c.mutex);
  std::erase_if(c.sinks, [id](auto& entry) { return entry.first == id; });
}

// The sink holds `this`, so the object must stay where it was built. lines_ is declared before
// sinkId_ and so exists before the sink can run.
LogCapture::LogCapture()
    : sinkId_(Debug::AddSink([this](LogLevel level, const std::string& text) {
        lines_.push_back({level, text});
      })) {}

LogCapture::~LogCapture() { Debug::RemoveSink(sinkId_); }

bool LogCapture::Has(std::string_view text) const { return Count(text) > 0; }

// Compares the text as written, markup included: "ready" does not count
// "<color=red>ready</color>", though Contains finds it.
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const Line& l) { return l.text == text; }));
}

bool LogCapture::Contains(std::string_view part, LogLevel level) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) {
    return l.level == level && l.text.find(part) != std::string::npos;
  });
}

bool LogCapture::Contains(std::string_view part) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.text.find(part) != std::string::npos; });
}

}  // namespace skewers
