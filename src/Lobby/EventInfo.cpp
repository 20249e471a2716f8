/*
 * Reports no event as live, warning once per run through a static flag.
 */
#include "Lobby/EventInfo.h"

#include "App/AppLog.h"

bool EventInfo::Valid() const {
    static bool noted = false;
    if (!noted) {
        noted = true;
        AppLog::warning("EventInfo: trophy events are not read yet; no event is live");
    }
    return false;
}
