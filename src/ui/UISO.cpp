/*
 * Registers the reader for UISO tables during static initialization: JSON bytes become a shared
 * table, or null with an error that names the file.
 */
#include "ui/UISO.h"

#include <memory>

#include "platform/scene/Resources.h"
#include "platform/storage/RecordJson.h"

namespace skewers {
namespace {

const bool kRegistered = [] {
  Resources::RegisterKind<UISO>("UISO", {".json"}, [](const AssetFile& file, std::string& error) -> std::shared_ptr<UISO> {
    auto table = std::make_shared<UISO>();
    if (RecordJson::Read(file.bytes, *table, error)) return table;
    error = "UISO " + file.fileName + ": " + error;
    return nullptr;
  });
  return true;
}();

}  // namespace
}  // namespace skewers
