#pragma once
// The permission requester: from its start, asks once for the permission to
// write to external storage and then checks every frame until it is granted,
// so a grant made later in the system settings is noticed.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/routine.h"

class permissionmgr : public pb::behaviour {
public:
    static constexpr const char* k_storage = "android.permission.WRITE_EXTERNAL_STORAGE";

    struct permissionentry {
        std::string name;
        bool isgranted = false;
        bool isasked = false;
    };

    pb::routine AskForPermissions();

    // The routine has run to its end (every permission granted).
    bool finished() const { return isdone; }
    int requestcount() const { return requests; }

protected:
    void start() override;

private:
    bool isdone = false;
    int requests = 0;
};
