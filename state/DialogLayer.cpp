/*
 * Keeps one global pointer to the current dialog layer, not owned; using it unset throws.
 */
#include "state/DialogLayer.h"

#include <stdexcept>

namespace vx {
namespace {
DialogLayer* gDialogs = nullptr;
}

DialogLayer& Dialogs() {
  if (!gDialogs) throw std::logic_error("no dialog layer installed");
  return *gDialogs;
}

void SetDialogs(DialogLayer* layer) { gDialogs = layer; }

}  // namespace vx
