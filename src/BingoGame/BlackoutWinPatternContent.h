#pragma once

#include "UI/PopUpLayer.h"
#include "engine/LayoutReader.h"
#include "engine/Sprite.h"

class BlackoutWinPatternPopUp;

// The picture and text of the blackout round's announcement, laid out by
// "BingoGame/BlackoutWinPatternContent.ccbi". It resolves no selector and binds no member; its
// owner is the pop-up that holds it. Made by its layout loader.
class BlackoutWinPatternContent : public engine::Sprite,
                                  public engine::SelectorResolver,
                                  public engine::MemberAssigner,
                                  public engine::NodeLoadedListener,
                                  public PopUpDelegate {
public:
    BlackoutWinPatternContent() = default;
    ~BlackoutWinPatternContent() override;

    // Not retained.
    void setContainerPopUp(BlackoutWinPatternPopUp* popUp) { containerPopUp_ = popUp; }
    BlackoutWinPatternPopUp* getContainerPopUp() const { return containerPopUp_; }

    bool onAssignMember(engine::Object* target, const char* name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

private:
    BlackoutWinPatternPopUp* containerPopUp_ = nullptr;
};
