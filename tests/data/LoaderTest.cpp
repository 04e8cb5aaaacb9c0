// The asset loader: LoaderMgr with its two loaders, the addressable system over its catalogs,
// the TaskEx adapters and the registry's object disposal. Every case writes its own small asset
// root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Addressables.h"
#include "data/DataFixture.h"
#include "data/LoaderMgr.h"
#include "data/ResourceRequest.h"
#include "data/TaskEx.h"
#include "platform/render/Sprite.h"
#include "platform/scene/TextAsset.h"

namespace skewers::testing {
namespace {

// Gives two coordinates; the z of the object made from it is 0, hence the {1, 2, 0} expected
// below.
constexpr const char* kBox = R"({ "name": "Box", "transform": { "position": [1, 2] } })";

// Each test gets its own asset root with one template, one text and a catalog naming both, so a
// test may add or remove files without touching another.
class LoaderTest : public DataTest {
 protected:
  LoaderTest() {
    Write("things/Box.json", kBox);
    Write("things/Note.txt", "hello");
    // Ghost is listed, but no file exists at its path. It stands for an address that can be
    // located but not loaded, unlike one the catalog doesn't know.
    Write("aa/catalog.json", R"({
      "catalogType": "AddressablesCatalog",
      "entries": [
        { "address": "Box", "path": "things/Box", "labels": ["things", "shapes"] },
        { "address": "Note", "path": "things/Note", "labels": ["things"] },
        { "address": "Ghost", "path": "things/Missing", "labels": ["shapes"] }
      ]
    })");
    // The files are written and the root is set before the manager is added, so it can't come up
    // against a root without its catalog.
    Resources::SetAssetRoot(assets.path());
    loader = Game::AddMgr<LoaderMgr>();
  }

  // Creates the folders on the way, as the root starts empty. Binary mode keeps the text byte for
  // byte on every platform.
  void Write(const std::string& relative, const std::string& text) {
    const auto file = assets.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  /// Runs frames until `t` completes (at most 10) and hands it back.
  template <class T>
  Task<T> Await(Task<T> t) {
    // The limit of ten frames turns a task that never ends into a failed expectation instead of a
    // hanging test. The task is returned even then, so callers still check its outcome.
    for (int i = 0; i < 10 && !t.IsCompleted(); ++i) RunFrames(1);
    EXPECT_TRUE(t.IsCompleted());
    return t;
  }
  // The same wait for the addressable system's handles; a handle still open after ten frames is
  // reported with its debug name.
  template <class R>
  AsyncOperationHandle<R> Await(AsyncOperationHandle<R> h) {
    for (int i = 0; i < 10 && !h.IsDone(); ++i) RunFrames(1);
    EXPECT_TRUE(h.IsDone()) << h.DebugName();
    return h;
  }

  // Call it only for a faulted task: rethrowing a null exception pointer is undefined behaviour,
  // so the tests assert IsFaulted first.
  static std::string ErrorOf(const Task<Ref<GameObject>>& t) {
    try {
      std::rethrow_exception(t.Exception());
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  // Set again by the test that restarts the engine, since the manager made in the constructor
  // belongs to the engine before the restart.
  LoaderMgr* loader = nullptr;
};

TEST_F(LoaderTest, InstantiateWithoutALoaderReadsTheResourcePathInALaterFrameWhateverTrackHandleSays) {
  // Without a loader argument the built-in one is used. It has no handle to track, so both values
  // of the flag must give the same result.
  for (bool track : {true, false}) {
    Task<Ref<GameObject>> t = loader->Instantiate("things/Box", nullptr, nullptr, false, track);
    EXPECT_FALSE(t.IsCompleted()) << "the template is read asynchronously";
    Ref<GameObject> box = Await(t).Result();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->name(), "Box");
    EXPECT_EQ(box->transform().position(), (Vector3{1, 2, 0}));
    EXPECT_FALSE(loader->ReleaseInstance(*box)) << "the built-in loader's objects are not the addressable system's";
    EXPECT_TRUE(box) << "and a refused release changes nothing";
  }
}

TEST_F(LoaderTest, ThePlacementFormsKeepWorldPlacementOrPlaceAtAPoint) {
  GameObject& parent = GameObject::Create("Parent");
  parent.transform().SetPosition({10, 0, 0});
  // With false the template's position counts as local to the parent: (1, 2) under a parent at
  // (10, 0) gives (11, 2) in the world. With true, in the next call, it is the world position and
  // stays (1, 2).
  Ref<GameObject> local = Await(loader->Instantiate("things/Box", nullptr, &parent.transform(), false)).Result();
  Ref<GameObject> world = Await(loader->Instantiate("things/Box", nullptr, &parent.transform(), true)).Result();
  // The given point and angle replace the template's own placement and are in world space: the
  // parent's offset of 10 is not added to the -3.
  Ref<GameObject> placed =
      Await(loader->Instantiate("things/Box", nullptr, Vector3{-3, 4, 0}, 90.0f, &parent.transform())).Result();
  ASSERT_TRUE(local && world && placed);
  EXPECT_EQ(local->transform().position(), (Vector3{11, 2, 0}));
  EXPECT_EQ(world->transform().position(), (Vector3{1, 2, 0}));
  EXPECT_EQ(placed->transform().position(), (Vector3{-3, 4, 0}));
  EXPECT_NEAR(placed->transform().rotation(), 90, 1e-4);
  for (const auto go : {local, world, placed}) EXPECT_EQ(go->transform().parent(), &parent.transform());
}

TEST_F(LoaderTest, InstantiateDontDestroyPutsAnObjectWithoutParentUnderTheLoaderManager) {
  Ref<GameObject> kept = Await(loader->InstantiateDontDestroy("things/Box")).Result();
  ASSERT_TRUE(kept);
  // The manager's own transform takes in an object for which no parent was given; a parent that is
  // given wins, as the child below shows.
  EXPECT_EQ(kept->transform().parent(), &loader->transform());
  GameObject& parent = GameObject::Create("Parent");
  Ref<GameObject> child = Await(loader->InstantiateDontDestroy("things/Box", nullptr, &parent.transform())).Result();
  ASSERT_TRUE(child);
  EXPECT_EQ(child->transform().parent(), &parent.transform());
  Ref<GameObject> placed =
      Await(loader->InstantiateDontDestroy("things/Box", nullptr, Vector3{0, 0, 0}, 0.0f)).Result();
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->transform().parent(), &loader->transform());
}

TEST_F(LoaderTest, TheBuiltInLoaderFailsAMissingTemplateAndAParentLostWhileLoading) {
  const Task<Ref<GameObject>> missing = Await(loader->Instantiate("things/Nothing"));
  ASSERT_TRUE(missing.IsFaulted());
  EXPECT_EQ(ErrorOf(missing), "ResLoader: no template at 'things/Nothing'");

  GameObject& parent = GameObject::Create("Parent");
  // Not awaited yet: the parent has to vanish between the request and its completion.
  // DestroyImmediate removes it before any frame runs, where a deferred destruction would leave
  // the moment open.
  Task<Ref<GameObject>> orphan = loader->Instantiate("things/Box", nullptr, &parent.transform());
  Object::DestroyImmediate(&parent);
  Await(orphan);
  ASSERT_TRUE(orphan.IsFaulted());
  EXPECT_NE(ErrorOf(orphan).find("the parent of 'things/Box' was destroyed while it loaded"), std::string::npos);
  // A failed request must not leave a stray object behind, so the whole scene is searched for one
  // with the template's name.
  for (Transform* t : Engine::Get().FindObjectsOfType<Transform>()) EXPECT_NE(t->gameObject().name(), "Box");
}

TEST_F(LoaderTest, TheBuiltInLoaderLoadsAKindGivesNullForNothingAndFailsForAnotherKind) {
  const auto note = Await(loader->LoadAsync<TextAsset>("things/Note"));
  ASSERT_TRUE(note.Result());
  EXPECT_EQ(note.Result()->text(), "hello");
  // Nothing at the path is a normal answer, success with null, while an asset of another kind,
  // further down, is a fault.
  const auto nothing = Await(loader->LoadAsync<TextAsset>("things/Nothing"));
  EXPECT_TRUE(nothing.IsCompletedSuccessfully());
  EXPECT_EQ(nothing.Result(), nullptr);
  const auto wrong = Await(loader->LoadAsync<Sprite>("things/Box"));
  ASSERT_TRUE(wrong.IsFaulted()) << "a template is there, not a sprite";
  try {
    std::rethrow_exception(wrong.Exception());
  } catch (const std::exception& e) {
    // The message names the file that was found, with its extension, although the request gave the
    // path without one.
    EXPECT_EQ(std::string(e.what()), "ResLoader: 'things/Box.json' is not an asset of the kind asked for");
  }
}

TEST_F(LoaderTest, TheAddressableLoaderCompletesWithNullForWhatItLacks) {
  // A plain pointer for the calls below; the manager's aa member keeps the ownership.
  ILoader* aa = loader->aa.get();
  const auto note = Await(loader->LoadAsync<TextAsset>("Note", aa));
  ASSERT_TRUE(note.Result());
  EXPECT_EQ(note.Result()->text(), "hello");
  // Covers both ways to lack an asset: an address that is not in the catalog, and one whose file
  // is missing. Callers can't tell them apart by the result.
  for (const char* key : {"NoSuchAddress", "Ghost"}) {
    const auto none = Await(loader->LoadAsync<TextAsset>(key, aa));
    EXPECT_TRUE(none.IsCompletedSuccessfully()) << key;
    EXPECT_EQ(none.Result(), nullptr) << key;
    const auto noObject = Await(loader->Instantiate(key, aa));
    EXPECT_TRUE(noObject.IsCompletedSuccessfully()) << key;
    EXPECT_FALSE(noObject.Result()) << key;
  }
  // Box is a template. The built-in loader faults when asked for it as a sprite; this one succeeds
  // with null.
  const auto notASprite = Await(loader->LoadAsync<Sprite>("Box", aa));
  EXPECT_TRUE(notASprite.IsCompletedSuccessfully());
  EXPECT_EQ(notASprite.Result(), nullptr);
}

TEST_F(LoaderTest, ReleaseInstanceAnswersTrueOnlyForObjectsTheAddressableSystemMadeAndTracks) {
  ILoader* aa = loader->aa.get();
  Ref<GameObject> tracked = Await(loader->Instantiate("Box", aa, nullptr, false, true)).Result();
  Ref<GameObject> untracked = Await(loader->Instantiate("Box", aa, nullptr, false, false)).Result();
  Ref<GameObject> plain = Await(loader->Instantiate("things/Box")).Result();
  ASSERT_TRUE(tracked && untracked && plain);
  // Three objects exist, but only the one made by the addressable system with tracking on is
  // counted.
  EXPECT_EQ(loader->ResourceManager().InstanceCount(), 1u);

  EXPECT_FALSE(loader->ReleaseInstance(*untracked));
  EXPECT_FALSE(loader->ReleaseInstance(*plain));
  EXPECT_TRUE(loader->ReleaseInstance(*tracked));
  // The object still exists here, as it goes away only when the frame below runs. Running that
  // frame earlier would make this line use a destroyed object.
  EXPECT_FALSE(loader->ReleaseInstance(*tracked)) << "released once";
  RunFrames(1);
  EXPECT_FALSE(tracked);
  EXPECT_TRUE(untracked && plain);
  EXPECT_EQ(loader->ResourceManager().InstanceCount(), 0u);

  auto handle = Await(loader->InstantiateByAddress("Box"));
  ASSERT_TRUE(handle.Result());
  // Taken before the release, because the handle is no longer valid afterwards and can't give its
  // result.
  Ref<GameObject> byHandle = handle.Result();
  EXPECT_TRUE(loader->ReleaseInstance(handle));
  EXPECT_FALSE(handle.IsValid());
  RunFrames(1);
  EXPECT_FALSE(byHandle);
}

TEST_F(LoaderTest, DestroySceneObjectReleasesTheSystemsInstancesAndDestroysEverythingElse) {
  Ref<GameObject> tracked = Await(loader->Instantiate("Box", loader->aa.get())).Result();
  Ref<GameObject> plain = GameObject::Create("Plain");
  ASSERT_TRUE(tracked);
  Game::DestroySceneObject(tracked->transform());
  Game::DestroySceneObject(plain->transform());
  // Checked before the frame runs: the count drops at once, while the objects themselves disappear
  // with the next frame.
  EXPECT_EQ(loader->ResourceManager().InstanceCount(), 0u) << "released through the asset loader";
  RunFrames(1);
  EXPECT_FALSE(tracked);
  EXPECT_FALSE(plain);
}

TEST_F(LoaderTest, KeysLocateByAddressOrLabelAndKeyListsMerge) {
  struct Case {
    std::vector<std::string> keys;
    MergeMode mode;
    std::vector<std::string> addresses;
  };
  // UseFirst passes over "nothing", which locates no entry, and stops at "shapes" without looking
  // at "things". Union appends Note to Box and Ghost and doesn't repeat Box. Intersection keeps
  // Box, the only entry with both labels, and one key without entries empties it.
  const std::vector<Case> cases = {
      {{"Box"}, MergeMode::None, {"Box"}},
      {{"things"}, MergeMode::None, {"Box", "Note"}},
      {{"nothing", "shapes", "things"}, MergeMode::UseFirst, {"Box", "Ghost"}},
      {{"shapes", "things"}, MergeMode::Union, {"Box", "Ghost", "Note"}},
      {{"shapes", "things"}, MergeMode::Intersection, {"Box"}},
      {{"shapes", "nothing"}, MergeMode::Intersection, {}},
  };
  for (const Case& c : cases) {
    auto h = loader->LoadResourceLocations(c.keys, c.mode);
    // Locating needs only the catalog, so the handle is done without a frame having run.
    ASSERT_TRUE(h.IsDone());
    std::vector<std::string> got;
    for (const ResourceLocation& l : h.Result()) got.push_back(l.primaryKey);
    EXPECT_EQ(got, c.addresses) << c.keys.front() << " mode " << static_cast<int>(c.mode);
  }
  auto one = loader->LoadResourceLocations("Note");
  ASSERT_EQ(one.Result().size(), 1u);
  EXPECT_EQ(one.Result()[0].internalId, "things/Note");
  ASSERT_EQ(loader->ResourceLocators().size(), 1u);
  // Addresses come first in catalog order, then the labels in the order they first appear, each
  // once although two entries share them.
  EXPECT_EQ(loader->ResourceLocators()[0]->Keys(),
            (std::vector<std::string>{"Box", "Note", "Ghost", "things", "shapes"}));
}

TEST_F(LoaderTest, LoadAssetsCallsBackPerAssetAndFailsWhenOneIsMissing) {
  std::vector<std::string> heard;
  auto both = Await(loader->LoadAssets<TextAsset>(std::vector<std::string>{"Note"},
                                                  [&](const std::shared_ptr<TextAsset>& t) { heard.push_back(t->text()); },
                                                  MergeMode::Union));
  EXPECT_EQ(both.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(heard, std::vector<std::string>{"hello"});
  // The label covers Box and Ghost. One missing asset fails the whole request, and the reason
  // names the path that could not be loaded.
  auto shapes = Await(loader->LoadAssets<Template>("shapes", nullptr));
  EXPECT_EQ(shapes.Status(), AsyncOperationStatus::Failed) << "Ghost's template is missing";
  EXPECT_NE(shapes.OperationException().find("things/Missing"), std::string::npos);
  // The failed request still holds the box it did load. Releasing the first handle therefore
  // brings the count from 2 to 1, not to 0.
  EXPECT_EQ(loader->ResourceManager().HeldAssetCount(), 2u) << "the note and the box are held until released";
  loader->Release(both);
  EXPECT_EQ(loader->ResourceManager().HeldAssetCount(), 1u);
}

TEST_F(LoaderTest, WhatTheCatalogCannotDoAnswersWithAFailedHandle) {
  EXPECT_EQ(loader->DownloadDependencies("Box").Status(), AsyncOperationStatus::Failed);
  auto size = loader->GetDownloadSize("Box");
  EXPECT_EQ(size.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(size.Result(), 0) << "every asset is local";
  // An unknown key is an error, so that a size of 0 can only mean that nothing has to be
  // downloaded.
  EXPECT_EQ(loader->GetDownloadSize("NoSuchAddress").Status(), AsyncOperationStatus::Failed);
  auto remote = loader->LoadContentCatalog("https://example.invalid/catalog.json");
  EXPECT_EQ(remote.Status(), AsyncOperationStatus::Failed);
  EXPECT_TRUE(log.Contains("remote catalogs are not supported", LogLevel::Error));
  EXPECT_EQ(loader->LoadScene("Box", LoadSceneMode::Additive, false).Status(), AsyncOperationStatus::Failed);
  // A doubled slash is folded into one, while a path that climbs out of the asset root gives the
  // empty text.
  EXPECT_EQ(loader->ResolveInternalId("things//Box"), "things/Box");
  EXPECT_EQ(loader->ResolveInternalId("../outside"), "");
}

TEST_F(LoaderTest, ACatalogEntryLeavingTheAssetRootOrBrokenIsLoggedAndLeftOut) {
  // Each entry but the fifth has one defect: a path above the root, an absolute path, no path, a
  // label that isn't text, and a repeated address. Each is dropped alone, so the good entry must
  // survive.
  Write("aa/more.json", R"({ "entries": [
      { "address": "Escape", "path": "../outside/Secret" },
      { "address": "Rooted", "path": "/etc/passwd" },
      { "address": "NoPath" },
      { "address": "Box2", "path": "things/Box", "labels": [3] },
      { "address": "Note2", "path": "things/Note" },
      { "address": "Note2", "path": "things/Box" }
  ] })");
  auto more = loader->LoadContentCatalog("aa/more");
  ASSERT_EQ(more.Status(), AsyncOperationStatus::Succeeded);
  std::vector<std::string> kept;
  for (const ResourceLocation& l : more.Result()->entries()) kept.push_back(l.primaryKey);
  EXPECT_EQ(kept, std::vector<std::string>{"Note2"});
  for (const char* entry : {"entries[0]: the path is refused", "entries[1]: the path is refused",
                            "entries[2]: needs an \"address\" and a \"path\"", "entries[3]: \"labels\"",
                            "entries[5]: the address 'Note2' is listed twice"})
    EXPECT_TRUE(log.Contains(std::string("Addressables: catalog aa/more.json: ") + entry, LogLevel::Error)) << entry;
  EXPECT_FALSE(loader->LoadResourceLocations("Escape").Result().size());
  // Reading "hello" shows that the first Note2 won; the repeated entry points at the box template
  // instead.
  EXPECT_EQ(Await(loader->LoadAsset<TextAsset>("Note2")).Result()->text(), "hello");
  EXPECT_EQ(loader->ResourceLocators().size(), 2u);
}

TEST_F(LoaderTest, WithoutACatalogEveryKeyIsUnknownAndTheReasonIsLogged) {
  // The constructor has already set up a manager with the catalog in place, so removing the file
  // is not enough: the engine is restarted and the manager added anew.
  std::filesystem::remove(assets.path() / "aa/catalog.json");
  Resources::SetAssetRoot(assets.path());
  Restart({});
  Resources::SetAssetRoot(assets.path());
  loader = Game::AddMgr<LoaderMgr>();
  bool inited = false;
  // Added before the initialisation starts, so the notice can't be missed.
  loader->onInited.push_back([&] { inited = true; });
  loader->InitiallizeAA();
  RunFrames(1);
  EXPECT_TRUE(inited) << "initialising ends, with an empty system";
  EXPECT_TRUE(log.Contains("Addressables: no usable catalog", LogLevel::Error));
  // The notice means only that initialising has ended; whether it worked shows in this handle's
  // status.
  EXPECT_EQ(loader->Initialize().Status(), AsyncOperationStatus::Failed);
  EXPECT_FALSE(Await(loader->LoadAsync<TextAsset>("Note", loader->aa.get())).Result());
}

TEST_F(LoaderTest, ToTaskOverARequestGivesTheAssetOnlyAsTheKindItWasLoadedAs) {
  ResourceRequest request = ResourceRequest::Load<TextAsset>("things/Note");
  EXPECT_FALSE(request.isDone());
  // Two tasks share one request. The kind asked of ToTask is checked against the loaded asset, so
  // one gets the text and the other null, without a fault.
  Task<std::shared_ptr<TextAsset>> asText = TaskEx::ToTask<TextAsset>(request);
  Task<std::shared_ptr<Template>> asTemplate = TaskEx::ToTask<Template>(request);
  EXPECT_FALSE(asText.IsCompleted()) << "handed back at once";
  Await(asText);
  Await(asTemplate);
  ASSERT_TRUE(asText.Result());
  EXPECT_EQ(asText.Result()->text(), "hello");
  EXPECT_EQ(asTemplate.Result(), nullptr) << "the asset is of another kind";
  const auto missing = Await(TaskEx::ToTask<TextAsset>(ResourceRequest::Load<TextAsset>("things/Nothing")));
  EXPECT_TRUE(missing.IsCompletedSuccessfully());
  EXPECT_EQ(missing.Result(), nullptr);
}

TEST_F(LoaderTest, ToTaskOverAHandleCompletesWithNullOnFailureAndWhenAllWaitsForEveryHandle) {
  auto box = Addressables::LoadAsset<Template>("Box");
  auto ghost = Addressables::LoadAsset<Template>("Ghost");
  Task<std::shared_ptr<Template>> boxTask = TaskEx::ToTask(box);
  Task<std::shared_ptr<Template>> ghostTask = TaskEx::ToTask(ghost);
  // Ghost's load fails, yet the joint task must still complete: it waits for each handle to be
  // done, not for success.
  Task<> all = TaskEx::WhenAll({box, ghost});
  EXPECT_FALSE(all.IsCompleted());
  Await(all);
  EXPECT_TRUE(box.IsDone() && ghost.IsDone());
  ASSERT_TRUE(boxTask.IsCompleted() && ghostTask.IsCompleted());
  EXPECT_TRUE(boxTask.Result());
  EXPECT_TRUE(ghostTask.IsCompletedSuccessfully());
  EXPECT_EQ(ghostTask.Result(), nullptr);
  // The task hides the failure behind a null result; the handle keeps it, so code that needs to
  // know must look there.
  EXPECT_EQ(ghost.Status(), AsyncOperationStatus::Failed);
}

}  // namespace
}  // namespace skewers::testing
