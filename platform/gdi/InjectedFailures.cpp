#include "platform/gdi/InjectedFailures.h"

namespace gdi {

// Weak: a test program's own definition replaces it at link time.
__attribute__((weak)) bool InjectedFailure(Operation) {
    return false;
}

}  // namespace gdi
