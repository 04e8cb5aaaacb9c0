/*
 * Tests how AudioMgr turns groups of clips into audio sources and plays them by key. When the
 * manager's object becomes active with its clipArr filled, a frame later each clip has a source on
 * a child object, and TryPlay and TryPlayBg then choose one by key and index. Whether a request is
 * granted also depends on the sound switches in the fixture's record. The groups therefore have to
 * be set before activation, and a frame has to run before anything is played.
 */
#include "services/AudioMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/scene/Template.h"
#include "services/ServicesFixture.h"

namespace skewers::testing {
namespace {

class AudioMgrTest : public ServicesTest {
 protected:
  /// An AudioMgr with the groups "bg" (one clip), "fx" (two clips) and "empty" (none), after
  /// its first frame.
  AudioMgr& MakeMgr() {
    UseAssets({"sounds/bg", "sounds/fx1", "sounds/fx2"});
    GameObject& go = GameObject::Create("AudioMgr");
    // Kept inactive while the component is added, so that the manager does not start up before
    // clipArr is filled. Activating it and running one frame then builds the sources.
    go.SetActive(false);
    AudioMgr& mgr = go.AddComponent<AudioMgr>();
    mgr.clipArr = {{{"sounds/bg"}, "bg"}, {{"sounds/fx1", "sounds/fx2"}, "fx"}, {{}, "empty"}};
    go.SetActive(true);
    RunFrames(1);
    return mgr;
  }
  // Returns raw pointers, good only while the sources live. Tests that remove or destroy sources
  // keep the Refs instead, because those turn false when their object is gone. A key without
  // sources gives an empty list.
  static std::vector<AudioSource*> Sources(AudioMgr& mgr, const std::string& key) {
    std::vector<Ref<AudioSource>> refs;
    mgr.TryGetAudioSource(key, refs);
    std::vector<AudioSource*> out;
    for (auto& r : refs) out.push_back(r.Get());
    return out;
  }
};

TEST_F(AudioMgrTest, EachClipGetsItsOwnSourceOnAChildNamedAfterItsKey) {
  AudioMgr& mgr = MakeMgr();
  // 1 clip in "bg", 2 in "fx" and 0 in "empty" make 3.
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>Audio clip count: 3"));
  auto fx = Sources(mgr, "fx");
  ASSERT_EQ(fx.size(), 2u);
  EXPECT_NE(fx[0]->clip(), fx[1]->clip());
  EXPECT_EQ(fx[0]->gameObject().name(), "fx");
  EXPECT_EQ(fx[0]->gameObject().parent(), &mgr.gameObject());
  // Sources keep the order of the group's clips, so index 1 is "fx2"; the index tests below rely
  // on this.
  EXPECT_EQ(fx[1]->clip()->name(), "fx2");
  EXPECT_EQ(mgr.clipDict.at("fx").size(), 2u);
  // A group without clips has a clip list but no sources.
  std::vector<Ref<AudioSource>> none;
  EXPECT_FALSE(mgr.TryGetAudioSource("empty", none));
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(mgr.clipDict.contains("empty"));
  EXPECT_FALSE(mgr.TryPlay("empty"));
}

TEST_F(AudioMgrTest, IndexIsClampedIntoTheKeysSources) {
  AudioMgr& mgr = MakeMgr();
  auto fx = Sources(mgr, "fx");
  struct Case {
    int index;
    int expected;
  };
  // With two sources the valid range is 0 to 1, so 5 becomes 1 and -7 becomes 0. -1 is left out
  // because it is not clamped but asks for a random choice.
  for (Case c : {Case{5, 1}, Case{1, 1}, Case{0, 0}, Case{-7, 0}}) {
    SCOPED_TRACE(c.index);
    // A source still playing from the previous case would hide which one this request started.
    for (AudioSource* s : fx) s->Stop();
    ASSERT_TRUE(mgr.TryPlay("fx", true, 1, 1, true, c.index));
    EXPECT_TRUE(fx[static_cast<std::size_t>(c.expected)]->isPlaying());
    // With two sources, 1 - expected is the index of the other one.
    EXPECT_FALSE(fx[static_cast<std::size_t>(1 - c.expected)]->isPlaying());
  }
}

TEST_F(AudioMgrTest, IndexMinusOnePicksEitherSource) {
  AudioMgr& mgr = MakeMgr();
  auto fx = Sources(mgr, "fx");
  std::set<int> picked;
  // Stops as soon as both sources have been seen. If the choice is even, 64 draws that all give
  // the same source are practically impossible, so the test does not fail by chance.
  for (int i = 0; i < 64 && picked.size() < 2; ++i) {
    for (AudioSource* s : fx) s->Stop();
    ASSERT_TRUE(mgr.TryPlay("fx", true, 1, 1, true, -1));
    // Counts the playing sources to show that a request starts exactly one, not the whole group.
    const int playing = (fx[0]->isPlaying() ? 1 : 0) + (fx[1]->isPlaying() ? 1 : 0);
    ASSERT_EQ(playing, 1);
    picked.insert(fx[0]->isPlaying() ? 0 : 1);
  }
  EXPECT_EQ(picked, (std::set<int>{0, 1}));
}

TEST_F(AudioMgrTest, SwitchesGateMusicAndEffectsSeparatelyAtEveryRequest) {
  AudioMgr& mgr = MakeMgr();
  auto bg = Sources(mgr, "bg");
  struct Case {
    bool audio, fx, bgPlays, fxPlays;
  };
  for (Case c : {Case{true, true, true, true}, Case{false, true, false, true}, Case{true, false, true, false},
                 Case{false, false, false, false}}) {
    SCOPED_TRACE(std::to_string(c.audio) + "/" + std::to_string(c.fx));
    // The switches are changed after the manager was built, which shows that they are read at each
    // request and not kept from start-up.
    record.isAudioOn = c.audio;
    record.isAudioFXOn = c.fx;
    // Without this, music started by an earlier case would still count as playing when the switch
    // is off, since switching off does not stop it.
    bg[0]->Stop();
    // A request blocked by its switch answers false: isAudioOn decides for TryPlayBg and
    // isAudioFXOn for TryPlay, as the mixed cases show.
    EXPECT_EQ(mgr.TryPlayBg("bg", false, 1, 0.3f, true), c.bgPlays);
    EXPECT_EQ(bg[0]->isPlaying(), c.bgPlays);
    EXPECT_EQ(mgr.TryPlay("fx", true, 1, 1, true, 0), c.fxPlays);
  }
  // A playing source is not stopped by turning the switch off.
  record.isAudioOn = true;
  ASSERT_TRUE(mgr.TryPlayBg("bg", true, 1, 0.3f, true));
  record.isAudioOn = false;
  EXPECT_TRUE(bg[0]->isPlaying());
}

TEST_F(AudioMgrTest, PlaySetsPitchVolumeAndLoopOfTheChosenSource) {
  AudioMgr& mgr = MakeMgr();
  auto fx = Sources(mgr, "fx");
  // After the key come the restart flag, pitch, volume, loop flag and index. Only source 1 may
  // change, so the volume of source 0 is checked to be still 1.
  ASSERT_TRUE(mgr.TryPlay("fx", true, 1.3f, 0.5f, true, 1));
  EXPECT_FLOAT_EQ(fx[1]->pitch(), 1.3f);
  EXPECT_FLOAT_EQ(fx[1]->volume(), 0.5f);
  EXPECT_TRUE(fx[1]->loop());
  EXPECT_FLOAT_EQ(fx[0]->volume(), 1.0f);
}

TEST_F(AudioMgrTest, RestartRewindsWhileAPlainPlayResumesAPausedSource) {
  AudioMgr& mgr = MakeMgr();
  AudioSource* bg = Sources(mgr, "bg")[0];
  ASSERT_TRUE(mgr.TryPlayBg("bg", true, 1, 0.3f, false));
  bg->Pause();
  // Moves the paused source to 1.5 s, so the position tells the two kinds of play apart: resuming
  // stays near 1.5, restarting falls back to near 0. The bounds of 1.4 and 1.0 leave room for a
  // little playing time.
  bg->SetTime(1.5);
  ASSERT_TRUE(mgr.TryPlayBg("bg", false, 1, 0.3f, false));
  EXPECT_GE(bg->time(), 1.4);
  bg->Pause();
  bg->SetTime(1.5);
  ASSERT_TRUE(mgr.TryPlayBg("bg", true, 1, 0.3f, false));
  EXPECT_LT(bg->time(), 1.0);
  EXPECT_TRUE(bg->isPlaying());
}

TEST_F(AudioMgrTest, RemovedKeyNoLongerPlaysAndItsObjectsGo) {
  AudioMgr& mgr = MakeMgr();
  std::vector<Ref<AudioSource>> fx;
  ASSERT_TRUE(mgr.TryGetAudioSource("fx", fx));
  // The key stops working at once, before any frame, while the source objects are checked for
  // being gone only after the next frame.
  mgr.RemoveAudioSource("fx");
  EXPECT_FALSE(mgr.TryPlay("fx"));
  std::vector<Ref<AudioSource>> after;
  EXPECT_FALSE(mgr.TryGetAudioSource("fx", after));
  RunFrames(1);
  EXPECT_FALSE(fx[0]);
  EXPECT_FALSE(fx[1]);
  EXPECT_TRUE(mgr.TryPlay("bg"));
}

TEST_F(AudioMgrTest, WithoutGroupsEveryRequestAnswersFalse) {
  // The object is active from the beginning, so the manager starts without groups. It logs an
  // error, and requests afterwards answer false instead of failing.
  GameObject& go = GameObject::Create("AudioMgr");
  AudioMgr& mgr = go.AddComponent<AudioMgr>();
  RunFrames(1);
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>Audio clip count: 0"));
  EXPECT_TRUE(log.Contains("clips is null", LogLevel::Error));
  EXPECT_FALSE(mgr.TryPlay("bg"));
  EXPECT_FALSE(mgr.TryPlayBg("bg"));
}

TEST_F(AudioMgrTest, DestroyingTheManagerTakesItsSourcesWithIt) {
  AudioMgr& mgr = MakeMgr();
  std::vector<Ref<AudioSource>> fx;
  ASSERT_TRUE(mgr.TryGetAudioSource("fx", fx));
  // Only the manager's object is destroyed; its sources sit on child objects and go with it.
  Object::Destroy(&mgr.gameObject());
  RunFrames(1);
  EXPECT_FALSE(fx[0]);
  EXPECT_FALSE(fx[1]);
}

TEST_F(AudioMgrTest, ClipGroupsComeFromATemplate) {
  UseAssets({"sounds/a", "sounds/b"});
  auto tpl = Template::Parse(R"({"name": "Audio", "components": [{"type": "AudioMgr", "fields": {
      "autoName": true, "clipArr": [{"name": "1首页背景音乐", "clips": ["sounds/a", "sounds/b"]}]}}]})",
                             "Audio.json");
  ASSERT_TRUE(tpl);
  // Here clipArr is filled from the template's fields, so the test needs no inactive phase of its
  // own before the sources exist.
  GameObject* go = Instantiate(*tpl);
  ASSERT_TRUE(go);
  RunFrames(1);
  AudioMgr* mgr = go->GetComponent<AudioMgr>();
  std::vector<Ref<AudioSource>> music;
  ASSERT_TRUE(mgr->TryGetAudioSource("1首页背景音乐", music));
  EXPECT_EQ(music.size(), 2u);
  // Index -1 may pick either of the two clips; the request has to succeed with both.
  EXPECT_TRUE(mgr->TryPlayBg("1首页背景音乐", false, 1, 0.3f, true, -1));
}

TEST_F(AudioMgrTest, EveryKeyTheGamePlaysHasAShippedClip) {
  // The groups the start scene sets up, over the clips made by tools/make_sounds.
  const std::vector<std::pair<std::string, std::string>> groups = {
      {"1首页背景音乐", "sounds/home_music"},    {"2游戏背景音乐", "sounds/game_music"},
      {"fx_lose_1", "sounds/lose"},             {"3食物碰到东西", "sounds/food_hit"},
      {"食物出现", "sounds/food_appear"},       {"5食物出现1", "sounds/food_appear1"},
      {"4食物掉到签子上1", "sounds/food_skewered"}, {"12签子正确完成", "sounds/skewer_complete"},
      {"7传送门音效", "sounds/portal"},         {"13电火花", "sounds/spark"},
      {"11UI的", "sounds/ui_click"},            {"9胜利结算", "sounds/victory"},
      {"10星星的", "sounds/star"}};
  GameObject& go = GameObject::Create("AudioMgr");
  // Same order as in MakeMgr: the groups have to be in place before activation.
  go.SetActive(false);
  AudioMgr& mgr = go.AddComponent<AudioMgr>();
  // One clip for each key, which is why each key is expected to have exactly one source below.
  for (const auto& [key, path] : groups) mgr.clipArr.push_back({{path}, key});
  go.SetActive(true);
  RunFrames(1);
  EXPECT_FALSE(log.Contains("Resources", LogLevel::Error));
  for (const auto& [key, path] : groups) {
    SCOPED_TRACE(key);
    std::vector<Ref<AudioSource>> sources;
    ASSERT_TRUE(mgr.TryGetAudioSource(key, sources));
    ASSERT_EQ(sources.size(), 1u);
    // A clip that loaded but is empty or nearly so would pass the checks above; the minimum length
    // in seconds catches it.
    EXPECT_GT(sources[0]->clip()->length(), 0.05);
  }
  // Music loops: it is long enough that its loop point is not heard every few seconds.
  std::vector<Ref<AudioSource>> home;
  mgr.TryGetAudioSource("1首页背景音乐", home);
  EXPECT_GE(home[0]->clip()->length(), 8.0);
}

TEST_F(AudioMgrTest, TheGameRunningSilentDecodesNoClip) {
  const char* sound = std::getenv("SKEWERS_SOUND");
  // getenv gives null when the variable is not set, so that is tested before a string is made from
  // it. With any value but "off" the test is skipped, not failed.
  if (!sound || std::string(sound) != "off") GTEST_SKIP() << "runs with SKEWERS_SOUND=off, as the game's tests do";
  AudioMgr& mgr = MakeMgr();
  // Requests still answer true without an audio device, so callers need no special case for silent
  // running.
  EXPECT_TRUE(mgr.TryPlayBg("bg", false, 1, 0.3f, true));
  EXPECT_TRUE(mgr.TryPlay("fx", true, 1, 1, false, 0));
  EXPECT_TRUE(mgr.TryPlay("fx", true, 1, 1, false, 1));
  // Three seconds of frames give a clip that is decoded late, during playback, the chance to show
  // up in the check below.
  RunFor(3000);
  for (const auto& [key, clips] : mgr.clipDict)
    for (const auto& clip : clips) EXPECT_FALSE(clip->decoded()) << key << ": " << clip->name();
  EXPECT_FALSE(AudioDevice::IsAvailable());
}

}  // namespace
}  // namespace skewers::testing
