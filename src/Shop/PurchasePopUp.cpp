/*
 * Builds the shop's box on the common pop-up layer and settles which tab it opens on.
 */
#include "Shop/PurchasePopUp.h"

#include "App/Create.h"
#include "UI/Button.h"

PurchasePopUp* PurchasePopUp::create(PopUpDelegate* delegate, PurchaseType tab) {
    return created(new PurchasePopUp(), [&](PurchasePopUp* popUp) { return popUp->initWithInfo(delegate, tab); });
}

bool PurchasePopUp::initWithInfo(PopUpDelegate* delegate, PurchaseType tab) {
    if (!PopUpLayer::initWithInfo(delegate, engine::Rect(50, 46, 460, 287), nullptr, "GET MORE !", 0.9f, nullptr,
                                  engine::Size(0, 0), true, 25, true))
        return false;
    closeButton_->setPosition(engine::Point(219, 146));
    // The int overload of create casts unchecked, so the range is tested here: 4 stays diamond, 0
    // or 7 becomes combo.
    tab_ = (tab >= kPurchaseTypeCombo && tab <= kPurchaseTypeBoost) ? tab : kPurchaseTypeCombo;
    return true;
}
