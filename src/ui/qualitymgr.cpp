/*
 * Deactivates the listed light objects at start unless high quality is on, skipping null entries.
 */
#include "ui/qualitymgr.h"

#include "platform/core/game_object.h"
#include "state/globalsingleton.h"

void qualitymgr::start() {
    if (globalsingleton::Instance().ishighquality) return;
    for (pb::game_object* light : lights)
        if (light) light->set_active(false);
}
