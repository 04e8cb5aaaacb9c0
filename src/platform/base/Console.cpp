#include "platform/base/Console.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/base/Debug.h"

namespace skewers {
namespace {

struct Rgb {
  int r, g, b;
};

/// The colour names rich text knows, as their usual values.
constexpr std::array<std::pair<std::string_view, Rgb>, 17> kNamedColours{{
    {"aqua", {0x00, 0xFF, 0xFF}},   {"black", {0x00, 0x00, 0x00}},   {"blue", {0x00, 0x00, 0xFF}},
    {"brown", {0xA5, 0x2A, 0x2A}},  {"cyan", {0x00, 0xFF, 0xFF}},    {"darkblue", {0x00, 0x00, 0xA0}},
    {"green", {0x00, 0x80, 0x00}},  {"grey", {0x80, 0x80, 0x80}},    {"gray", {0x80, 0x80, 0x80}},
    {"lightblue", {0xAD, 0xD8, 0xE6}}, {"lime", {0x00, 0xFF, 0x00}}, {"magenta", {0xFF, 0x00, 0xFF}},
    {"orange", {0xFF, 0xA5, 0x00}}, {"purple", {0x80, 0x00, 0x80}},  {"red", {0xFF, 0x00, 0x00}},
    {"white", {0xFF, 0xFF, 0xFF}},  {"yellow", {0xFF, 0xFF, 0x00}},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The colour a <color=...> value names; none for anything else.
std::optional<Rgb> ParseColour(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value.front() == '#') {
    const std::string_view hex = value.substr(1);
    for (char c : hex)
      if (HexDigit(c) < 0) return std::nullopt;
    if (hex.size() == 3 || hex.size() == 4)  // #RGB(A): each digit doubled
      return Rgb{HexDigit(hex[0]) * 17, HexDigit(hex[1]) * 17, HexDigit(hex[2]) * 17};
    if (hex.size() == 6 || hex.size() == 8)
      return Rgb{HexDigit(hex[0]) * 16 + HexDigit(hex[1]), HexDigit(hex[2]) * 16 + HexDigit(hex[3]),
                 HexDigit(hex[4]) * 16 + HexDigit(hex[5])};
    return std::nullopt;
  }
  for (const auto& [name, rgb] : kNamedColours) {
    if (name.size() != value.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = name[i] == (value[i] >= 'A' && value[i] <= 'Z' ? static_cast<char>(value[i] - 'A' + 'a') : value[i]);
    if (same) return rgb;
  }
  return std::nullopt;
}

void AppendForeground(std::string& out, const Rgb& c) {
  out += "\x1b[38;2;";
  out += std::to_string(c.r);
  out += ';';
  out += std::to_string(c.g);
  out += ';';
  out += std::to_string(c.b);
  out += 'm';
}

constexpr std::string_view kDefaultForeground = "\x1b[39m";

/// The run's log file. Lines reach it through a Debug sink, which runs on the writing thread,
/// so the file has a lock of its own.
struct LogFile {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::filesystem::path path;
  int sinkId = 0;
};

LogFile& TheLogFile() {
  static LogFile log;
  return log;
}

/// Moves `from` to `to` when `from` exists. False, with the reason in `error`, when it exists
/// and stays.
bool Shift(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(from, ec)) return true;
  std::filesystem::rename(from, to, ec);
  if (!ec) return true;
  if (error.empty()) error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
  return false;
}

}  // namespace

std::string Console::Render(std::string_view text, bool colour) {
  static constexpr std::string_view kOpen = "<color=";
  static constexpr std::string_view kClose = "</color>";
  std::string out;
  out.reserve(text.size() + (colour ? 24 : 0));
  std::vector<Rgb> open;  // the colours in force, innermost last
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, lt - i));
    const std::string_view rest = text.substr(lt);
    if (rest.starts_with(kClose) && !open.empty()) {
      open.pop_back();
      if (colour) {
        if (open.empty()) out.append(kDefaultForeground);
        else AppendForeground(out, open.back());
      }
      i = lt + kClose.size();
      continue;
    }
    if (rest.starts_with(kOpen)) {
      const std::size_t gt = rest.find('>');
      const std::optional<Rgb> rgb =
          gt == std::string_view::npos ? std::nullopt : ParseColour(rest.substr(kOpen.size(), gt - kOpen.size()));
      if (rgb) {
        open.push_back(*rgb);
        if (colour) AppendForeground(out, *rgb);
        i = lt + gt + 1;
        continue;
      }
    }
    out += '<';  // not markup: the text itself
    i = lt + 1;
  }
  // A colour left open does not run on into the next line.
  if (colour && !open.empty()) out.append(kDefaultForeground);
  return out;
}

bool Console::ColourWanted(bool isTerminal, const char* noColor, const char* term) {
  if (!isTerminal) return false;
  if (noColor && *noColor) return false;
  return !(term && std::string_view(term) == "dumb");
}

void Console::WriteLine(std::FILE* out, std::string_view text) {
  const bool colour = ColourWanted(isatty(fileno(out)) == 1, std::getenv("NO_COLOR"), std::getenv("TERM"));
  const std::string line = Render(text, colour);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

bool Console::OpenLogFile(const std::filesystem::path& dir, std::string& error) {
  CloseLogFile();
  error.clear();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot make the directory " + dir.string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path path = dir / kLogFileName;
  const std::filesystem::path last = dir / (std::string(kLogFileName) + ".1");
  const std::filesystem::path beforeLast = dir / (std::string(kLogFileName) + ".2");
  std::string shiftError;
  Shift(last, beforeLast, shiftError);
  // The last run's log is never overwritten: when it cannot be moved aside, this run's lines
  // follow it in the same file.
  const bool movedAside = Shift(path, last, shiftError);
  std::FILE* file = std::fopen(path.c_str(), movedAside ? "w" : "a");
  if (!file) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  // Line-buffered: a crash loses at most the line being written.
  std::setvbuf(file, nullptr, _IOLBF, 0);
  LogFile& log = TheLogFile();
  {
    std::lock_guard lock(log.mutex);
    log.file = file;
    log.path = path;
  }
  log.sinkId = Debug::AddSink([](LogLevel level, const std::string& text) {
    LogFile& log = TheLogFile();
    std::lock_guard lock(log.mutex);
    if (!log.file) return;
    const char* mark = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fputs(mark, log.file);
    const std::string line = Render(text, false);
    std::fwrite(line.data(), 1, line.size(), log.file);
    std::fputc('\n', log.file);
  });
  // The old logs could not be moved aside: this run's log is still written, the trouble told.
  if (!shiftError.empty()) Debug::LogWarning("Console: " + shiftError);
  return true;
}

void Console::CloseLogFile() {
  LogFile& log = TheLogFile();
  int sinkId = 0;
  {
    std::lock_guard lock(log.mutex);
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
    log.path.clear();
    sinkId = log.sinkId;
    log.sinkId = 0;
  }
  if (sinkId) Debug::RemoveSink(sinkId);
}

std::filesystem::path Console::LogFilePath() {
  LogFile& log = TheLogFile();
  std::lock_guard lock(log.mutex);
  return log.path;
}

}  // namespace skewers
