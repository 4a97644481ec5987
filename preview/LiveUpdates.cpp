/*
 * Joins several changes into one update: having returned true, Changed returns false until
 * Updated.
 */
#include "preview/LiveUpdates.h"

namespace vx {

bool LiveUpdates::Changed(bool shown) {
  stale_ = true;
  if (!shown || asked_) return false;
  asked_ = true;
  return true;
}

bool LiveUpdates::Shown() { return stale_; }

void LiveUpdates::Updated() {
  stale_ = false;
  asked_ = false;
}

}  // namespace vx
