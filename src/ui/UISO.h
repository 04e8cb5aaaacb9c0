// UISO: an authoring table that pairs each window type string with the event keys its window
// deals with. It helps designers keep the windows and the event catalogue together; no code of
// the game reads it at run time.
//
// Asset form: a JSON file in the record JSON form (the game's is assets/design/UISO.json, read by
// Resources::Load<UISO>("design/UISO")):
//   { "panelList": [ { "panelName": "暂停", "eventName": ["Evt-游戏暂停", "Evt-游戏继续"] } ] }
// A file that is not one is refused with an error naming the file and the field.
#pragma once

#include <string>
#include <vector>

#include "platform/base/TypeInfo.h"
#include "platform/scene/Reflect.h"

namespace skewers {

/// One window type string and its event keys.
struct UIPEMap {
  SKEWERS_TYPE(UIPEMap, void, "Quil.UIPEMap")

 public:
  std::string panelName;
  std::vector<std::string> eventName;

  void Reflect(Reflector& r) {
    r.Field("panelName", panelName);
    r.Field("eventName", eventName);
  }
};

class UISO {
  SKEWERS_TYPE(UISO, void, "Quil.UISO")

 public:
  std::vector<UIPEMap> panelList;

  void Reflect(Reflector& r) { r.Field("panelList", panelList); }
};

}  // namespace skewers
