#pragma once

#include "engine/LayoutReader.h"
#include "engine/Sprite.h"

#include "UI/PopUpLayer.h"

class DiamondLowPopUp;

// The inside of the low-diamond pop-up, laid out by "Social/DiamondLowPopUpContent.ccbi": its
// child tag 1 is a container that breathes for ever; the container's child tag 1, a control
// button titled "Ask Friends" (control selector "showGiftRequest"), opens the ask-for-diamonds
// pop-up over the running scene and closes the container pop-up. Made by its layout loader.
class DiamondLowPopUpContent : public engine::Sprite,
                               public engine::SelectorResolver,
                               public engine::MemberAssigner,
                               public engine::NodeLoadedListener,
                               public PopUpDelegate {
public:
    static constexpr int kContainerTag = 1;
    static constexpr int kAskButtonTag = 1;
    static constexpr const char* kAskTitle = "Ask Friends";

    DiamondLowPopUpContent() = default;

    // Not retained.
    void setContainerPopUp(DiamondLowPopUp* popUp) { containerPopUp_ = popUp; }
    DiamondLowPopUp* getContainerPopUp() const { return containerPopUp_; }

    void showGiftRequest(engine::Object* sender, unsigned event);

    engine::MenuHandler onResolveMenuItemSelector(engine::Object* target, const char* name) override;
    engine::ControlHandler onResolveControlSelector(engine::Object* target, const char* name) override;
    bool onAssignMember(engine::Object* target, const char* name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

private:
    DiamondLowPopUp* containerPopUp_ = nullptr;
};
