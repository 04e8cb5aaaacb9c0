#include "data/Localizer.h"

#include "core/Game.h"
#include "data/UInt32Field.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Text.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Localizer);

void Localizer::Awake() {
  mgr = Game::GetMgr<LocalizeMgr>();
  if (mgr) mgr->AddChangeCallback(this, [this] { Fetch(); });
  if (autoText)
    if (Text* text = GetComponent<Text>()) {
      Ref<Text> target(text);
      事件.AddListener([target](const std::string& s) {
        if (Text* t = target.Get()) t->SetText(s);
      });
    }
}

void Localizer::Start() { Fetch(); }

void Localizer::OnDestroy() {
  if (mgr) mgr->RemoveChangeCallbacks(this);
  QuilMono::OnDestroy();
}

void Localizer::Fetch() {
  // Before the manager's first choice there are no strings to look in; the choice itself
  // sends the change notice that fetches the text.
  if (!mgr || mgr->currentLang == 0) return;
  事件.Invoke(keyId != 0 ? mgr->GetByKey(keyId) : mgr->GetByKey(keyString));
}

void Localizer::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  ReflectUInt32(r, "keyId", keyId);
  r.Field("keyString", keyString);
  r.Field("autoText", autoText);
}

}  // namespace skewers
