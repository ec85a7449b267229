/*
 * Walks a list of permissions one look per frame, and moves on only from an entry that is granted.
 */
#include "screens/permissionmgr.h"

#include "platform/services/services.h"

void permissionmgr::start() { start_routine(AskForPermissions()); }

pb::routine permissionmgr::AskForPermissions() {
    std::vector<permissionentry> entries{{.name = k_storage}};
    size_t at = 0;
    while (at < entries.size()) {
        permissionentry& p = entries[at];
        pb::permissions* service = pb::services().permission.get();
        p.isgranted = service && service->has(p.name);
        // isasked keeps a refused entry from being requested again every frame; without a service
        // nothing counts as granted and the polling goes on.
        if (!p.isgranted && !p.isasked && service) {
            service->request(p.name);
            p.isasked = true;
            ++requests;
        }
        if (p.isgranted) ++at;
        co_await pb::end_of_frame();
    }
    isdone = true;
}
