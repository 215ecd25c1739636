/*
 * Hands out strictly increasing times: after 100, a clock reading of 98 yields 101.
 */
#include "features/workspace/presentation/controllers/send/reloj_monotono.h"

#include "core/clock.h"

namespace tolvan {

int64_t RelojMonotono::ahora() {
    const int64_t t = clock_.now();
    ultimo_ = t > ultimo_ ? t : ultimo_ + 1;
    return ultimo_;
}

}  // namespace tolvan
