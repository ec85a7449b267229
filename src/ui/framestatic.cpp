#include "ui/framestatic.h"

#include "platform/render/display.h"
#include "state/globalsingleton.h"

void FrameStatic::awake() {
    // The player's choice where there is one (the options' frame rate).
    pb::set_target_frame_rate(globalsingleton::Instance().framerate);
    pb::set_screen_sleep(false);
}
