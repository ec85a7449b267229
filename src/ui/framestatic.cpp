#include "ui/framestatic.h"

#include "platform/display.h"

void FrameStatic::awake() {
    pb::set_target_frame_rate(k_targetframerate);
    pb::set_screen_sleep(false);
}
