/*
 * Holds one source function in run-wide storage picked by SourceTag; Read calls it afresh and
 * keeps no copy.
 */
#include "services/PlayerRecordView.h"

#include "platform/scene/RunStatic.h"

namespace skewers {
namespace {
struct SourceTag {};
}  // namespace

void PlayerRecordView::SetSource(Source source) { RunStatic<Source, SourceTag>() = std::move(source); }

PlayerRecordView PlayerRecordView::Read() {
  const Source& source = RunStatic<Source, SourceTag>();
  return source ? source() : PlayerRecordView{};
}

}  // namespace skewers
