/*
 * Runs the game from its start scene for a test, feeds it taps and advances frames until a wanted
 * state is reached. Boot loads the scene and fetches the managers; Heard, the play methods and the
 * window lookups depend on those, so it comes first, while SaveRecord and CopyAssets prepare what
 * it will load. Taps end in SendEvent, which queues them for the Input system when there is no
 * window and pushes them to SDL when there is one. A queued tap does nothing until a frame runs.
 * Results are read from the times of events heard, the player data in memory or the store file.
 */
#include "e2e/GameSession.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>

#include "data/RandomHelper.h"
#include "support/GameGlobals.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Dialogs.h"
#include "platform/system/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIMain.h"

namespace skewers::testing {
namespace {
constexpr std::string_view kRecordKey = "Pellow.Common.PlayerData";
}

std::string Record::ToJson() const {
  // The _id and isRemoveAds values are fixed here and have no field in Record, so FromJson ignores
  // them.
  nlohmann::json j = {{"_id", 1},          {"currentLevel", currentLevel}, {"maxLevel", maxLevel},
                      {"coin", coin},      {"isAudioOn", isAudioOn},       {"isAudioFXOn", isAudioFXOn},
                      {"isShakeOn", isShakeOn}, {"isRemoveAds", false}};
  return j.dump();
}

std::optional<Record> Record::FromJson(std::string_view json) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // next check rejects it along with arrays and bare numbers.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  Record r;
  // at() throws on a missing key and get() on a type it cannot convert, so an incomplete record
  // gives nullopt instead of one half filled with defaults.
  try {
    r.currentLevel = j.at("currentLevel").get<std::int32_t>();
    r.maxLevel = j.at("maxLevel").get<std::int32_t>();
    r.coin = j.at("coin").get<std::int32_t>();
    r.isAudioOn = j.at("isAudioOn").get<bool>();
    r.isAudioFXOn = j.at("isAudioFXOn").get<bool>();
    r.isShakeOn = j.at("isShakeOn").get<bool>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return r;
}

std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << "{level " << r.currentLevel << ", max " << r.maxLevel << ", coin " << r.coin << ", audio "
             << r.isAudioOn << ", fx " << r.isAudioFXOn << ", shake " << r.isShakeOn << "}";
}

GameSession::GameSession() {
  assetRoot_ = SKEWERS_ASSET_DIR;
  Dialogs::SetScriptedAnswer("");  // nobody answers a message box here: the rate prompt is dismissed
  DataDirectory::Set(dir.path() / "data");
  KeyValueStore::ResetDefault();
  // Without a window, this is the window's part of the input path: the frame's events to Input.
  engine->AddSystem(EnginePhase::Input, [this] {
    // Tested each frame, not once at registration, so a window opened later takes over the input
    // without removing this system.
    if (window) return;
    Input::BeginFrame();
    std::vector<SDL_Event> events;
    // The queue is emptied before feeding, so an event queued while these are handled waits for
    // the next frame and cannot disturb the loop.
    events.swap(pending_);
    for (const SDL_Event& e : events) Input::Feed(e);
  });
}

GameSession::~GameSession() {
  // The window goes before the engine, and the shared state below is reset only once both are
  // gone. Screen size and dialog responder are static, so they would otherwise carry over into the
  // next test.
  window.reset();
  engine.reset();
  ResetGameGlobals();
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
  Dialogs::SetResponder({});
  if (sdlEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Copies the assets once; later calls return the same copy with whatever a test changed in it.
// Boot hands over the asset root, so a call after Boot has no effect until the next one.
const std::filesystem::path& GameSession::CopyAssets() {
  const std::filesystem::path copy = dir.path() / "assets";
  if (!std::filesystem::exists(copy))
    std::filesystem::copy(SKEWERS_ASSET_DIR, copy, std::filesystem::copy_options::recursive);
  assetRoot_ = copy;
  return assetRoot_;
}

void GameSession::SaveRecord(const Record& record) {
  // The default store is dropped first so that two stores do not work on the same file. The local
  // one closes on return, and the next Boot makes the game read the record afresh.
  KeyValueStore::ResetDefault();
  std::filesystem::create_directories(dir.path() / "data");
  KeyValueStore store(dir.path() / "data" / "store.db");
  store.SetString(kRecordKey, record.ToJson());
  ASSERT_TRUE(store.Flush());
}

// Reads the file through a store of its own, so it shows what was really written, unlike
// MemoryRecord. A missing file, a missing key and an unreadable record all give nullopt.
std::optional<Record> GameSession::StoredRecord() {
  KeyValueStore::ResetDefault();
  const std::filesystem::path file = dir.path() / "data" / "store.db";
  if (!std::filesystem::exists(file)) return std::nullopt;
  KeyValueStore store(file);
  if (!store.HasKey(kRecordKey)) return std::nullopt;
  return Record::FromJson(store.GetString(kRecordKey));
}

Record GameSession::MemoryRecord() const {
  Record r;
  // Before Boot there is no player data, and the caller gets a default Record.
  if (!common || !common->playerDt) return r;
  const PlayerData& p = *common->playerDt;
  r.currentLevel = p.currentLevel;
  r.maxLevel = p.maxLevel;
  r.coin = p.coin;
  r.isAudioOn = p.isAudioOn;
  r.isAudioFXOn = p.isAudioFXOn;
  r.isShakeOn = p.isShakeOn;
  return r;
}

bool GameSession::Boot(std::uint64_t seed) {
  // Seed and asset root are set before the scene loads, so that anything its start draws at random
  // or reads from disk already uses them.
  RandomHelper::SetSeed(seed);
  Resources::SetAssetRoot(assetRoot_);
  KeyValueStore::ResetDefault();
  if (!SceneLoader::LoadScene("scenes/Start")) return false;
  bus = Game::GetMgr<DelegateMgr>();
  levels = Game::GetMgr<LevelMgr>();
  foods = Game::GetMgr<FoodMgr>();
  common = Game::GetMgr<CommonMgr>();
  ui = Game::GetMgr<UIMgr>();
  if (!bus || !levels || !foods || !common || !ui) return false;
  // Called only to subscribe: a listener records nothing sent before its first Heard call, so
  // these events are counted from here on.
  for (std::string_view key : {AllEvent::BeforeBeforeStart, AllEvent::BeforeStart, AllEvent::Start, AllEvent::Win,
                               AllEvent::Lose, AllEvent::SpikeFood, AllEvent::CompleteOneOrder})
    Heard(key);
  RunFrames(3);
  // A start scene that does not place the main menu opens it as the game does on the way home.
  if (!ui->Get("主菜单")) ui->CreateMain("主菜单");
  if (!RunUntil([&] { return Showing("主菜单"); }, 2000)) return false;
  RunFor(500);  // a window takes no tap while it pops in
  return true;
}

bool GameSession::OpenWindow(const WindowSettings& settings) {
  window = Window::Open(settings);
  return window != nullptr;
}

void GameSession::SendEvent(const SDL_Event& e) {
  if (!window) {
    pending_.push_back(e);
    return;
  }
  // Started on first use and remembered, so the destructor quits the subsystem only if this
  // session started it. After a failure the flag stays false and the next event tries again.
  if (!sdlEvents_) sdlEvents_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  SDL_Event copy = e;
  SDL_PushEvent(&copy);
}

void GameSession::QueueTap(Vector2 screen) {
  // SDL's mouse coordinates are window points from the top-left.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(std::lround(screen.x / Screen::pixelDensity()));
    // Flips y from a lower-left to a top-left origin, then turns pixels into points: at height 960
    // and density 2, y = 860 gives (960 - 860) / 2 = 50.
    e.button.y = static_cast<int>(std::lround((static_cast<float>(Screen::height()) - screen.y) / Screen::pixelDensity()));
    SendEvent(e);
  }
}

void GameSession::QueueTouchTap(Vector2 screen) {
  const float x = screen.x / static_cast<float>(Screen::width());
  // Finger positions are fractions of the screen with y downwards: y = 240 of 960 gives 1 - 0.25 =
  // 0.75.
  const float y = 1 - screen.y / static_cast<float>(Screen::height());
  // Press and release share one id, and the next tap gets a new one, so taps queued together stay
  // separate touches.
  const std::int64_t finger = nextFinger_++;
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SendEvent(e);
  }
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    // SDL also reports a touch as mouse events carrying this id. Sending both pairs imitates that,
    // and the id lets the receiver tell them from a second tap by a real mouse.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(std::lround(screen.x / Screen::pixelDensity()));
    e.button.y = static_cast<int>(std::lround((static_cast<float>(Screen::height()) - screen.y) / Screen::pixelDensity()));
    SendEvent(e);
  }
}

Vector2 GameSession::CentreOf(const Component& element) {
  const auto* rect = element.GetComponent<RectTransform>();
  if (!rect) return {};
  // Where the element is now: lay its canvas out as a tap's hit test does (drawing does it too).
  for (Canvas* canvas : Canvas::RootCanvasesTopFirst()) canvas->UpdateLayout();
  Vector3 c[4];
  rect->GetWorldCorners(c);
  // Corners 0 and 2 are opposite, so their mean is the centre: (10, 20) and (110, 60) give (60,
  // 40).
  return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

Vector2 GameSession::ScreenPointOf(Vector3 world) {
  const Vector3 p = Camera::main()->WorldToScreenPoint(world);
  return {p.x, p.y};
}

// A missing window or element fails the test and gives nullopt, so PressButton then taps nothing.
// Only existence is checked, so wait until the window takes taps, as GoHome does.
std::optional<Vector2> GameSession::ButtonAt(const std::string& type, const std::string& path) {
  UIMain* w = ui ? ui->Get(type) : nullptr;
  EXPECT_NE(w, nullptr) << "no window " << type;
  if (!w) return std::nullopt;
  Transform* element = w->transform().Find(path);
  EXPECT_NE(element, nullptr) << "the window " << type << " has no " << path;
  if (!element) return std::nullopt;
  return CentreOf(element->gameObject().transform());
}

void GameSession::PressButton(const std::string& type, const std::string& path) {
  if (std::optional<Vector2> at = ButtonAt(type, path)) Tap(*at);
}

bool GameSession::GoHome() {
  PressButton("游戏信息", "Pause");
  if (!RunUntil([&] { return Showing("暂停"); }, 2000)) return false;
  RunFor(500);  // the window takes no tap while it pops in
  PressButton("暂停", "Panel/Home");
  return RunUntil([&] { return Showing("主菜单"); }, 3000);
}

// Returns the live list of times for the key, which grows as frames run. The listener is held by
// pointer, so the address its callback captured stays the same when the map changes.
const std::vector<double>& GameSession::Heard(std::string_view key) {
  auto it = heard_.find(key);
  if (it == heard_.end()) {
    auto h = std::make_shared<Listener>();
    bus->SubAcion(h.get(), [raw = h.get()] { raw->atMs.push_back(NowMs()); }, key);
    it = heard_.emplace(std::string(key), h).first;
  }
  return it->second->atMs;
}

double GameSession::NowMs() { return static_cast<double>(Time::timeNs()) / 1e6; }

bool GameSession::RunUntil(const std::function<bool()>& done, double maxMs) {
  const double end = NowMs() + maxMs;
  // The condition is tested before the time, so one that already holds costs no frame and one met
  // in the last frame still counts.
  while (!done()) {
    if (NowMs() >= end) return false;
    RunFrames(1);
  }
  return true;
}

bool GameSession::RunUntilStarted(double maxMs) {
  // Only a start sent after this call counts, not one already heard.
  const std::size_t before = Heard(AllEvent::Start).size();
  return RunUntil([&] { return Heard(AllEvent::Start).size() > before; }, maxMs);
}

bool GameSession::Showing(const std::string& type) const {
  UIMain* w = ui ? ui->Get(type) : nullptr;
  // The state alone is not enough: a window can be Showed and yet sit on the Hiden layer or under
  // an inactive object.
  return w && w->FsmState() == UIMain::State::Showed && w->currentLayer != EWindowLayer::Hiden &&
         w->gameObject().activeInHierarchy();
}

Food* GameSession::HangingFood() const {
  Level* level = levels ? levels->curLevel.Get() : nullptr;
  if (!level) return nullptr;
  // A joint without a connected body holds nothing and is passed over, as is a food that has died;
  // the first one left is returned.
  for (const Ref<FoodJoint>& j : level->foodJointList)
    if (j && j->fJoint && j->fJoint->connectedBody())
      if (Food* food = j->fJoint->connectedBody()->GetComponent<Food>(); food && !food->isDied) return food;
  return nullptr;
}

bool GameSession::PlayToWin(double maxMs) {
  // Counts are taken at the start so that results of earlier levels do not end this one.
  const std::size_t wins = Heard(AllEvent::Win).size(), losses = Heard(AllEvent::Lose).size();
  const double end = NowMs() + maxMs;
  while (NowMs() < end) {
    if (Heard(AllEvent::Win).size() > wins) return true;
    if (Heard(AllEvent::Lose).size() > losses) return false;
    // Queued before the frame runs, so that same frame takes the tap; nothing is tapped while the
    // supply cannot throw.
    if (Food* food = HangingFood(); food && foods->canThrowNow()) QueueTap(ScreenPointOf(food->transform().position()));
    RunFrames(1);
  }
  return false;
}

std::vector<std::string> GameSession::Errors() const {
  std::vector<std::string> out;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Error) out.push_back(line.text);
  return out;
}

}  // namespace skewers::testing
