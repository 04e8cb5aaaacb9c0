// UIMgr: the window manager. It owns every window of the game, knows each by its window type
// string (the window's uiType), attaches windows under four layer roots and asks them to show
// or close themselves; the windows' own machines run the steps and delays (UIMain).
//
//   ui->CreateMain("设置");          // find, reuse or instantiate the window, and show it
//   ui->Close("暂停");               // close it: parked under the Hiden root, kept for later
//
// Windows placed in the scene under the manager are collected before its first frame
// (`allInit`); others are instantiated from their templates at `resPath` + "/" + type string
// through the asset loader. A window stays registered once created; only Remove unregisters
// and destroys one.
//
// The four layer roots (`layersList`, indexed by EWindowLayer) are set in the scene; the Hiden
// root must hide its children (it is kept inactive), since the manager never deactivates a
// closed window. The most recently attached window of a layer is its last child, so it draws on
// top of its layer.
//
// Asynchronous operations return tasks; the game starts them and never waits for them, so a
// failure shows as an unobserved task error. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/tasks/Task.h"
#include "ui/EWindowLayer.h"

namespace skewers {

class UIMain;

class UIMgr : public MonoSingleton<UIMgr> {
  SKEWERS_TYPE(UIMgr, MonoSingleton<UIMgr>, "Quil.UIMgr")

 public:
  /// Folder of the window templates below the asset root: a template's key is resPath + "/" +
  /// type string (designer-set, "UI" in the start scene).
  std::string resPath;
  /// The four layer roots, indexed by EWindowLayer value (designer-set).
  std::vector<Ref<GameObject>> layersList;
  /// Registered windows by type string.
  std::map<std::string, Ref<UIMain>> uiDict;
  /// Registered windows in registration order.
  std::vector<Ref<UIMain>> uiList;
  /// Windows placed in the scene under the manager, by type string; collected before the
  /// manager's first frame.
  std::map<std::string, Ref<UIMain>> allInit;

  /// Before the first frame: collects the windows placed under the manager, inactive ones
  /// included, in hierarchy order. Each is activated (a window stored inactive runs its
  /// creation step now and registers itself), its type string is logged at test level, and it
  /// is added to `allInit`. A second window of one type string stops the collection there with
  /// an error naming the type: type strings must be unique.
  void Start() override;
  void Reflect(Reflector& r) override;

  /// Opens the window of `type`: the registered one (moved to the top of its default layer);
  /// else the one placed in the scene; else a new one from its template through the asset
  /// loader (calls made while that template loads wait for the same window). It is attached to
  /// its default layer and shown, and the task yields it once its show has completed. An empty type yields null. Any error on the way (no template, no
  /// UIMain on the template's root, an error in a show step) fails the task with the message
  /// type + " UI 错误: " + the error's text.
  Task<Ref<UIMain>> CreateMain(std::string type);
  /// Shows the registered window of `type` and yields it once its show has completed. An
  /// unregistered type logs "SHow() : 不存在UI " + type at error level and yields null.
  Task<Ref<UIMain>> Show(std::string type);
  /// Closes the registered window of `type` (with `remove`: closes it for good, see
  /// UIMain::CloseOrRemove). An unregistered type does nothing.
  Task<> Close(std::string type, bool remove = false);

  /// Registers `window` under `type` (unless the type is registered already: a debug log
  /// "uimgr:create :exist " + type, and the first window stays registered) and, in both cases,
  /// attaches it under `layer`. Yields `window`; a null window is yielded unchanged. Called by
  /// the window's creation step.
  UIMain* AddUIMain(UIMain* window, EWindowLayer layer, const std::string& type);
  /// Attaches `window` under the root of `layer`, keeping its local placement (it takes the
  /// layout of its new parent), as that root's last child, and sets its currentLayer. A layer
  /// without a root logs an error naming it and changes nothing.
  void SetViewParent(UIMain* window, EWindowLayer layer);
  /// Unregisters the window of `type` and destroys its object (at the end of the frame). An
  /// unregistered type does nothing.
  void Remove(const std::string& type);
  /// The registered window of `type`; null when there is none.
  UIMain* Get(const std::string& type) const;

 private:
  /// The registered window of `type`; a registered window that was destroyed without Remove
  /// is forgotten here, and the type counts as unregistered.
  UIMain* Registered(const std::string& type);
  /// Instantiates the window template of `type` through the asset loader (LoaderMgr, its default
  /// loader) and yields its UIMain; fails with an error naming the key when there is no loader,
  /// no template at the key, or no UIMain on the template's root.
  Task<Ref<UIMain>> InstantiateWindow(std::string type);

  /// Template loads in flight, by type string; CreateMain calls for one type share its load.
  std::map<std::string, Task<Ref<UIMain>>> loading_;
};

}  // namespace skewers
