#include "platform/log.h"

int main() {
    PB_LOG_INFO("pellbrook starting");
    return 0;
}
