// The console: log lines keep their colour markup, and the console shows it as ANSI colour on
// a terminal and not at all anywhere else; which lines reach the terminal; the run's log file
// and the two runs kept beside it.
#include "platform/base/Console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/Debug.h"
#include "support/CapturedStreams.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace skewers {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStreams;
using testing::ScopedEnv;
using testing::TempDir;

// Binary mode keeps the bytes as written, so the tests compare exact text. A file that cannot be
// opened comes back as an empty string, with no error of its own.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits at newlines without an empty entry for the last one: "a\nb\n" gives {a, b}. A missing or
// empty file gives an empty vector, so comparing whole vectors also catches lost or extra lines.
std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each row gives the input, its rendering with colour on and its rendering with colour off. In the
// escapes, 38;2;r;g;b sets a 24-bit foreground and 39 goes back to the terminal's default: #8A0002
// is 0x8A, 0x00, 0x02, hence 138;0;2.
TEST(ConsoleTest, MarkupBecomesAnsiColourOrGoes) {
  const struct {
    const char* text;
    const char* coloured;
    const char* plain;
  } cases[] = {
      {"<color=#8A0002>[Debug]</color>add mgr : Quil.ConfigMgr", "\x1b[38;2;138;0;2m[Debug]\x1b[39madd mgr : Quil.ConfigMgr",
       "[Debug]add mgr : Quil.ConfigMgr"},
      {"mgr not exist : Quil.DelegateMgr", "mgr not exist : Quil.DelegateMgr", "mgr not exist : Quil.DelegateMgr"},
      {"<color=#00628E>[Test]</color>Fsm OnEnter: 游戏开始", "\x1b[38;2;0;98;142m[Test]\x1b[39mFsm OnEnter: 游戏开始",
       "[Test]Fsm OnEnter: 游戏开始"},
      {"<color=#F00>a</color>", "\x1b[38;2;255;0;0ma\x1b[39m", "a"},                 // #RGB
      {"<color=#00FF0080>a</color>", "\x1b[38;2;0;255;0ma\x1b[39m", "a"},           // alpha is ignored
      {"<color=Red>a</color>", "\x1b[38;2;255;0;0ma\x1b[39m", "a"},                 // names, any case
      {"<color=\"#0000FF\">a</color>", "\x1b[38;2;0;0;255ma\x1b[39m", "a"},         // quoted
      {"<color=red>a<color=blue>b</color>c</color>d",                               // nested: back to red
       "\x1b[38;2;255;0;0ma\x1b[38;2;0;0;255mb\x1b[38;2;255;0;0mc\x1b[39md", "abcd"},
      {"<color=red>left open", "\x1b[38;2;255;0;0mleft open\x1b[39m", "left open"},  // does not bleed on
      // Not markup: kept as written.
      {"a < b and c<d", "a < b and c<d", "a < b and c<d"},
      {"<b>bold</b>", "<b>bold</b>", "<b>bold</b>"},
      {"<color=nope>x</color>", "<color=nope>x</color>", "<color=nope>x</color>"},
      {"<color=#12>x", "<color=#12>x", "<color=#12>x"},
      {"<color=#8A0002 no end", "<color=#8A0002 no end", "<color=#8A0002 no end"},
      {"closed </color> with nothing open", "closed </color> with nothing open", "closed </color> with nothing open"},
      {"", "", ""},
  };
  // Both renderings are checked for every row, so text that is not valid markup must survive with
  // colour off as well: "<color=#12>x" keeps its tag rather than losing it.
  for (const auto& c : cases) {
    EXPECT_EQ(Console::Render(c.text, true), c.coloured) << c.text;
    EXPECT_EQ(Console::Render(c.text, false), c.plain) << c.text;
  }
}

// The two variables are passed in as values, with nullptr for unset, so these cases need no change
// to the process environment.
TEST(ConsoleTest, ColourOnlyOnATerminalWithoutNoColour) {
  const struct {
    bool terminal;
    const char* noColor;
    const char* term;
    bool colour;
  } cases[] = {
      {true, nullptr, "xterm-256color", true}, {true, nullptr, nullptr, true},
      {true, "", "xterm", true},  // an empty NO_COLOR counts as unset
      {true, "1", "xterm", false},            {true, "no", "xterm", false},
      {true, nullptr, "dumb", false},          {false, nullptr, "xterm", false},
  };
  // A null char pointer must not be streamed, so the failure message puts "(unset)" in its place.
  for (const auto& c : cases)
    EXPECT_EQ(Console::ColourWanted(c.terminal, c.noColor, c.term), c.colour)
        << c.terminal << " NO_COLOR=" << (c.noColor ? c.noColor : "(unset)") << " TERM=" << (c.term ? c.term : "(unset)");
}

/// A pseudo-terminal in raw mode: what is written to `slave` is read back from the master side.
class PseudoTerminal {
 public:
  // Any step that fails returns early with `slave` still null, which the tests take as a reason to
  // skip. O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
  // process.
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const int fd = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (fd < 0) return;
    termios raw{};
    tcgetattr(fd, &raw);
    // Without raw mode the terminal's output processing may turn "\n" into "\r\n", and the exact
    // comparison with the written line would fail.
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    // From here the stream owns the descriptor: the destructor's fclose closes it, so `fd` needs
    // no close of its own.
    slave = fdopen(fd, "w");
  }
  ~PseudoTerminal() {
    if (slave) std::fclose(slave);
    // The master may be open even when a later step of the constructor failed, so it is checked
    // apart from `slave`.
    if (master_ >= 0) close(master_);
  }
  /// Everything up to and including the next newline. The kernel hands the bytes over on its
  /// own worker, so this waits for them (bounded, so a lost line fails instead of hanging).
  std::string ReadLine() {
    std::string text;
    char buffer[256];
    while (text.find('\n') == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      // The limit is ten seconds for each wait, not for the whole line. On a timeout or an error
      // the loop ends and the caller gets what has arrived so far, perhaps nothing.
      if (poll(&p, 1, 10'000) != 1) break;
      // One read may return just part of the line, so the pieces are appended until a newline
      // shows up.
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  std::FILE* slave = nullptr;

 private:
  // -1 marks a master that was not opened; 0 would be a valid descriptor.
  int master_ = -1;
};

TEST(ConsoleTest, WriteLineColoursATerminalAndNothingElse) {
  const std::string line = "<color=#0B4D00>[Info]</color>ready";
  // The colour #0B4D00 is 0x0B, 0x4D, 0x00, hence 11;77;0.
  const std::string coloured = "\x1b[38;2;11;77;0m[Info]\x1b[39mready\n";
  {
    // Both variables are pinned because the shell running the tests may have NO_COLOR set or
    // TERM=dumb, and either turns colour off.
    ScopedEnv noColor("NO_COLOR", std::nullopt);
    ScopedEnv term("TERM", "xterm");
    PseudoTerminal tty;
    if (!tty.slave) GTEST_SKIP() << "this machine gives no pseudo-terminal";
    // The test does not flush `slave` itself, so the line has to be out of the stream once
    // WriteLine returns; otherwise ReadLine would time out.
    Console::WriteLine(tty.slave, line);
    EXPECT_EQ(tty.ReadLine(), coloured);
  }
  {
    ScopedEnv noColor("NO_COLOR", "1");
    PseudoTerminal tty;
    if (!tty.slave) GTEST_SKIP() << "this machine gives no pseudo-terminal";
    Console::WriteLine(tty.slave, line);
    EXPECT_EQ(tty.ReadLine(), "[Info]ready\n") << "NO_COLOR turns colour off on a terminal too";
  }
  {
    // With NO_COLOR unset, the missing escapes can be put down to the target being a plain file.
    ScopedEnv noColor("NO_COLOR", std::nullopt);
    TempDir temp("console");
    std::FILE* file = std::fopen((temp.path() / "out.txt").c_str(), "w");
    ASSERT_TRUE(file);
    Console::WriteLine(file, line);
    // Closing flushes the stream, so the whole line is in the file before it is read back.
    std::fclose(file);
    EXPECT_EQ(ReadFile(temp.path() / "out.txt"), "[Info]ready\n") << "a file or a pipe gets no escapes";
  }
}

/// Restores the terminal level in force before the test.
class TerminalLevelTest : public ::testing::Test {
 protected:
  ~TerminalLevelTest() override { Debug::SetTerminalLevel(saved_); }

 private:
  // Initialised while the base fixture is built, thus before a derived constructor such as
  // LogFileTest's changes the level.
  LogLevel saved_ = Debug::TerminalLevel();
};

// Errors go to stderr, while the other levels shown go to stdout, warnings included. Notices pass
// even at terminal level Error, where warnings are held back, but None silences them too.
TEST_F(TerminalLevelTest, TheTerminalShowsLinesFromItsLevelUpAndNoticesAtEveryLevelButNone) {
  const struct {
    LogLevel terminal;
    LogLevel line;
    const char* out;  // what stdout shows
    const char* err;  // what stderr shows
  } cases[] = {
      {LogLevel::Error, LogLevel::Info, "", ""},
      {LogLevel::Error, LogLevel::Warning, "", ""},
      {LogLevel::Error, LogLevel::Error, "", "line\n"},
      {LogLevel::Error, LogLevel::Notice, "line\n", ""},
      {LogLevel::Info, LogLevel::Info, "line\n", ""},
      {LogLevel::Warning, LogLevel::Warning, "line\n", ""},
      {LogLevel::Warning, LogLevel::Info, "", ""},
      {LogLevel::None, LogLevel::Error, "", ""},
      {LogLevel::None, LogLevel::Notice, "", ""},
  };
  TempDir temp("console-levels");
  for (const auto& c : cases) {
    LogCapture log;
    CapturedStreams streams(temp.path());
    Debug::SetTerminalLevel(c.terminal);
    Debug::Write(c.line, "<color=#8A0002>line</color>");
    // Capturing ends before the checks, so that a failure gtest prints to stdout does not land in
    // the captured output.
    streams.Stop();
    const int terminal = static_cast<int>(c.terminal), line = static_cast<int>(c.line);
    EXPECT_EQ(streams.Out(), c.out) << "terminal level " << terminal << ", line level " << line;
    EXPECT_EQ(streams.Err(), c.err) << "terminal level " << terminal << ", line level " << line;
    EXPECT_TRUE(log.Has("<color=#8A0002>line</color>")) << "sinks see every line as written";
  }
}

/// Each test's log file lives in its own directory and is closed at the end.
class LogFileTest : public TerminalLevelTest {
 protected:
  LogFileTest() { Debug::SetTerminalLevel(LogLevel::None); }
  // Runs before `temp` is destroyed and before the base destructor restores the level. Tests that
  // have closed the log themselves come through here too, so closing twice must do no harm.
  ~LogFileTest() override { Console::CloseLogFile(); }
  /// One run: opens the log in `dir`, writes `line`, closes it.
  static void Run(const fs::path& dir, const std::string& line) {
    std::string error;
    // A failed ASSERT returns from Run alone; the calling test carries on to its own checks.
    ASSERT_TRUE(Console::OpenLogFile(dir, error)) << error;
    Debug::Log(line);
    Console::CloseLogFile();
  }
  TempDir temp{"logfile"};
};

TEST_F(LogFileTest, HoldsEveryLevelWithoutMarkupWhateverTheTerminalShows) {
  const fs::path dir = temp.path() / "state" / "skewers";  // made on the way
  std::string error;
  ASSERT_TRUE(Console::OpenLogFile(dir, error)) << error;
  EXPECT_EQ(Console::LogFilePath(), dir / "skewers.log");
  Debug::Log("<color=#0B4D00>[Info]</color>hello");
  Debug::LogWarning("a warning");
  Debug::LogError("<color=red>an</color> error");
  Debug::Notice("a result");
  Console::CloseLogFile();
  EXPECT_TRUE(Console::LogFilePath().empty());
  // Logged with no file open, so it must be missing from the lines compared below.
  Debug::Log("after the close");
  EXPECT_EQ(Lines(dir / "skewers.log"),
            (std::vector<std::string>{"[Info]hello", "warning: a warning", "error: an error", "a result"}));
}

TEST_F(LogFileTest, KeepsTheTwoRunsBeforeThisOne) {
  const fs::path dir = temp.path();
  // Each open shifts the older logs by one: run 3 leaves runs 3, 2 and 1 in place, then run 4
  // moves 2 over 1 and 3 into the freed .1.
  for (int run = 1; run <= 4; ++run) Run(dir, "run " + std::to_string(run));
  EXPECT_EQ(Lines(dir / "skewers.log"), std::vector<std::string>{"run 4"});
  EXPECT_EQ(Lines(dir / "skewers.log.1"), std::vector<std::string>{"run 3"});
  EXPECT_EQ(Lines(dir / "skewers.log.2"), std::vector<std::string>{"run 2"});
  EXPECT_FALSE(fs::exists(dir / "skewers.log.3"));
}

TEST_F(LogFileTest, ALastLogThatCannotBeMovedAsideIsWrittenOnNotOverwritten) {
  const fs::path dir = temp.path();
  Run(dir, "the last run");
  // skewers.log.1 cannot take the last log (a directory), nor move to .2 (a full directory).
  fs::create_directories(dir / "skewers.log.1");
  // A directory cannot be renamed onto one that has entries, which gives the ENOTEMPTY expected in
  // the warning.
  fs::create_directories(dir / "skewers.log.2" / "full");
  LogCapture log;
  Run(dir, "this run");
  const std::string warning = "Console: cannot move " + (dir / "skewers.log.1").string() + " to " +
                              (dir / "skewers.log.2").string() + ": " + std::generic_category().message(ENOTEMPTY);
  // The warning stands between the two runs, so the file is already open for appending when it is
  // logged. The exact comparison also allows no second warning about skewers.log itself.
  EXPECT_EQ(Lines(dir / "skewers.log"), (std::vector<std::string>{"the last run", "warning: " + warning, "this run"}));
  EXPECT_TRUE(log.Has(warning));
}

TEST_F(LogFileTest, ALogFileThatCannotBeOpenedIsAnErrorNamingItAndTheLogGoesOn) {
  // A plain file where a parent directory is needed makes creating the path fail with ENOTDIR.
  std::ofstream(temp.path() / "file") << "in the way";
  std::string error;
  EXPECT_FALSE(Console::OpenLogFile(temp.path() / "file" / "state", error));
  EXPECT_NE(error.find((temp.path() / "file" / "state").string()), std::string::npos) << error;
  EXPECT_NE(error.find(std::generic_category().message(ENOTDIR)), std::string::npos) << error;
  EXPECT_TRUE(Console::LogFilePath().empty());

  // The file's name is taken by a directory, which cannot be moved aside either.
  for (const char* taken : {"skewers.log", "skewers.log.1/full", "skewers.log.2/full"})
    fs::create_directories(temp.path() / "dir" / taken);
  // The entries inside .1 and .2 matter: were .1 missing or empty, the directory named skewers.log
  // could be moved there and the open would succeed.
  EXPECT_FALSE(Console::OpenLogFile(temp.path() / "dir", error));
  EXPECT_NE(error.find("cannot write " + (temp.path() / "dir" / "skewers.log").string()), std::string::npos) << error;
  LogCapture log;
  Debug::Log("still logging");
  EXPECT_TRUE(log.Has("still logging"));
}

}  // namespace
}  // namespace skewers
