/*
 * Answers the layout loader's lookups so that a menu item naming "watchVideo" on this node reaches
 * watchVideo(), while control selectors and member bindings are turned down.
 */
#include "BingoGame/PostGameVideoBonusPopUpContent.h"

#include <cstring>

#include "BingoGame/PostGameVideoBonusPopUp.h"
#include "Platform/android/EventLogging.h"
#include "Shop/AdManager.h"

PostGameVideoBonusPopUpContent::~PostGameVideoBonusPopUpContent() { removeAllChildrenWithCleanup(true); }

void PostGameVideoBonusPopUpContent::watchVideo(engine::Object*) {
    AdManager::getInstance()->showRewardVideo(kPlacement, nullptr);
    EventLogging::logEvent(EventLogging::VideoAd_ButtonClick, kPlacement, 0);
    // Without a prior setContainerPopUp() the container is null: the video is still asked for and
    // the click logged, but no owner hears of the press.
    if (containerPopUp_) containerPopUp_->buttonPressed();
}

engine::MenuHandler PostGameVideoBonusPopUpContent::onResolveMenuItemSelector(engine::Object* target,
                                                                              const char* name) {
    // Target and name must both match; a null name is refused before strcmp reads it.
    if (target == this && name && std::strcmp(name, "watchVideo") == 0)
        return engine::handler(&PostGameVideoBonusPopUpContent::watchVideo);
    return nullptr;
}

engine::ControlHandler PostGameVideoBonusPopUpContent::onResolveControlSelector(engine::Object*, const char*) {
    return nullptr;
}

bool PostGameVideoBonusPopUpContent::onAssignMember(engine::Object*, const char*, engine::Node*) { return false; }

void PostGameVideoBonusPopUpContent::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}
