/*
 * Decides whether a trophy event can be shown now, checking its rooms against RoomsData and its
 * time window against the current second.
 */
#include "Data/EventInfo.h"

#include "App/TimeUtils.h"
#include "Data/EventStages.h"
#include "Data/RoomsData.h"

bool EventInfo::Valid() const {
    // An event with no stage list skips this room check and can still pass.
    if (stages) {
        for (engine::Object* object : *stages) {
            auto* stage = dynamic_cast<EventStage*>(object);
            if (!stage) break;
            if (!RoomsData::getRoomData(stage->roomID)) return false;
        }
    }
    const int64_t now = TimeUtils::getCurrTimeInSec();
    if (startTime < 1 || startTime > now || endTime <= now) return false;
    if (!RoomsData::getRoomData(unlockRoomID)) return false;
    if (tag != kDownloadableTag) return false;
    return type >= 1 && type <= 4;
}
