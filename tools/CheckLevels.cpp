// check_levels: checks that the game's levels and tables hang together, before a player finds
// out that they do not. It loads the start scene as the game does (headless, with the player's
// data in a directory of its own that it removes again) and then checks:
//
//   - the tables: every food type has its template and icon; every level row has one to three
//     orders, each a row of the order table that exists; every order asks for one to four
//     foods (a skewer holds four) of types that exist, and is playable (scoreSupply above 0);
//     the level tables cover every index a start can reach, 0 to startRndLevel - 1 (and
//     startRndLevel itself when it is 10 or less), in both the template and the record table;
//   - every level template the tables name: it loads and builds; its root carries Level; it
//     has at least one skewer with its direction marker and its bottom (a collider tagged
//     "刺底部" below the skewer), at least one start rope with a spawn point;
//   - every asset a template names — in the start scene, the level templates, the food
//     templates and the window templates of UI/ — exists: sprites, sounds, templates, animator
//     controllers; every window a designer-bound call opens ("创建面板") has its template; every
//     sound a designer-bound call or an animation event plays ("播放声音") is a key of the
//     start scene's audio manager;
//   - nothing logs an error while all this is loaded.
//
// Each fault is one line on standard error that names the file and the fault; the exit code is
// 1 when there is a fault, 0 when there is none, 2 for a bad command line.
//
//   check_levels [--assets DIR]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "data/LevelCfg.h"
#include "data/OrderCfg.h"
#include "data/OrderIntCfg.h"
#include "data/ResLevelCfg.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/FoodMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "gameplay/Spike.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Debug.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Template.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "services/AudioMgr.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {

constexpr std::string_view kSkewerBottomTag = "刺底部";
constexpr std::string_view kOpenWindow = "创建面板";
constexpr std::string_view kPlaySound = "播放声音";
/// A skewer holds at most four foods, so an order of more can never be completed.
constexpr std::size_t kMaxFoodsPerOrder = 4;
/// At most three orders are ever shown in a level and shown orders stay, so a level with more
/// can never be won.
constexpr std::size_t kMaxOrdersPerLevel = 3;
/// LevelMgr's draw range starts here; with startRndLevel at or below it, startRndLevel itself
/// is loaded.
constexpr std::int32_t kRandomFrom = 10;

class Checker {
 public:
  explicit Checker(std::filesystem::path root) : root_(std::move(root)) {}

  /// Runs every check; returns the number of faults written.
  int Run() {
    const int sink = Debug::AddSink([this](LogLevel level, const std::string& text) {
      if (level == LogLevel::Error && !quiet_) Fault("", text);
    });
    {
      Engine engine;
      Resources::SetAssetRoot(root_);
      if (!SceneLoader::LoadScene("scenes/Start")) {
        Fault("scenes/Start.json", "the start scene does not load, so nothing else can be checked");
      } else {
        engine.RunFrames(3);
        CheckTables();
        CheckSceneAssets();
        CheckLevels();
        CheckFoods();
        CheckWindows();
      }
    }
    Debug::RemoveSink(sink);
    Resources::SetAssetRoot({});
    return faults_;
  }

  int levelsChecked() const { return levelsChecked_; }

 private:
  void Fault(const std::string& file, const std::string& text) {
    ++faults_;
    std::fprintf(stderr, "check_levels: %s%s\n", file.empty() ? "" : (file + ": ").c_str(), text.c_str());
  }

  // ---------------------------------------------------------------------------------------
  // Tables
  // ---------------------------------------------------------------------------------------

  template <class T>
  std::vector<std::shared_ptr<T>> Table(ConfigMgr& configs, const char* file) {
    try {
      return configs.AllAs<T>();
    } catch (const std::exception& e) {
      Fault(file, std::string("the table cannot be read: ") + e.what());
      return {};
    }
  }

  void CheckTables() {
    ConfigMgr* configs = Game::GetMgr<ConfigMgr>();
    LevelMgr* loader = Game::GetMgr<LevelMgr>();
    if (!configs || !loader) {
      Fault("scenes/Start.json", "the start scene registers no ConfigMgr or no LevelMgr");
      return;
    }
    foods_ = Table<OrderIntCfg>(*configs, "_Configs/OrderIntCfg.json");
    orders_ = Table<OrderCfg>(*configs, "_Configs/OrderCfg.json");
    levels_ = Table<LevelCfg>(*configs, "_Configs/LevelCfg.json");
    resLevels_ = Table<ResLevelCfg>(*configs, "_Configs/ResLevelCfg.json");

    for (std::size_t i = 0; i < foods_.size(); ++i)
      if (foods_[i]->Id() != static_cast<std::int64_t>(i))
        Fault("_Configs/OrderIntCfg.json", "row " + std::to_string(i) + " has the id " +
                                               std::to_string(foods_[i]->Id()) + "; food ids must be 0, 1, 2, ... in table order");

    for (std::size_t i = 0; i < orders_.size(); ++i) {
      const OrderCfg& o = *orders_[i];
      const std::string where = "order row " + std::to_string(i) + " (_id " + std::to_string(o.Id()) + ")";
      if (o.typeArr.empty() || o.typeArr.size() > kMaxFoodsPerOrder)
        Fault("_Configs/OrderCfg.json", where + " asks for " + std::to_string(o.typeArr.size()) +
                                            " foods; an order asks for one to four (a skewer holds four)");
      for (std::int32_t t : o.typeArr)
        if (t < 0 || static_cast<std::size_t>(t) >= foods_.size())
          Fault("_Configs/OrderCfg.json", where + " asks for the food type " + std::to_string(t) +
                                              ", which OrderIntCfg does not have (it has " + std::to_string(foods_.size()) + ")");
      if (o.scoreSupply <= 0) Fault("_Configs/OrderCfg.json", where + " has scoreSupply " + std::to_string(o.scoreSupply) + "; an order is played only above 0");
    }

    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const LevelCfg& l = *levels_[i];
      const std::string where = "level row " + std::to_string(i) + " (_id " + std::to_string(l.Id()) + ")";
      if (l.orderArr.empty() || l.orderArr.size() > kMaxOrdersPerLevel)
        Fault("_Configs/LevelCfg.json", where + " has " + std::to_string(l.orderArr.size()) +
                                            " orders; a level has one to three (shown orders stay, and at most three are shown)");
      for (std::int32_t k : l.orderArr)
        if (k < 0 || static_cast<std::size_t>(k) >= orders_.size())
          Fault("_Configs/LevelCfg.json", where + " names the order row " + std::to_string(k) +
                                              ", which OrderCfg does not have (it has " + std::to_string(orders_.size()) + " rows)");
    }

    startRndLevel_ = loader->startRndLevel;
    const std::size_t needed =
        static_cast<std::size_t>(std::max(0, startRndLevel_ <= kRandomFrom ? startRndLevel_ + 1 : startRndLevel_));
    const std::string reach = "a start can reach the level indices 0 to " + std::to_string(needed - 1) +
                              " (startRndLevel " + std::to_string(startRndLevel_) + " in scenes/Start.json)";
    if (resLevels_.size() < needed)
      Fault("_Configs/ResLevelCfg.json", "has " + std::to_string(resLevels_.size()) + " rows, but " + reach);
    if (levels_.size() < needed)
      Fault("_Configs/LevelCfg.json", "has " + std::to_string(levels_.size()) + " rows, but " + reach);
    if (levels_.size() != resLevels_.size())
      Fault("_Configs/LevelCfg.json", "has " + std::to_string(levels_.size()) + " rows and ResLevelCfg " +
                                          std::to_string(resLevels_.size()) + "; row n of each is level n, so they must be as long");
  }

  // ---------------------------------------------------------------------------------------
  // Assets named by templates
  // ---------------------------------------------------------------------------------------

  /// Walks a component's fields: every asset path, every designer-bound call.
  class FieldWalker final : public Reflector {
   public:
    using OnAsset = std::function<void(const std::string& path, std::string_view kind, std::string_view field)>;
    using OnCall = std::function<void(const std::string& operation, const std::string& text)>;
    FieldWalker(OnAsset onAsset, OnCall onCall) : onAsset_(std::move(onAsset)), onCall_(std::move(onCall)) {}

    void Visit(const FieldInfo& info, FieldValue value) override {
      if (auto* text = std::get_if<std::string*>(&value)) {
        if (info.asset && !(*text)->empty()) onAsset_(**text, info.assetKind, info.name);
      } else if (auto* list = std::get_if<ListField*>(&value)) {
        for (std::size_t i = 0; i < (*list)->size(); ++i) (*list)->VisitElement(i, *this);
      } else if (auto* record = std::get_if<RecordField*>(&value)) {
        // A record with an operation and its text argument is a designer-bound call.
        struct Strings final : Reflector {
          std::string operation, text;
          void Visit(const FieldInfo& i, FieldValue v) override {
            if (auto* s = std::get_if<std::string*>(&v)) {
              if (i.name == "operation") operation = **s;
              if (i.name == "text") text = **s;
            }
          }
        } strings;
        (*record)->Reflect(strings);
        if (!strings.operation.empty()) onCall_(strings.operation, strings.text);
        (*record)->Reflect(*this);
      }
    }

   private:
    OnAsset onAsset_;
    OnCall onCall_;
  };

  /// True when the asset at `path` of kind `kind` loads; `error` says why not.
  bool AssetLoads(const std::string& path, std::string_view kind, std::string& error) {
    quiet_ = true;  // the fault is written once, by the caller, naming the template
    bool ok = true;
    if (kind == "Sprite") ok = static_cast<bool>(Resources::TryLoad<Sprite>(path, error));
    else if (kind == "AudioClip") ok = static_cast<bool>(Resources::TryLoad<AudioClip>(path, error));
    else if (kind == "Template") ok = static_cast<bool>(Resources::TryLoad<Template>(path, error));
    else if (kind == "AnimatorController") {
      auto controller = Resources::TryLoad<AnimatorController>(path, error);
      ok = static_cast<bool>(controller);
      if (controller) CheckAnimationEvents(*controller);
    }
    quiet_ = false;
    return ok;
  }

  void CheckAnimationEvents(const AnimatorController& controller) {
    if (!checkedControllers_.insert(controller.source()).second) return;
    for (const AnimatorState& state : controller.states())
      if (state.clip)
        for (const AnimationEvent& e : state.clip->events())
          if (e.functionName == kPlaySound && !soundKeys_.count(e.argument.text()))
            Fault(controller.source(), "the state " + state.name + " plays the sound '" + e.argument.text() +
                                           "', which is not a key of the start scene's AudioMgr");
  }

  /// Checks every asset and call named by the components of `root` and below; faults name `file`.
  void CheckObjectTree(GameObject& root, const std::string& file) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      for (const auto& component : go->components()) {
        const std::string owner = go->name() + " (" + std::string(component->GetType().simpleName) + ")";
        FieldWalker walker(
            [&](const std::string& path, std::string_view kind, std::string_view field) {
              if (!checkedAssets_.insert(std::string(kind) + ":" + path).second && !missing_.count(path)) return;
              std::string error;
              if (!AssetLoads(path, kind, error)) {
                missing_.insert(path);
                Fault(file, owner + "." + std::string(field) + " names the " +
                                (kind.empty() ? std::string("asset") : std::string(kind)) + " '" + path + "': " + error);
              }
            },
            [&](const std::string& operation, const std::string& text) {
              if (operation == kOpenWindow) {
                std::string error;
                if (!AssetLoads(windowFolder_ + "/" + text, "Template", error))
                  Fault(file, owner + " opens the window '" + text + "', which has no template: " + error);
              } else if (operation == kPlaySound && !soundKeys_.count(text)) {
                Fault(file, owner + " plays the sound '" + text + "', which is not a key of the start scene's AudioMgr");
              }
            });
        component->Reflect(walker);
      }
      for (const auto& child : go->children()) stack.push_back(child.get());
    }
  }

  void CheckSceneAssets() {
    if (AudioMgr* audio = Game::GetMgr<AudioMgr>())
      for (const auto& pair : audio->clipArr) soundKeys_.insert(pair.name);
    if (UIMgr* ui = Game::GetMgr<UIMgr>()) windowFolder_ = ui->resPath;
    for (const auto& go : Engine::Get().ActiveScene().roots()) CheckObjectTree(*go, "scenes/Start.json");
  }

  /// Builds `path` switched off (nothing of it runs) and checks its tree; false when it does
  /// not build.
  bool CheckTemplateFile(const std::string& path) {
    std::string error;
    auto t = Resources::TryLoad<Template>(path, error);
    if (!t) {
      Fault(path + ".json", "does not load: " + error);
      return false;
    }
    GameObject& holder = GameObject::Create("check_levels holder");
    holder.SetActive(false);
    GameObject* built = Instantiate(*t, &holder.transform());
    if (built) CheckObjectTree(*built, path + ".json");
    else Fault(path + ".json", "does not build (the error above says why)");
    Object::DestroyImmediate(&holder);
    return built != nullptr;
  }

  // ---------------------------------------------------------------------------------------
  // Levels, foods, windows
  // ---------------------------------------------------------------------------------------

  static bool HasBottom(const Spike& spike) {
    std::vector<const GameObject*> stack{&spike.gameObject()};
    while (!stack.empty()) {
      const GameObject* go = stack.back();
      stack.pop_back();
      if (go->tag() == kSkewerBottomTag && go->GetComponent<Collider2D>()) return true;
      for (const auto& child : go->children()) stack.push_back(child.get());
    }
    return false;
  }

  void CheckLevels() {
    std::set<std::string> done;
    for (std::size_t i = 0; i < resLevels_.size(); ++i) {
      const std::string path = "levels/" + resLevels_[i]->path;
      if (!done.insert(path).second) continue;
      ++levelsChecked_;
      const std::string file = path + ".json";
      std::string error;
      auto t = Resources::TryLoad<Template>(path, error);
      if (!t) {
        Fault("_Configs/ResLevelCfg.json", "row " + std::to_string(i) + " names the level template " + file +
                                               ", which does not load: " + error);
        continue;
      }
      // Built far above the play field, as a level opened on its own: its lists are made at
      // creation; it is gone again before the next frame.
      GameObject* root = Instantiate(*t, Vector3{0, 1000, 0}, 0);
      if (!root) {
        Fault(file, "does not build (the error above says why)");
        continue;
      }
      CheckObjectTree(*root, file);
      Level* level = root->GetComponent<Level>();
      if (!level) {
        Fault(file, "the root has no Level component");
      } else {
        if (level->spikeList.empty()) Fault(file, "has no skewer (skewers/Skewer, switched on)");
        for (const Ref<Spike>& spike : level->spikeList) {
          if (!spike) continue;
          const std::string name = spike->transform().parent() ? spike->transform().parent()->gameObject().name()
                                                              : spike->gameObject().name();
          if (!spike->direction) Fault(file, "the skewer '" + name + "' has no direction marker (Spike.direction)");
          if (!HasBottom(*spike))
            Fault(file, "the skewer '" + name + "' has no bottom (a collider tagged " + std::string(kSkewerBottomTag) + ")");
        }
        if (level->startList.empty())
          Fault(file, "has no start rope (an anchor with isStartPoint, switched on)");
        for (const Ref<FoodJoint>& start : level->startList)
          if (start && start->foodPosList.empty())
            Fault(file, "the start rope '" + start->gameObject().name() + "' has no spawn point (a child without a line renderer or a body)");
      }
      Object::DestroyImmediate(root);
    }
  }

  void CheckFoods() {
    for (std::size_t i = 0; i < foods_.size(); ++i) {
      const std::string name = std::to_string(i) + "-" + foods_[i]->orderName;
      const std::string path = "foods/" + name;
      if (CheckTemplateFile(path)) {
        // The icon the order list and the customer show.
        std::string error;
        if (!AssetLoads("foods/Img/" + name, "Sprite", error))
          Fault("_Configs/OrderIntCfg.json", "the food type " + std::to_string(i) + " has no icon foods/Img/" + name + ": " + error);
      }
    }
  }

  void CheckWindows() {
    // The window templates, once there are any.
    std::error_code ec;
    if (!std::filesystem::is_directory(root_ / windowFolder_, ec)) return;
    for (const std::string& path : Resources::List<Template>(windowFolder_)) CheckTemplateFile(path);
  }

  std::filesystem::path root_;
  int faults_ = 0;
  int levelsChecked_ = 0;
  bool quiet_ = false;
  std::int32_t startRndLevel_ = 0;
  std::string windowFolder_ = "UI";
  std::vector<std::shared_ptr<OrderIntCfg>> foods_;
  std::vector<std::shared_ptr<OrderCfg>> orders_;
  std::vector<std::shared_ptr<LevelCfg>> levels_;
  std::vector<std::shared_ptr<ResLevelCfg>> resLevels_;
  std::set<std::string> soundKeys_;
  std::set<std::string> checkedAssets_;
  std::set<std::string> missing_;
  std::set<std::string> checkedControllers_;
};

}  // namespace
}  // namespace skewers

int main(int argc, char** argv) {
  std::filesystem::path root = SKEWERS_ASSET_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: check_levels [--assets DIR]\n");
      return 2;
    }
  }
  if (!std::filesystem::is_directory(root)) {
    std::fprintf(stderr, "check_levels: %s: the asset root is not a directory\n", root.string().c_str());
    return 2;
  }
  // No window, no sound device; the player's data goes to a directory of the checker's own.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::error_code ec;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path(ec) / ("check_levels-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data, ec);
  skewers::DataDirectory::Set(data);
  skewers::Debug::SetTerminalLevel(skewers::LogLevel::None);

  skewers::Checker checker(root);
  const int faults = checker.Run();

  skewers::KeyValueStore::ResetDefault();
  skewers::DataDirectory::Set({});
  std::filesystem::remove_all(data, ec);
  if (faults > 0) {
    std::fprintf(stderr, "check_levels: %d fault%s in %s\n", faults, faults == 1 ? "" : "s", root.string().c_str());
    return 1;
  }
  std::printf("check_levels: %d level templates and their tables checked in %s: no fault\n", checker.levelsChecked(),
              root.string().c_str());
  return 0;
}
