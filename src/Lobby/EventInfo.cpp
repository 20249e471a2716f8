#include "Lobby/EventInfo.h"

#include "engine/Log.h"

bool EventInfo::Valid() const {
    static bool noted = false;
    if (!noted) {
        noted = true;
        engine::log(engine::LogLevel::Warning,
                    "EventInfo: trophy events are not read yet; no event is live");
    }
    return false;
}
