#pragma once

#include "UI/PopUpLayer.h"
#include "engine/LayoutReader.h"
#include "engine/Sprite.h"

class PostGameVideoBonusPopUp;

// The inside of the video bonus offered after a round, laid out by
// "BingoGame/PostGameVideoBonusPopUpContent.ccbi": its one button ("watchVideo") asks the ad
// manager for the "PostBingoGame" video, logs the click and then presses the pop-up's button, so
// the pop-up's owner hears buttonPressed. No member is bound. Made by its layout loader.
class PostGameVideoBonusPopUpContent : public engine::Sprite,
                                       public engine::SelectorResolver,
                                       public engine::MemberAssigner,
                                       public engine::NodeLoadedListener,
                                       public PopUpDelegate {
public:
    static constexpr const char* kPlacement = "PostBingoGame";

    PostGameVideoBonusPopUpContent() = default;
    ~PostGameVideoBonusPopUpContent() override;

    // Not retained.
    void setContainerPopUp(PostGameVideoBonusPopUp* popUp) { containerPopUp_ = popUp; }
    PostGameVideoBonusPopUp* getContainerPopUp() const { return containerPopUp_; }

    void watchVideo(engine::Object* sender);

    engine::MenuHandler onResolveMenuItemSelector(engine::Object* target, const char* name) override;
    engine::ControlHandler onResolveControlSelector(engine::Object* target, const char* name) override;
    bool onAssignMember(engine::Object* target, const char* name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

private:
    PostGameVideoBonusPopUp* containerPopUp_ = nullptr;
};
