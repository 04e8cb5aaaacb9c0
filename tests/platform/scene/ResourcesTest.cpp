// Resources: loading by path, confinement to the asset root, the cache, asynchronous loads on
// both clocks, folders, and asset kinds added from outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/scene/TextAsset.h"
#include "support/Harness.h"

namespace skewers {
namespace {
namespace fs = std::filesystem;

// Tests only read from here; those that create files work in MakeTempRoot instead. Expected
// messages contain this path as text, so it must be spelled the way Resources reports it.
const fs::path kFixtureRoot = fs::path(SKEWERS_TEST_FIXTURES) / "platform/resources/root";

/// An asset kind from outside the engine: whitespace-separated integers in a ".num" file.
struct Numbers {
  std::vector<int> values;
};

// Must run before the first load of a Numbers asset. The loader signals failure by filling in
// error and returning null.
void RegisterNumbers() {
  Resources::RegisterKind<Numbers>("Numbers", {".num"}, [](const AssetFile& file, std::string& error) {
    auto out = std::make_shared<Numbers>();
    // Extraction skips spaces and line breaks alike, so an empty file gives an empty list, not an
    // error.
    std::istringstream in(file.bytes);
    std::string word;
    while (in >> word) {
      int v = 0;
      auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
      // Both checks are needed. For "x" or a number too big for int, ec is set; for "12x",
      // from_chars succeeds with 12 and only the end pointer shows that characters were left over.
      if (ec != std::errc() || end != word.data() + word.size()) {
        error = "Numbers: " + file.fileName + ": '" + word + "' is not a number";
        // A typed null, because both returns of the lambda must deduce to the same type; a bare
        // nullptr would not compile.
        return std::shared_ptr<Numbers>();
      }
      out->values.push_back(v);
    }
    return out;
  });
}

// Has no registered kind, to reach the error for unknown types.
struct NeverRegistered {};

class ResourcesTest : public testing::EngineTest {
 protected:
  // gtest builds a new fixture for each test, so every test starts from this root even if the
  // previous one changed it.
  ResourcesTest() { Resources::SetAssetRoot(kFixtureRoot); }
  ~ResourcesTest() override {
    // The root is global state. An empty path selects the built-in default again, and doing this
    // first means the root no longer points into the folder removed next.
    Resources::SetAssetRoot({});
    // Stays empty unless MakeTempRoot was called, so most tests have nothing to delete.
    if (!temp_.empty()) fs::remove_all(temp_);
  }

  // Returns copies in the order they were logged, so a result kept in a variable still holds the
  // earlier state after further errors.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& line : log.Lines())
      if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
  }

  /// A fresh asset root in the temporary directory, with a file and a folder just outside it.
  fs::path MakeTempRoot() {
    // The process id and the test name keep test processes running in parallel out of each other's
    // folders.
    temp_ = fs::temp_directory_path() / ("skewers-resources-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers of an aborted run that had the same process id, which would otherwise make
    // creating the links or the pipe fail.
    fs::remove_all(temp_);
    fs::create_directories(temp_ / "root");
    fs::create_directories(temp_ / "outsideDir");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything loads it.
    std::ofstream(temp_ / "outside.txt") << "secret";
    std::ofstream(temp_ / "outsideDir/x.txt") << "secret too";
    std::ofstream(temp_ / "root/inside.txt") << "inside";
    // Only returns the path; the caller still has to pass it to SetAssetRoot once its links or
    // pipes are in place.
    return temp_ / "root";
  }

  fs::path temp_;
};

// ---------------------------------------------------------------------------------------
// Loading and the cache
// ---------------------------------------------------------------------------------------

TEST_F(ResourcesTest, TextLoadsByPathWithoutExtensionTxtBeforeJson) {
  auto credits = Resources::Load<TextAsset>("texts/Credits");
  ASSERT_TRUE(credits);
  EXPECT_EQ(credits->text(), "谢谢你玩\n第二行\n");
  EXPECT_EQ(credits->path(), "texts/Credits");
  EXPECT_EQ(credits->name(), "Credits");
  EXPECT_EQ(Resources::Load<TextAsset>("texts/Both")->text(), "from the txt\n");
  // There is no Data.txt, so the second extension is tried, and the JSON comes back as raw text
  // without being parsed.
  EXPECT_EQ(Resources::Load<TextAsset>("texts/Data")->text(), "[1, 2, 3]\n");
  // The same path as a template reads the .json.
  auto both = Resources::Load<Template>("texts/Both");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->name(), "Both");
  // source() keeps the extension that the asset path lacks, so it shows which of the two files was
  // read, even though the same path was already loaded as text.
  EXPECT_EQ(both->source(), "texts/Both.json");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourcesTest, OneSharedInstancePerPathUntilUnusedOrANewRun) {
  auto a = Resources::Load<TextAsset>("texts/Credits");
  // Comparing shared pointers compares addresses, so this proves that all four spellings lead to
  // one cached instance, not merely to equal text.
  for (const char* same : {"texts/Credits", "texts//Credits", "./texts/Credits", "texts/Credits/"})
    EXPECT_EQ(Resources::Load<TextAsset>(same), a) << same;

  Resources::UnloadUnused();
  EXPECT_EQ(Resources::Load<TextAsset>("texts/Credits"), a) << "still held, so still cached";

  // A weak pointer does not keep the asset alive, so it can tell whether the cache let go once a
  // is reset.
  std::weak_ptr<TextAsset> weak = a;
  a.reset();
  Resources::UnloadUnused();
  EXPECT_TRUE(weak.expired());

  auto b = Resources::Load<TextAsset>("texts/Credits");
  std::weak_ptr<TextAsset> before = b;
  // Released before the restart, so that only the cache can still be holding the asset when the
  // engine is replaced.
  b.reset();
  Restart({});  // a new engine starts with an empty cache
  // The asset root outlives the restart: it is not set again, and the fixture is still found.
  EXPECT_TRUE(Resources::Load<TextAsset>("texts/Credits"));
  // Checks the old object itself; a new instance might happen to reuse its address, which would
  // make comparing pointers unreliable.
  EXPECT_TRUE(before.expired());
}

TEST_F(ResourcesTest, MissingAssetIsNullWithAnErrorNamingThePath) {
  EXPECT_EQ(Resources::Load<TextAsset>("texts/Nope"), nullptr);
  EXPECT_EQ(Resources::Load<Template>("texts/Credits"), nullptr);  // there is only a .txt
  EXPECT_EQ(Resources::Load<TextAsset>(""), nullptr);
  // The file exists, so the failure comes from the type alone.
  EXPECT_EQ(Resources::Load<NeverRegistered>("texts/Credits"), nullptr);
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Resources: no TextAsset at 'texts/Nope' (looked for texts/Nope.txt, texts/Nope.json in " +
                           kFixtureRoot.string() + ")");
  // rfind with position 0 matches only at the start of the string, so this tests for a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(errors[1].rfind("Resources: no Template at 'texts/Credits' (looked for texts/Credits.json", 0), 0u);
  EXPECT_EQ(errors[2], "Resources: an empty path names no TextAsset");
  EXPECT_EQ(errors[3].rfind("Resources: no asset kind is registered for the type", 0), 0u);

  std::string error;
  EXPECT_EQ(Resources::TryLoad<TextAsset>("texts/Nope", error), nullptr);
  // The wording is the same whether the error is logged or handed back, so both ways can be
  // checked against one string.
  EXPECT_EQ(error, errors[0]);
  EXPECT_EQ(Errors().size(), 4u) << "TryLoad hands the error back instead of logging it";
}

TEST_F(ResourcesTest, AssetRootDefaultsToTheBuiltInFolderAndTakesRelativePathsFromHere) {
  Resources::SetAssetRoot({});
  EXPECT_EQ(Resources::AssetRoot(), fs::path(SKEWERS_ASSET_DIR));
  // Nothing creates this folder: the root is accepted without existing, and it is made absolute
  // against the current directory.
  Resources::SetAssetRoot("some/where");
  EXPECT_EQ(Resources::AssetRoot(), fs::current_path() / "some/where");
}

// ---------------------------------------------------------------------------------------
// Confinement to the asset root
// ---------------------------------------------------------------------------------------

struct RefusedCase {
  // Also serves as the test's label in gtest output, through PrintTo below.
  std::string path;
  std::string reason;
};

// gtest finds this by argument-dependent lookup and prints the path in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.path; }

// Adds only the parameter interface, because the base fixture already brings in gtest's Test
// class; TestWithParam would bring it in a second time.
class ResourcesRefusalTest : public ResourcesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ResourcesRefusalTest, PathLeavingTheRootIsRefusedByEveryLoader) {
  const RefusedCase& c = GetParam();
  const std::string expected = "Resources: '" + c.path + "' is refused: " + c.reason;

  EXPECT_EQ(Resources::Load<TextAsset>(c.path), nullptr);
  EXPECT_TRUE(Resources::LoadAll<TextAsset>(c.path).empty());
  // A refusal does not make the task fail: it completes like any other load, with a null result
  // and a logged error.
  Task<std::shared_ptr<TextAsset>> async = Resources::LoadAsync<TextAsset>(c.path);
  RunFrames(1);
  ASSERT_TRUE(async.IsCompleted());
  EXPECT_EQ(async.Result(), nullptr);

  const auto errors = Errors();
  // One error from each of the three loaders, all with the same text.
  ASSERT_EQ(errors.size(), 3u);
  for (const std::string& e : errors) EXPECT_EQ(e, expected);
}

// The rules look at how the path is written, not at where it ends up. "texts/.." would resolve to
// the root itself and is refused for its '..'; the last case names an existing asset and is
// refused for being absolute.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResourcesRefusalTest,
    ::testing::Values(RefusedCase{"../outside", "'..' may not appear in an asset path"},
                      RefusedCase{"texts/../../outside", "'..' may not appear in an asset path"},
                      RefusedCase{"texts/..", "'..' may not appear in an asset path"},
                      RefusedCase{"/etc/hostname", "an asset path is relative to the asset root"},
                      RefusedCase{kFixtureRoot.string() + "/texts/Credits", "an asset path is relative to the asset root"}));

TEST_F(ResourcesTest, LinksThatLeaveTheRootAreRefusedAndLinksInsideItAreFollowed) {
  const fs::path root = MakeTempRoot();
  // A relative link target is resolved from the folder holding the link, so this one points at
  // temp_/outside.txt, one level above the root.
  fs::create_symlink("../outside.txt", root / "link.txt");
  fs::create_directory_symlink("../outsideDir", root / "dirlink");
  fs::create_symlink("inside.txt", root / "alias.txt");
  Resources::SetAssetRoot(root);
  // Refusal messages show fully resolved paths, and the system's temporary directory may itself be
  // reached through a link, so the expected text needs the resolved form too.
  const std::string canonicalRoot = fs::canonical(root).string();

  EXPECT_EQ(Resources::Load<TextAsset>("link"), nullptr);
  // Here the link is a folder in the middle of the path and x.txt itself is an ordinary file, so
  // checking only the last part would miss it.
  EXPECT_EQ(Resources::Load<TextAsset>("dirlink/x"), nullptr);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "Resources: 'link' is refused: it leads through a link to " +
                             fs::canonical(temp_ / "outside.txt").string() + ", outside the asset root " + canonicalRoot);
  EXPECT_EQ(Errors()[1], "Resources: 'dirlink/x' is refused: it leads through a link to " +
                             fs::canonical(temp_ / "outsideDir/x.txt").string() + ", outside the asset root " +
                             canonicalRoot);

  auto alias = Resources::Load<TextAsset>("alias");
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->text(), "inside");

  // A folder listing neither descends into the outside folder nor hands out the outside file.
  log.Clear();
  // "link" is listed although loading it is refused, while nothing below "dirlink" appears.
  // LoadAll therefore returns two assets for three names and logs one error for the third.
  EXPECT_EQ(Resources::List<TextAsset>(""), (std::vector<std::string>{"alias", "inside", "link"}));
  auto all = Resources::LoadAll<TextAsset>("");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->path(), "alias");
  EXPECT_EQ(all[1]->path(), "inside");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Resources: 'link' is refused: it leads through a link to ", 0), 0u);
  // Naming the linked folder directly is refused as well, which adds the second error.
  EXPECT_TRUE(Resources::LoadAll<TextAsset>("dirlink").empty());
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[1].rfind("Resources: 'dirlink' is refused: it leads through a link to ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------------

TEST_F(ResourcesTest, LoadAllTakesTheFolderAndItsSubFoldersSortedByPath) {
  // "texts/Both" appears once, although both a .txt and a .json exist for it.
  EXPECT_EQ(Resources::List<TextAsset>("texts"),
            (std::vector<std::string>{"texts/Both", "texts/Credits", "texts/Data", "texts/sub/Deep"}));
  auto texts = Resources::LoadAll<TextAsset>("texts/");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0]->text(), "from the txt\n");  // one asset per path, the .txt as Load picks
  EXPECT_EQ(texts[3]->path(), "texts/sub/Deep");
  // The same address as a single load: LoadAll and Load share one cache.
  EXPECT_EQ(texts[1], Resources::Load<TextAsset>("texts/Credits"));
  EXPECT_TRUE(Errors().empty());

  // Files of the folder that are not valid assets of the kind are logged and left out.
  auto templates = Resources::LoadAll<Template>("texts");
  // Data.json holds the array [1, 2, 3] where a template needs an object, so of the two JSON files
  // only Both remains.
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0]->path(), "texts/Both");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Template error in texts/Data.json: the file must hold one JSON object", 0), 0u);

  // A missing folder gives an empty list and logs an error; the list alone would not tell it from
  // an empty folder.
  EXPECT_TRUE(Resources::LoadAll<TextAsset>("nowhere").empty());
  EXPECT_EQ(Errors().back(), "Resources: no folder 'nowhere' in " + kFixtureRoot.string());
}

TEST_F(ResourcesTest, SubsystemsAddAssetKindsOfTheirOwn) {
  RegisterNumbers();
  auto a = Resources::Load<Numbers>("numbers/a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->values, (std::vector<int>{1, 2, 3}));

  auto all = Resources::LoadAll<Numbers>("numbers");
  // The folder has three .num files. The bad one costs only itself and one error; the others are
  // still returned in path order.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], a);
  EXPECT_EQ(all[1]->values, (std::vector<int>{40}));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Numbers: numbers/bad.num: 'x' is not a number");

  Task<std::shared_ptr<Numbers>> async = Resources::LoadAsync<Numbers>("numbers/b");
  RunFrames(1);
  ASSERT_TRUE(async.IsCompleted());
  // Asynchronous loads go through the same cache, so this is the instance LoadAll already
  // produced.
  EXPECT_EQ(async.Result(), all[1]);
}

// ---------------------------------------------------------------------------------------
// Asynchronous loads
// ---------------------------------------------------------------------------------------

TEST_F(ResourcesTest, AsyncLoadOnTheVirtualClockCompletesInTheNextFramesContinuationPhase) {
  std::vector<std::string> seen;
  Task<std::shared_ptr<TextAsset>> credits = Resources::LoadAsync<TextAsset>("texts/Credits");
  Task<std::shared_ptr<TextAsset>> missing = Resources::LoadAsync<TextAsset>("texts/Nope");
  // Registered before any frame has run, so the frame number in the text is the one in which the
  // task completed.
  credits.OnCompleted([&] { seen.push_back("credits done in frame " + std::to_string(Time::frameCount())); });
  missing.OnCompleted([&] { seen.push_back("missing done in frame " + std::to_string(Time::frameCount())); });
  EXPECT_FALSE(credits.IsCompleted());

  GameObject& probe = GameObject::Create("Probe");
  AddRecorder(probe, "probe").On("Update", [&](testing::Recorder&) {
    seen.push_back("update " + std::to_string(Time::frameCount()));
  });
  // Added to the same phase in which tasks resume, to show that the completions come before the
  // systems of that phase.
  engine->AddSystem(EnginePhase::Continuations,
                    [&] { seen.push_back("continuation systems " + std::to_string(Time::frameCount())); });
  // The second frame shows that each callback runs only once.
  RunFrames(2);

  // In frame 1 Update comes first, then both completions in the order the loads were started, then
  // the phase's systems. The missing asset completes in the same frame as the one that was found.
  EXPECT_EQ(seen, (std::vector<std::string>{"update 1", "credits done in frame 1", "missing done in frame 1",
                                            "continuation systems 1", "update 2", "continuation systems 2"}));
  ASSERT_TRUE(credits.IsCompleted() && missing.IsCompleted());
  EXPECT_EQ(credits.Result(), Resources::Load<TextAsset>("texts/Credits"));
  EXPECT_EQ(missing.Result(), nullptr);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Resources: no TextAsset at 'texts/Nope' (looked for texts/Nope.txt, "
                                                "texts/Nope.json in " + kFixtureRoot.string() + ")"}));

  // A cached asset is no faster: the next frame still.
  Task<std::shared_ptr<TextAsset>> again = Resources::LoadAsync<TextAsset>("texts/Credits");
  // Callers can rely on the task still being open when LoadAsync returns, so a callback attached
  // right afterwards behaves the same with or without the cache.
  EXPECT_FALSE(again.IsCompleted());
  RunFrames(1);
  ASSERT_TRUE(again.IsCompleted());
  EXPECT_EQ(again.Result(), credits.Result());
}

TEST_F(ResourcesTest, AsyncLoadOnTheVirtualClockWaitsForASlowDiskInTheNextFrame) {
  // A named pipe stands for a slow disk: reading it blocks until the writer below writes,
  // which it does only once frame 1 has begun.
  const fs::path root = MakeTempRoot();
  // mkfifo returns 0 on success; without the pipe the rest of the test would prove nothing.
  ASSERT_EQ(::mkfifo((root / "slow.txt").c_str(), 0600), 0);
  Resources::SetAssetRoot(root);
  // Written by the main thread and polled by the writer thread, so it has to be atomic.
  std::atomic<bool> frameBegun{false};
  // Set by an engine system during the frame, so the writer cannot start before RunFrames is under
  // way.
  engine->AddSystem(EnginePhase::Input, [&] { frameBegun = true; });

  Task<std::shared_ptr<TextAsset>> slow = Resources::LoadAsync<TextAsset>("slow");
  std::atomic<bool> written{false};
  std::thread writer([&] {
    while (!frameBegun) std::this_thread::yield();
    std::ofstream(root / "slow.txt") << "at last";  // opening blocks until the reader opens
    written = true;
  });
  // Must block inside the frame until the pipe has delivered its text; a frame that went ahead
  // without it would leave the task open and fail the check below.
  RunFrames(1);
  // May still be false after a good load, since the writer sets it only after closing the pipe.
  // This branch then joins the thread just the same.
  if (!written) {
    // If the loader never opened the pipe, the writer still waits for a reader: give it one
    // that does not block, so that a broken loader fails the test instead of hanging it.
    const int release = ::open((root / "slow.txt").c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0) ::close(release);
  } else {
    writer.join();
  }

  // Checked only after the join: a failed ASSERT leaves the function at once, and destroying a
  // thread that was not joined terminates the program.
  ASSERT_TRUE(slow.IsCompleted());
  ASSERT_TRUE(slow.Result());
  EXPECT_EQ(slow.Result()->text(), "at last");
}

TEST_F(ResourcesTest, AsyncLoadOnTheRealClockCompletesOnTheMainThreadInAContinuationPhase) {
  EngineSettings real;
  real.virtualClock = false;
  // Comes before anything is created, because the restart replaces the engine that objects and
  // systems belong to.
  Restart(real);
  const std::thread::id mainThread = std::this_thread::get_id();
  // Each step of the frame overwrites this, so its value at the moment of completion tells which
  // step ran last.
  std::string phase = "between frames";
  std::string completedIn;
  bool onMainThread = false;

  GameObject& probe = GameObject::Create("Probe");
  AddRecorder(probe, "probe").On("Update", [&](testing::Recorder&) { phase = "after Update"; });
  engine->AddSystem(EnginePhase::Input, [&] { phase = "input"; });
  engine->AddSystem(EnginePhase::Continuations, [&] { phase = "continuation systems"; });

  // On the real clock the number of frames needed depends on the disk, so the test runs frames
  // until the task is done instead of a fixed count.
  Task<std::shared_ptr<TextAsset>> credits = Resources::LoadAsync<TextAsset>("texts/Credits");
  // Copies the phase at once, because later steps and frames go on changing it.
  credits.OnCompleted([&] {
    completedIn = phase;
    onMainThread = std::this_thread::get_id() == mainThread;
  });
  while (!credits.IsCompleted()) engine->RunFrame();

  EXPECT_TRUE(onMainThread);
  EXPECT_EQ(completedIn, "after Update") << "the task library resumes between Update and the continuation systems";
  ASSERT_TRUE(credits.Result());
  EXPECT_EQ(credits.Result()->text(), "谢谢你玩\n第二行\n");
}

TEST_F(ResourcesTest, EngineShutdownDuringAnAsyncLoadEndsItCleanly) {
  // No frame runs before the shutdown, so the task is still open when the engine goes away.
  Task<std::shared_ptr<TextAsset>> credits = Resources::LoadAsync<TextAsset>("texts/Credits");
  ShutDown();  // the worker is joined, the routine ended
  // Ends as canceled, which callers can tell apart from a missing asset, where the task completes
  // with null. The task object remains usable after the engine is gone.
  EXPECT_TRUE(credits.IsCanceled());
}

}  // namespace
}  // namespace skewers
