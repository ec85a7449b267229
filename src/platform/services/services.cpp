/*
 * Builds the process's one service set on first use.
 */
#include "platform/services/services.h"

namespace pb {

service_set& services() {
    static service_set s;
    return s;
}

}  // namespace pb
