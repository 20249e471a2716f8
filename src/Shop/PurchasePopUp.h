#pragma once

#include <string>

#include "UI/PopUpLayer.h"

// The shop: a pop-up opened on one of its tabs by whoever offers more currency (the lobby's bars,
// the waiting room, the round's extra balls, the prize wheel), shown at priority 100. Its closing
// reaches the delegate's closeButtonPressed.
//
// So far the shop is its box, title and close button on the requested tab; the tabs' purchase
// buttons come with the purchase table. Main thread only.
class PurchasePopUp : public PopUpLayer, public PopUpDelegate {
public:
    // The shop's tabs, also the kinds of the promotion buttons.
    enum PurchaseType : int {
        kPurchaseTypeCombo = 1,
        kPurchaseTypeRuby = 2,
        kPurchaseTypeCoin = 3,
        kPurchaseTypeDiamond = 4,
        kPurchaseTypeBoost = 5,
    };

    // Null when the pop-up cannot be built. A tab outside 1 to 5 opens the combo tab.
    static PurchasePopUp* create(PopUpDelegate* delegate, PurchaseType tab);
    static PurchasePopUp* create(PopUpDelegate* delegate, int tab) {
        return create(delegate, static_cast<PurchaseType>(tab));
    }

    using PopUpLayer::initWithInfo;
    virtual bool initWithInfo(PopUpDelegate* delegate, PurchaseType tab);

    PurchaseType getTab() const { return tab_; }
    // The text handed to the store with every cash purchase made here ("lobby", "waitingroom",
    // "extraball", "spin" ...); empty unless the opener sets it.
    const std::string& getOrigin() const { return origin_; }
    void setOrigin(const std::string& origin) { origin_ = origin; }

protected:
    PurchasePopUp() = default;

private:
    PurchaseType tab_ = kPurchaseTypeCombo;
    std::string origin_;
};
