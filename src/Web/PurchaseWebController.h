#pragma once

#include <cstdint>
#include <string>

#include "Platform/AppStoreInterface.h"
#include "Web/WebControllerBase.h"
#include "engine/RefPtr.h"

// The backend's "purchase" controller: verification of store purchases and purchases with in-game
// currency. The purchase is retained from sending until its reply has been handled. Replies are
// read only when a caller was given; its handler is
//   (bool ok, json_t* response, PurchasedItem* purchase, PurchaseWebController::PurchaseInfo* info or null).
class PurchaseWebController : public WebControllerBase {
public:
    // What a verified purchase grants, from the reply's "purchasedata" (autoreleased).
    class PurchaseInfo : public engine::Object {
    public:
        static constexpr int kNumBoosts = 8;
        static PurchaseInfo* create();

        std::string sku;
        int32_t coin = 0;
        int32_t diamond = 0;
        int32_t ruby = 0;
        int32_t spin = 0;
        int32_t scissor = 0;
        int32_t cost = 0;
        int32_t rubyCost = 0;
        // True when both costs are 0.
        bool noCost = false;
        // One count per boost kind 0 to 7; all 0 unless "boost" has exactly eight elements.
        uint16_t boosts[kNumBoosts] = {};
        int64_t superBonusEndTime = 0;
        int64_t superBonusClaimTime = 0;
        int32_t superBonusDiamond = 0;
        // The reply's "response" object (not owned; valid while the reply is handled).
        json_t* response = nullptr;

    private:
        PurchaseInfo() = default;
    };

    const char* controllerName() const override { return "purchase"; }

    // "purchasecashitem": "sku", "userid", "transactionid", "receipt", "signature" (each when
    // set), "sandbox", "token" (when set), "quantity" (above 1 only), the A/B fields and
    // "promotype" (a promotion SKU, not a first-purchase one, while a promotion is live). Nothing
    // for a null purchase.
    static void PurchaseCashItem(uint64_t accountId, PurchasedItem* purchase, engine::Object* target,
                                 WebHandler handler);
    // "purchasevirtual": "sku", "userid" and the A/B fields; the reply's purchase is a record
    // holding only the SKU.
    static void PurchaseVirtual(uint64_t accountId, const std::string& sku, engine::Object* target, WebHandler handler);

    // While the new boost probability test runs: "testid" = "1" and "groupid" = the player's
    // group in it; otherwise nothing.
    static void addBoostABTestInfo(engine::HttpRequest* request);

    // A reply's purchase record, or null without "purchasedata".
    static PurchaseInfo* parsePurchaseInfo(json_t* response);

protected:
    void processReply(const std::string& tag, const Reply& reply) override;

private:
    PurchaseWebController() = default;
    static PurchaseWebController* create();
    void sendPurchase(engine::HttpRequest* request, PurchasedItem* purchase, engine::Object* target,
                      WebHandler handler);
    void processPurchaseCashItem(const Reply& reply);

    // The purchase of this controller's one request, held from sending until its reply step ends
    // (or until the request goes unanswered: the request holds the controller).
    engine::RefPtr<PurchasedItem> purchase_;
};
