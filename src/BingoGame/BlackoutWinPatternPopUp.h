#pragma once

#include "UI/PopUpLayer.h"

// "BLACKOUT EVENT": a blackout round's announcement, its picture and text from
// "BingoGame/BlackoutWinPatternContent.ccbi" (in the button layer, z 2, tag 100). Main thread only.
class BlackoutWinPatternPopUp : public PopUpLayer {
public:
    static constexpr int kContentTag = 100;

    // Null when the pop-up cannot be built or its layout document gives no node.
    static BlackoutWinPatternPopUp* create(PopUpDelegate* delegate);
    ~BlackoutWinPatternPopUp() override;

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate);

protected:
    BlackoutWinPatternPopUp() = default;
};
