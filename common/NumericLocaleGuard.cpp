/*
 * Switches the calling thread to a copy of its locale with "C" number formatting and puts the
 * former one back on destruction; if a locale call fails, the guard changes nothing.
 */
#include "common/NumericLocaleGuard.h"

#include <locale.h>

namespace vx::sheet {

NumericLocaleGuard::NumericLocaleGuard() {
  const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
  if (!current) return;
  // On success newlocale takes over the copy; on failure the copy remains ours to free.
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", current);
  if (!c) {
    freelocale(current);
    return;
  }
  cLocale_ = c;
  previous_ = uselocale(c);
}

NumericLocaleGuard::~NumericLocaleGuard() {
  if (!cLocale_) return;
  // The former locale goes back first, because a locale still in use must not be freed.
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(cLocale_));
}

}  // namespace vx::sheet
