// Template files: any text either parses into a template that instantiates (or refuses to,
// with an error) or is refused at once; it never crashes and leaves nothing behind.
#include <cstdint>
#include <string_view>

#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto tpl = skewers::Template::Parse(text, "fuzz.json", {}, &error);
  if (!tpl) return 0;
  skewers::Engine engine;
  if (skewers::GameObject* go = skewers::Instantiate(*tpl)) skewers::Object::DestroyImmediate(go);
  engine.RunFrames(1);
  return 0;
}
