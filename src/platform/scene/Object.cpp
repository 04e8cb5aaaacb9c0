/*
 * Gives each object a slot in the shared table on construction and frees it on destruction, and
 * sends destruction to the current engine's queue or, without an engine, carries it out at once.
 */
#include "platform/scene/Object.h"

#include "platform/scene/Engine.h"

namespace skewers {
namespace detail {
namespace {
std::vector<std::uint32_t>& FreeSlots() {
  static std::vector<std::uint32_t> free;
  return free;
}
}  // namespace
}  // namespace detail

Object::Object() {
  auto& slots = detail::ObjectSlots();
  auto& free = detail::FreeSlots();
  std::uint32_t index;
  // A reused slot keeps the generation its last destruction left: after {3, 1} dies, the next
  // object there is {3, 2}, so old handles stay empty.
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].object = this;
  id_ = {index, slots[index].generation};
}

Object::~Object() {
  auto& slot = detail::ObjectSlots()[id_.index];
  slot.object = nullptr;
  ++slot.generation;  // every handle made for this object now fails its check
  detail::FreeSlots().push_back(id_.index);
}

void Object::Destroy(Object* object) {
  if (!object || object->destroyPending_) return;
  Engine* engine = Engine::Current();
  if (!engine) {
    DestroyImmediate(object);
    return;
  }
  object->destroyPending_ = true;
  engine->QueueDestroy(*object);
}

void Object::DestroyImmediate(Object* object) {
  if (!object) return;
  Engine::DestroyNow(*object);
}

}  // namespace skewers
