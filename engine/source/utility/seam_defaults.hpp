#pragma once
// The install rule every seam shares: a member the caller left empty takes the real operation.
#include <utility>

namespace source::utility {

template <class F>
void keep_or_default(F& member, F& fallback) {
    if (!member) member = std::move(fallback);
}

}  // namespace source::utility
