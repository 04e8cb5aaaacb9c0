// Small scene behaviours: Follow never moves down, OrderInLayerChange shifts add up (sprites and
// the parts of sprite-mesh figures apart), looks dressing a figure's parts, the
// delayed animator, the self-destroying placeholder, the particle follower, and animation events
// reaching AnimationEvt's sound and event operations.
#include <gtest/gtest.h>

#include "core/AllEvent.h"
#include "core/GameStateMgr.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Reflect.h"
#include "presentation/AnimationEvt.h"
#include "presentation/DelayedAnimator.h"
#include "presentation/DestroySelf.h"
#include "presentation/Follow.h"
#include "presentation/FollowParticle.h"
#include "presentation/OrderInLayerChange.h"
#include "presentation/SpriteMeshInstance.h"
#include "presentation/UnitMgr.h"
#include "services/AudioMgr.h"
#include "services/ServicesFixture.h"

namespace skewers::testing {
namespace {

// Parses an inline controller for a test. A parse failure is reported with the parser's own
// message but does not stop the test, so the caller then receives the null result.
std::shared_ptr<AnimatorController> Controller(const std::string& json) {
  std::string error;
  auto c = AnimatorController::Parse(json, "behaviour.json", error);
  EXPECT_TRUE(c) << error;
  return c;
}

class FollowTest : public CoreTest {
 protected:
  // Builds the scene Follow expects: the bus and GameStateMgr first, then a UnitMgr that is
  // registered by hand and holds the camera. The follower stands at y -3 under a camera at y 0.
  // The closing frame lets Follow pick up the camera and record its distance, 0 - (-3) = 3, before
  // a test moves anything. isGameStart is left untouched; tests that need movement set it
  // themselves.
  FollowTest() {
    Bus();
    state = Game::AddMgr<GameStateMgr>();
    GameObject& units = GameObject::Create("UnitMgr");
    unit = &units.AddComponent<UnitMgr>();
    Game::AddMgr(unit);
    GameObject& camGo = GameObject::Create("Main Camera");
    cam = &camGo.AddComponent<Camera>();
    unit->cam = cam;
    GameObject& targetGo = GameObject::Create("Target");
    target = &targetGo.transform();
    GameObject& go = GameObject::Create("Follower");
    go.transform().SetPosition({0, -3, 0});
    follow = &go.AddComponent<Follow>();
    follow->target = target;
    RunFrames(1);
  }
  // Read from the transform on each call, so it reflects the last frame that ran.
  float y() const { return follow->transform().position().y; }
  void MoveCamera(float y) { cam->transform().SetPosition({0, y, -10}); }

  GameStateMgr* state;
  UnitMgr* unit;
  Camera* cam;
  Transform* target;
  Follow* follow;
};

TEST_F(FollowTest, KeepsItsDistanceBelowTheRisingCameraAndNeverMovesDown) {
  EXPECT_EQ(follow->cam.Get(), cam);
  EXPECT_FLOAT_EQ(follow->yDistance, 3);
  state->isGameStart = true;
  target->SetPosition({1.5f, 7, 0});
  // At distance 3 this camera would put the follower at -4, below its present -3, so y is kept
  // while x still follows the target.
  MoveCamera(-1);
  RunFrames(1);
  EXPECT_FLOAT_EQ(y(), -3) << "a camera moving down leaves the follower where it is";
  EXPECT_FLOAT_EQ(follow->transform().position().x, 1.5f);
  // 2 - 3 = -1 is higher than -3, so this time the follower moves.
  MoveCamera(2);
  RunFrames(1);
  EXPECT_FLOAT_EQ(y(), -1) << "the camera rose 2 units from its start";
  // 0.5 - 3 = -2.5 lies below the -1 already reached. The highest position counts, not the
  // camera's latest one.
  MoveCamera(0.5f);
  RunFrames(1);
  EXPECT_FLOAT_EQ(y(), -1);

  // Called by name, as a scene event would do it. The reset takes effect inside the call: y is
  // back at its starting -3 with no frame in between, although the camera is still at 0.5.
  InvokeOperation(follow->gameObject(), "OnNewLevel");
  EXPECT_FLOAT_EQ(y(), -3);
  EXPECT_FLOAT_EQ(follow->yPos, -3);
}

TEST_F(FollowTest, StaysPutWhilePlayHasNotStarted) {
  // With play running these moves would take the follower to x 2 and y 4 - 3 = 1. Three frames
  // pass to show that neither axis reacts.
  MoveCamera(4);
  target->SetPosition({2, 0, 0});
  RunFrames(3);
  EXPECT_FLOAT_EQ(y(), -3);
  EXPECT_FLOAT_EQ(follow->transform().position().x, 0);
}

TEST_F(FollowTest, WithoutATargetItKeepsItsX) {
  // Only x depends on the target. Without one, y still follows the camera: 1 - 3 = -2.
  follow->target = nullptr;
  follow->transform().SetPosition({0.7f, -3, 0});
  state->isGameStart = true;
  MoveCamera(1);
  RunFrames(1);
  EXPECT_FLOAT_EQ(follow->transform().position().x, 0.7f);
  EXPECT_FLOAT_EQ(y(), -2);
}

class BehaviourTest : public CoreTest {};

TEST_F(BehaviourTest, OrderInLayerChangeShiftsAddUp) {
  GameObject& root = GameObject::Create("Figure");
  auto& change = root.AddComponent<OrderInLayerChange>();
  change.count = 3;
  auto& own = root.AddComponent<SpriteRenderer>();
  GameObject& arm = GameObject::Create("Arm");
  arm.transform().SetParent(&root.transform(), false);
  auto& armRenderer = arm.AddComponent<SpriteRenderer>();
  armRenderer.SetSortingOrder(5);
  GameObject& hidden = GameObject::Create("Hidden");
  hidden.transform().SetParent(&root.transform(), false);
  auto& hiddenRenderer = hidden.AddComponent<SpriteRenderer>();
  hiddenRenderer.SetSortingOrder(2);
  hidden.SetActive(false);
  // A second renderer on the active arm, switched off by itself. Together with the inactive Hidden
  // object it covers both ways a sprite can be left out of the shift.
  auto& off = arm.AddComponent<SpriteRenderer>();
  off.SetSortingOrder(1);
  off.SetEnabled(false);

  // One call by name and one direct call, each subtracting count: 0 - 3 - 3 = -6 for the root's
  // own sprite and 5 - 3 - 3 = -1 for the arm.
  EXPECT_TRUE(InvokeOperation(root, "Func"));
  change.Func();
  EXPECT_EQ(own.sortingOrder(), -6);
  EXPECT_EQ(armRenderer.sortingOrder(), -1);
  EXPECT_EQ(hiddenRenderer.sortingOrder(), 2);
  EXPECT_EQ(off.sortingOrder(), 1);
  EXPECT_TRUE(InvokeOperation(root, "Func2"));
  EXPECT_EQ(own.sortingOrder(), -6) << "Func2 moves sprite-mesh parts only";
}

// A figure: a sprite-mesh instance dressing a head and two arms, a board beside them that is a
// plain sprite, and a second figure switched off.
class SpriteMeshTest : public CoreTest {
 protected:
  SpriteMeshTest() {
    change = &root.AddComponent<OrderInLayerChange>();
    change->count = 2;
    mesh = &figure.AddComponent<SpriteMeshInstance>();
    figure.transform().SetParent(&root.transform(), false);
    head = &Part(figure, "Head", 12);
    armL = &Part(figure, "Arm L", 13);
    armR = &Part(figure, "Arm R", 13);
    // Two renderers share the kind "arm", so one entry of a look has to reach both. The kinds are
    // matched by these strings, not by the object names.
    mesh->parts = {{"head", head}, {"arm", armL}, {"arm", armR}};
    // A child of the root, not of the figure, and not listed in parts, so it counts as an ordinary
    // sprite.
    board = &Part(root, "Board", 14);
    GameObject& other = GameObject::Create("Other");
    other.transform().SetParent(&root.transform(), false);
    auto& offMesh = other.AddComponent<SpriteMeshInstance>();
    offHead = &Part(other, "Head", 12);
    offMesh.parts = {{"head", offHead}};
    // Switched off only after its parts are set, so the figure is complete and is skipped purely
    // because it is inactive.
    other.SetActive(false);
  }
  static SpriteRenderer& Part(GameObject& parent, const std::string& name, int order) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetParent(&parent.transform(), false);
    auto& r = go.AddComponent<SpriteRenderer>();
    r.SetSortingOrder(order);
    return r;
  }
  static SpriteMesh Look(std::string name, std::vector<SpriteMeshPart> parts) {
    return {std::move(name), std::move(parts)};
  }

  // These initializers run before the constructor body, which already uses both objects. The scene
  // owns them; the references and the raw pointers below only observe.
  GameObject& root = GameObject::Create("Customer");
  GameObject& figure = GameObject::Create("Figure");
  OrderInLayerChange* change;
  SpriteMeshInstance* mesh;
  SpriteRenderer *head, *armL, *armR, *board, *offHead;
};

TEST_F(SpriteMeshTest, ALookDressesEveryPartOfItsKindAndAPartItLacksKeepsItsPicture) {
  mesh->SetMesh(Look("chef", {{"head", "sprites/chef-head"}, {"arm", "sprites/chef-arm"}}));
  EXPECT_EQ(mesh->meshName(), "chef");
  EXPECT_EQ(head->spritePath(), "sprites/chef-head");
  EXPECT_EQ(armL->spritePath(), "sprites/chef-arm");
  EXPECT_EQ(armR->spritePath(), "sprites/chef-arm") << "both arms wear the look's arm";
  EXPECT_EQ(board->spritePath(), "") << "the board is not a part";

  // Has no "head", so the head keeps the chef's picture while both arms change. The look is
  // applied twice to prove that the missing part is logged a single time.
  const SpriteMesh headless = Look("ghost", {{"arm", "sprites/ghost-arm"}});
  mesh->SetMesh(headless);
  mesh->SetMesh(headless);
  EXPECT_EQ(head->spritePath(), "sprites/chef-head");
  EXPECT_EQ(armR->spritePath(), "sprites/ghost-arm");
  EXPECT_EQ(Lines("the look 'ghost' has no sprite for the part 'head'").size(), 1u) << "said once";
}

TEST_F(SpriteMeshTest, Func2MovesTheFiguresPartsTogetherAndFuncTheOtherSprites) {
  // Each part drops by count: 12 - 2 = 10 and 13 - 2 = 11. The board stays at 14 because it
  // belongs to no sprite mesh.
  EXPECT_TRUE(InvokeOperation(root, "Func2"));
  EXPECT_EQ(head->sortingOrder(), 10);
  EXPECT_EQ(armL->sortingOrder(), 11);
  EXPECT_EQ(armR->sortingOrder(), 11);
  EXPECT_EQ(board->sortingOrder(), 14);
  EXPECT_EQ(offHead->sortingOrder(), 12) << "an inactive figure stays";

  change->Func();
  EXPECT_EQ(board->sortingOrder(), 12);
  EXPECT_EQ(head->sortingOrder(), 10) << "a figure's parts move with Func2 only";
  // Here the component is disabled while its object stays active, unlike the other figure. The
  // shift it misses is not made up later: the head ends at 12 - 2 - 2 = 8 after three calls of
  // Func2.
  mesh->SetEnabled(false);
  change->Func2();
  EXPECT_EQ(head->sortingOrder(), 10) << "a disabled figure stays";
  mesh->SetEnabled(true);
  change->Func2();
  EXPECT_EQ(head->sortingOrder(), 8) << "the shifts add up";
  EXPECT_EQ(armL->sortingOrder() - head->sortingOrder(), 1) << "the parts keep their layering";
}

TEST_F(BehaviourTest, DelayedAnimatorStartsItsAnimatorAfterTheDelayAtItsSpeed) {
  GameObject& go = GameObject::Create("Sign");
  Animator& anim = go.AddComponent<Animator>();
  anim.SetController(Controller(R"({"states": [{"name": "Wave", "clip": "Wave"}],
      "clips": {"Wave": {"length": 1, "loop": true}}})"));
  auto& delayed = go.AddComponent<DelayedAnimator>();
  // Set before the first frame, in which the wait begins.
  delayed.delayedTime = 0.5f;
  delayed.speed = 2;
  // No frame has run yet: adding the component is enough to find the animator beside it and switch
  // it off, so the clip cannot start early.
  EXPECT_FALSE(anim.enabled());
  EXPECT_EQ(delayed.anim.Get(), &anim);
  RunFrames(30);  // the wait starts in frame 1 and ends in frame 31
  EXPECT_FALSE(anim.enabled());
  EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  RunFrames(1);
  EXPECT_TRUE(anim.enabled());
  EXPECT_FLOAT_EQ(anim.speed(), 2);
  // 30 frames are 0.5 s; at speed 2 that is 1 s of a clip 1 s long, one full pass. The tolerance
  // absorbs the rounding of summed frame times.
  RunFrames(30);
  EXPECT_NEAR(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 1, 1e-4);
}

TEST_F(BehaviourTest, DestroySelfRemovesItsObjectAndFollowParticleTracksItsTarget) {
  // A Ref turns false once its object is destroyed, which is how the removal is observed below.
  Ref<GameObject> placeholder(&GameObject::Create("Level"));
  placeholder->AddComponent<DestroySelf>();
  GameObject& effect = GameObject::Create("Sparks");
  auto& follower = effect.AddComponent<FollowParticle>();
  GameObject& food = GameObject::Create("Food");
  follower.target = &food.transform();
  // A follower without a target must leave its object where it stands.
  GameObject& loose = GameObject::Create("Loose");
  loose.transform().SetPosition({4, 4, 0});
  loose.AddComponent<FollowParticle>();

  food.transform().SetPosition({1, -2, 0});
  RunFrames(1);
  EXPECT_FALSE(placeholder);
  EXPECT_EQ(effect.transform().position(), Vector3(1, -2, 0));
  EXPECT_EQ(loose.transform().position(), Vector3(4, 4, 0));
  // Losing the target must neither break the follower nor move it: the effect stays at the last
  // position it copied.
  Object::Destroy(&food);
  RunFrames(2);
  EXPECT_EQ(effect.transform().position(), Vector3(1, -2, 0));
}

class AnimationEvtTest : public ServicesTest {};

TEST_F(AnimationEvtTest, AnimationEventsPlaySoundsAndFireEvents) {
  DelegateMgr& bus = Bus();
  UseAssets({"sounds/pop"});
  GameObject& audioGo = GameObject::Create("AudioMgr");
  // Kept inactive until clipArr is filled, so that AudioMgr comes alive with its clip already
  // listed.
  audioGo.SetActive(false);
  AudioMgr& audio = audioGo.AddComponent<AudioMgr>();
  audio.clipArr = {{{"sounds/pop"}, "pop"}};
  audioGo.SetActive(true);
  Game::AddMgr(&audio);
  int heard = 0;
  ListenerMono& listener = GameObject::Create("Listener").AddComponent<ListenerMono>();
  bus.SubAcion(&listener, [&] { ++heard; }, AllEvent::Win);

  GameObject& go = GameObject::Create("Customer");
  go.AddComponent<AnimationEvt>();
  Animator& anim = go.AddComponent<Animator>();
  // The function names are the operation names under which AnimationEvt is reached, and the
  // argument selects the sound key or the bus event. The second event must arrive at the listener
  // of AllEvent::Win.
  anim.SetController(Controller(R"({"states": [{"name": "Cheer", "clip": "Cheer"}],
      "clips": {"Cheer": {"length": 0.5, "events": [
        {"time": 0.1, "function": "播放声音", "argument": "pop"},
        {"time": 0.3, "function": "事件", "argument": "游戏胜利"}]}}})"));
  RunFrames(1);
  std::vector<Ref<AudioSource>> sources;
  ASSERT_TRUE(audio.TryGetAudioSource("pop", sources));
  EXPECT_FALSE(sources[0]->isPlaying());
  // 0.1 s is 6 frames and 0.3 s is 18, so by now the sound has started and the bus event is still
  // to come.
  RunFrames(6);  // 0.1 s
  EXPECT_TRUE(sources[0]->isPlaying());
  EXPECT_EQ(heard, 0);
  RunFrames(12);  // 0.3 s
  EXPECT_EQ(heard, 1);
  // Another second, well past the clip's 0.5 s, in which a repeat would show.
  RunFrames(60);
  EXPECT_EQ(heard, 1) << "a clip that does not loop fires its events once";
}

}  // namespace
}  // namespace skewers::testing
