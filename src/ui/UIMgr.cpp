/*
 * Finds windows by type string and moves them between layer roots, leaving the show and close
 * steps to each window's own tasks. CreateMain tries the registered window, then one that Start
 * collected, then a template load, and attaches and shows what it got. A new window enters uiDict
 * through AddUIMain, called from its own creation step, not from the loading code. The tables hold
 * handles that go empty when a window is destroyed, so each lookup has to allow for a dead entry.
 */
#include "ui/UIMgr.h"

#include <algorithm>
#include <stdexcept>

#include "core/Game.h"
#include "data/LoaderMgr.h"
#include "data/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "ui/UIMain.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UIMgr);

void UIMgr::Reflect(Reflector& r) {
  MonoSingleton::Reflect(r);
  r.Field("resPath", resPath);
  r.Field("layersList", layersList);
}

void UIMgr::Start() {
  allInit.clear();
  for (UIMain* found : gameObject().GetComponentsInChildren<UIMain>(true)) {
    // The handle is taken before activation, because activating runs the creation step, which may
    // destroy the window and leave the raw pointer dangling.
    Ref<UIMain> window = found;
    found->gameObject().SetActive(true);  // a window stored inactive registers itself now
    if (!window) continue;                // its creation step destroyed it at once
    Log::Test(window->uiType);
    if (auto first = allInit.find(window->uiType); first != allInit.end()) {
      // Activating a later window may have destroyed the first one, so its name is read only
      // through a live handle.
      const std::string firstName = first->second ? first->second->gameObject().name() : "(destroyed)";
      Log::Error("UIMgr: an item with the same key has already been added: two windows of type '" +
                 window->uiType + "' under the manager ('" + firstName + "' and '" + window->gameObject().name() +
                 "'); the collection stops at the second. Window type strings must be unique");
      return;
    }
    allInit.emplace(window->uiType, window);
  }
}

UIMain* UIMgr::Registered(const std::string& type) {
  auto it = uiDict.find(type);
  if (it == uiDict.end()) return nullptr;
  if (UIMain* window = it->second.Get()) return window;
  uiDict.erase(it);
  // The dictionary loses just this type's entry, while the list drops every dead window in one
  // pass.
  std::erase_if(uiList, [](const Ref<UIMain>& w) { return !w; });
  return nullptr;
}

UIMain* UIMgr::Get(const std::string& type) const {
  auto it = uiDict.find(type);
  return it == uiDict.end() ? nullptr : it->second.Get();
}

UIMain* UIMgr::AddUIMain(UIMain* window, EWindowLayer layer, const std::string& type) {
  if (!window) return window;
  // Registered rather than a plain find, so a window destroyed without Remove does not block its
  // type for a successor.
  if (Registered(type)) {
    Log::Debug("uimgr:create :exist " + type);
  } else {
    uiDict[type] = window;
    uiList.emplace_back(window);
  }
  SetViewParent(window, layer);
  return window;
}

void UIMgr::SetViewParent(UIMain* window, EWindowLayer layer) {
  if (!window) return;
  // A negative layer wraps to a huge index, for instance -1 to 18446744073709551615 with a 64-bit
  // size_t, so the single bound check below refuses it too.
  const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(layer));
  GameObject* root = index < layersList.size() ? layersList[index].Get() : nullptr;
  if (!root) {
    Log::Error("UIMgr: no root for the layer " + std::string(ToString(layer)) + " in layersList (" +
               std::to_string(layersList.size()) + " set); the window '" + window->uiType + "' stays where it is");
    return;
  }
  Transform& t = window->transform();
  t.SetParent(&root->transform(), false);
  // Needed even when the parent does not change: this is what brings an already open window to the
  // top of its layer.
  t.SetAsLastSibling();
  window->currentLayer = layer;
}

void UIMgr::Remove(const std::string& type) {
  auto it = uiDict.find(type);
  if (it == uiDict.end()) return;
  // The handle is copied because erasing the entry destroys the one in the map.
  const Ref<UIMain> window = it->second;
  uiDict.erase(it);
  std::erase_if(uiList, [&window](const Ref<UIMain>& w) { return w == window || !w; });
  if (UIMain* live = window.Get()) Object::Destroy(&live->gameObject());
}

Task<Ref<UIMain>> UIMgr::InstantiateWindow(std::string type) {
  const std::string key = resPath + "/" + type;
  LoaderMgr* loader = nullptr;
  if (!Game::GetMgr(loader)) throw std::runtime_error("no asset loader to instantiate '" + key + "' with");
  // The default loader, no parent, not in world space, handle tracking on: the window's creation
  // step registers it and attaches it to its default layer.
  const Ref<GameObject> made = co_await loader->Instantiate(key, nullptr, nullptr, false, true);
  if (!made) throw std::runtime_error("the window made from '" + key + "' was destroyed at once");
  auto* window = made->GetComponent<UIMain>();
  if (!window) {
    // Nothing else would clean up an instance without a UIMain, as it never registered, so it is
    // destroyed before the error leaves.
    Object::Destroy(made.Get());
    throw std::runtime_error("the root of the window template '" + key + "' has no UIMain");
  }
  co_return Ref<UIMain>(window);
}

Task<Ref<UIMain>> UIMgr::CreateMain(std::string type) {
  if (type.empty()) co_return nullptr;
  try {
    Ref<UIMain> window = Registered(type);
    if (!window) {
      auto placed = allInit.find(type);
      if (placed != allInit.end() && placed->second) {
        window = placed->second;
        window->gameObject().SetActive(true);
      } else {
        // Requests for a type whose template is loading share that load: a second copy would
        // be refused registration but shown, and nothing could ever close it.
        auto [loading, first] = loading_.try_emplace(type);
        // Of two overlapping calls for "设置", the first inserts the slot and starts the load; the
        // second gets first == false and awaits the same task. Both then show the same window.
        if (first) loading->second = InstantiateWindow(type);
        // The task is copied out because the first caller to resume erases the slot, which would
        // leave the others with a dead iterator.
        const Task<Ref<UIMain>> load = loading->second;
        try {
          window = co_await load;
        } catch (...) {
          // Clearing the slot on failure lets the next request start a new load instead of
          // receiving the old error again.
          loading_.erase(type);
          throw;
        }
        loading_.erase(type);
        if (!window) throw std::runtime_error("the new window was destroyed while it was being made");
      }
      // Its own first-frame step is still to come: it shows the window instead of closing it.
      window->awakeHideen = false;
    }
    // Attaching before Show means a parked window has normally left the Hiden root by the time
    // Show checks for its machine.
    SetViewParent(window.Get(), window->defaultLayer);
    co_await window->Show();
    co_return window;
  } catch (const OperationCanceledException&) {
    // A cancellation keeps its type, so callers can tell it from a failure.
    throw;
  } catch (const std::exception& e) {
    // The original type is lost here: even the std::logic_error from Show reaches the caller as a
    // std::runtime_error.
    throw std::runtime_error(type + " UI 错误: " + e.what());
  }
}

Task<Ref<UIMain>> UIMgr::Show(std::string type) {
  Ref<UIMain> window = Registered(type);
  if (!window) {
    Log::Error("SHow() : 不存在UI " + type);
    co_return nullptr;
  }
  co_await window->Show();
  // The window may have been destroyed while its show ran, so a caller must test the handle before
  // using it.
  co_return window;
}

// The type is taken by value because the coroutine can outlive the caller's string; UIMain::Start
// passes its own uiType and does not wait.
Task<> UIMgr::Close(std::string type, bool remove) {
  Ref<UIMain> window = Registered(type);
  if (!window) co_return;
  co_await window->CloseOrRemove(remove);
}

}  // namespace skewers
