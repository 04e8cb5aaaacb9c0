#include "platform/render/SortingLayer.h"

#include <algorithm>

#include "platform/scene/RunStatic.h"

namespace skewers {
namespace {
struct LayersTag {};
/// The last stamp given out (stamps only grow, so none comes back); the list's stamp, and the
/// engine run it was given in (a new run starts a fresh list, and so a new stamp).
std::uint64_t lastStamp = 1;
std::uint64_t stampNow = 1, stampRun = 0;
/// The layer list of this run; each engine starts again from {"Default"}.
std::vector<std::string>& Layers() {
  auto& layers = RunStatic<std::vector<std::string>, LayersTag>();
  if (layers.empty()) layers.emplace_back(SortingLayer::kDefault);
  return layers;
}
}  // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
  if (std::find(names.begin(), names.end(), kDefault) == names.end()) names.insert(names.begin(), std::string(kDefault));
  Layers() = std::move(names);
  stampNow = ++lastStamp;
  stampRun = Engine::RunId();
}

std::uint64_t SortingLayer::stamp() {
  if (stampRun != Engine::RunId()) {
    stampNow = ++lastStamp;
    stampRun = Engine::RunId();
  }
  return stampNow;
}

const std::vector<std::string>& SortingLayer::layers() { return Layers(); }

int SortingLayer::GetLayerValueFromName(std::string_view name) {
  const auto& l = Layers();
  auto it = std::find(l.begin(), l.end(), name);
  if (it == l.end()) it = std::find(l.begin(), l.end(), kDefault);
  return static_cast<int>(it - l.begin());
}

}  // namespace skewers
