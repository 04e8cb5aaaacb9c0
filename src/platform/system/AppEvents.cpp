#include "platform/system/AppEvents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/base/Debug.h"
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
};
InitState& State() { return RunStatic<InitState>(); }

Task<> CompleteInit(std::function<void()> onInitComplete) {
  co_await NextFrame();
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

// One line, one write, one fsync: the line is on disk before the caller goes on.
bool AppendLine(const Json& line) {
  const std::filesystem::path file = AppEvents::OutboxPath();
  const std::string text = line.dump() + "\n";
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    Debug::LogError("AppEvents: cannot open the outbox " + file.string() + ": " + std::strerror(errno));
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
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
  const int savedErrno = errno;
  ::close(fd);
  if (!ok) Debug::LogError("AppEvents: cannot write to the outbox " + file.string() + ": " + std::strerror(savedErrno));
  return ok;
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
  j["valueToSum"] = valueToSum ? Json(static_cast<double>(*valueToSum)) : Json(nullptr);
  Json params = Json::object();
  for (const auto& [key, value] : parameters) params[key] = ValueJson(value);
  j["parameters"] = std::move(params);
  j["time"] = NowMs();
  j["frame"] = Time::frameCount();
  return AppendLine(j);
}

std::filesystem::path AppEvents::OutboxPath() { return DataDirectory::Get() / "app_events.jsonl"; }

std::vector<AppEventRecord> AppEvents::ReadOutbox(std::vector<std::string>* problems) {
  std::vector<AppEventRecord> out;
  std::ifstream in(OutboxPath(), std::ios::binary);
  if (!in) return out;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  int lineNo = 0;
  while (at < all.size()) {
    ++lineNo;
    const std::size_t end = all.find('\n', at);
    if (end == std::string::npos) {  // torn by a crash: the write never finished
      if (problems) problems->push_back(OutboxPath().string() + ": line " + std::to_string(lineNo) + " is incomplete");
      break;
    }
    const std::string line = all.substr(at, end - at);
    at = end + 1;
    try {
      const Json j = Json::parse(line);
      AppEventRecord r;
      r.kind = j.at("kind").get<std::string>();
      if (j.contains("name")) r.name = j.at("name").get<std::string>();
      if (j.contains("valueToSum") && !j.at("valueToSum").is_null()) r.valueToSum = j.at("valueToSum").get<double>();
      if (j.contains("parameters"))
        for (const auto& [key, v] : j.at("parameters").items()) {
          AppEventValue value;
          if (v.is_boolean()) value = v.get<bool>();
          else if (v.is_number_integer()) value = v.get<std::int32_t>();
          else if (v.is_number()) value = v.get<double>();
          else value = v.is_string() ? v.get<std::string>() : v.dump();
          r.parameters.emplace_back(key, std::move(value));
        }
      r.timeMs = j.value("time", std::int64_t{0});
      r.frame = j.value("frame", std::int64_t{0});
      out.push_back(std::move(r));
    } catch (const std::exception& e) {
      if (problems) problems->push_back(OutboxPath().string() + ": line " + std::to_string(lineNo) + ": " + e.what());
    }
  }
  return out;
}

}  // namespace skewers
