/*
 * Keeps app events as one JSON object per line in an outbox file and reads them back. The
 * activation and event calls build an object and pass it to AppendLine, which syncs it to disk
 * before returning, so each call costs a disk flush. ReadOutbox splits the file at line feeds and
 * lets ReadLine check each finished line, so one bad line costs only itself. The run's shared
 * state records whether initialization is done and whether an unwritable outbox was already
 * reported.
 */
#include "platform/system/AppEvents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/base/Debug.h"
#include "platform/base/JsonText.h"
#include "platform/scene/Engine.h"
#include "platform/scene/RunStatic.h"
#include "platform/storage/DataDirectory.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {

using Json = nlohmann::ordered_json;

struct InitState {
  bool initialized = false;
  bool toldUnwritable = false;  // the outbox's first failure of the run was logged
};
InitState& State() { return RunStatic<InitState>(); }

Task<> CompleteInit(std::function<void()> onInitComplete) {
  co_await NextFrame();
  // Set before the callback runs, so IsInitialized is already true inside it.
  State().initialized = true;
  if (onInitComplete) onInitComplete();
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Json ValueJson(const AppEventValue& v) {
  return std::visit([](const auto& x) { return Json(x); }, v);
}

// One line, one write, one fsync: the line is on disk before the caller goes on. A file that
// ends in the middle of a line (a write torn by a crash, or damaged bytes) first gets the line
// feed it lacks, so the new line always stands on a line of its own and reads back.
bool AppendLine(const Json& line) {
  const std::filesystem::path file = AppEvents::OutboxPath();
  // Line feeds inside strings are escaped by dump, so the one added here is the only one in the
  // record. The replace handler turns invalid UTF-8 into U+FFFD where dump would otherwise throw.
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // Read access is needed for the pread below; O_APPEND puts each write at the current end of the
  // file.
  const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A data directory the player made read-only is said once, as a warning: the game plays
    // on without its events. Any other fault is an error, each time.
    const int fault = errno;
    const bool readOnly = fault == EACCES || fault == EPERM || fault == EROFS;
    const std::string text = "AppEvents: cannot open the outbox " + file.string() + ": " + std::strerror(fault);
    if (!readOnly) Debug::LogError(text);
    else if (!State().toldUnwritable) Debug::LogWarning(text + "; events are not kept in this run");
    if (readOnly) State().toldUnwritable = true;
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    // Starts as a line feed, so a failed pread adds nothing.
    char last = '\n';
    if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') text.insert(text.begin(), '\n');
  }
  std::size_t done = 0;
  bool ok = true;
  // A write may take only part of the text: if 50 of 120 bytes go out, the next pass sends the
  // remaining 70 from offset 50.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  // Saved before close, which may overwrite errno.
  const int savedErrno = errno;
  ::close(fd);
  if (!ok) Debug::LogError("AppEvents: cannot write to the outbox " + file.string() + ": " + std::strerror(savedErrno));
  return ok;
}

/// Reads one outbox line; false with `problem` naming what is wrong with it.
bool ReadLine(std::string_view text, AppEventRecord& r, std::string& problem) {
  Json j;
  JsonText::Fault fault;
  if (!JsonText::Parse(text, j, fault)) {
    problem = fault.Text();
    return false;
  }
  if (!j.is_object()) {
    problem = "not a JSON object";
    return false;
  }
  // False means a wrong kind of value or a required key that is absent; an optional absent key
  // leaves its field untouched.
  const auto text_of = [&](const char* key, std::string& out, bool required) {
    const auto it = j.find(key);
    if (it == j.end()) return !required;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  if (!text_of("kind", r.kind, true)) {
    problem = "\"kind\" is missing or not a text";
    return false;
  }
  if (!text_of("name", r.name, false)) {
    problem = "\"name\" is not a text";
    return false;
  }
  // LogAppEvent writes null when there is no value, so null and a missing key both leave the field
  // unset.
  if (const auto it = j.find("valueToSum"); it != j.end() && !it->is_null()) {
    double v = 0;
    if (!JsonText::ToDouble(*it, v)) {
      problem = "\"valueToSum\" is not a number";
      return false;
    }
    r.valueToSum = v;
  }
  if (const auto it = j.find("parameters"); it != j.end()) {
    if (!it->is_object()) {
      problem = "\"parameters\" is not an object";
      return false;
    }
    for (auto p = it->begin(); p != it->end(); ++p) {
      const Json& v = p.value();
      AppEventValue value;
      std::int32_t n = 0;
      double d = 0;
      // Order matters: an integer that fits 32 bits stays an integer, while 3000000000 falls
      // through to double. Arrays, objects and null are kept as a text excerpt.
      if (v.is_boolean()) value = v.get<bool>();
      else if (v.is_number_integer() && JsonText::ToInteger(v, n)) value = n;
      else if (JsonText::ToDouble(v, d)) value = d;
      else value = v.is_string() ? v.get<std::string>() : JsonText::Excerpt(v, 200);
      r.parameters.emplace_back(p.key(), std::move(value));
    }
  }
  // Both keys are optional, but a value that is present must fit the field's integer type.
  for (auto [key, out] : {std::pair{"time", &r.timeMs}, std::pair{"frame", &r.frame}}) {
    const auto it = j.find(key);
    if (it != j.end() && !JsonText::ToInteger(*it, *out)) {
      problem = std::string("\"") + key + "\" is not an integer";
      return false;
    }
  }
  return true;
}

Json Stamp(std::string_view kind) {
  Json j;
  j["kind"] = kind;
  return j;
}

}  // namespace

bool AppEvents::IsInitialized() { return State().initialized; }

bool AppEvents::IsLoggedIn() { return false; }

void AppEvents::Init(std::function<void()> onInitComplete) {
  // Without an engine there is no frame to wait for, so the callback runs before Init returns;
  // otherwise it runs on a later frame.
  if (!Engine::Current()) {
    State().initialized = true;
    if (onInitComplete) onInitComplete();
    return;
  }
  CompleteInit(std::move(onInitComplete));
}

void AppEvents::ActivateApp() {
  Json j = Stamp("activate_app");
  j["time"] = NowMs();
  j["frame"] = Time::frameCount();
  AppendLine(j);
}

bool AppEvents::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                            const AppEventParameters& parameters) {
  Json j = Stamp("event");
  j["name"] = name;
  // The float is widened exactly, so 0.1f appears as 0.10000000149011612 and narrows back to the
  // same float.
  j["valueToSum"] = valueToSum ? Json(static_cast<double>(*valueToSum)) : Json(nullptr);
  Json params = Json::object();
  // A repeated parameter name keeps its first position but takes the last value.
  for (const auto& [key, value] : parameters) params[key] = ValueJson(value);
  j["parameters"] = std::move(params);
  j["time"] = NowMs();
  j["frame"] = Time::frameCount();
  return AppendLine(j);
}

std::filesystem::path AppEvents::OutboxPath() { return DataDirectory::Get() / "app_events.jsonl"; }

std::vector<AppEventRecord> AppEvents::ReadOutbox(std::vector<std::string>* problems) {
  std::vector<AppEventRecord> out;
  const std::filesystem::path file = OutboxPath();
  std::ifstream in(file, std::ios::binary);
  // An outbox that cannot be opened, such as one not yet created, gives an empty list and no
  // problem entry.
  if (!in) return out;
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  int lineNo = 0;
  while (at < all.size()) {
    ++lineNo;
    std::size_t end = all.find('\n', at);
    const bool torn = end == std::string::npos;  // the write never finished (or damaged bytes)
    if (torn) end = all.size();
    const std::string_view line = std::string_view(all).substr(at, end - at);
    // For a torn line this passes the end of the text, which ends the loop.
    at = end + 1;
    AppEventRecord r;
    std::string problem;
    // An unterminated last line is skipped even if its JSON is whole; once the next append
    // supplies the line feed, it is parsed like the others.
    if (torn) problem = "it is incomplete";
    else if (ReadLine(line, r, problem)) {
      out.push_back(std::move(r));
      continue;
    }
    // Line numbers count from 1 and include skipped lines, so they match the file.
    if (problems) problems->push_back(file.string() + ": line " + std::to_string(lineNo) + " is skipped: " + problem);
  }
  return out;
}

}  // namespace skewers
