/*
 * Reports store purchases and in-game currency purchases to the backend and describes to the
 * caller what was granted. Both public calls build a controller and a request, add their fields
 * and end in sendPurchase, which parks the purchase in the controller until the reply. Both
 * actions share one reply step, which takes the purchase out, parses the grants and answers. The
 * granted amounts are only handed on, not credited here; the one change made to the user is the
 * boost promo pack.
 */
#include "Web/PurchaseWebController.h"

#include <utility>

#include "App/Create.h"
#include "Data/ABTest.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Platform/AppStoreInterface.h"
#include "Shop/PurchaseManager.h"
#include "Web/WebReplyValues.h"

namespace {

// An empty value leaves the field out altogether instead of sending it blank.
void addIfSet(engine::HttpRequest* request, const char* name, const std::string& value) {
    if (!value.empty()) WebRequestFields::addPostData(request, name, value);
}

// The live promotion's type for a promotion SKU other than a first-purchase one; "" otherwise.
std::string promotionTypeFor(const std::string& sku) {
    // The SKU only decides whether a type is sent; the type itself comes from the promotion valid
    // at the time of sending. An empty result makes addIfSet drop "promotype".
    PurchaseManager* manager = PurchaseManager::getInstance();
    if (!manager->getIsPromoSKU(sku) || manager->getIsFirstTimePromoSKU(sku)) return "";
    PromoInfo* promotion = GameConfigs::getInstance()->getValidPromotion();
    if (!promotion || !promotion->Valid()) return "";
    return promotion->promoType;
}

}  // namespace

PurchaseWebController::PurchaseInfo* PurchaseWebController::PurchaseInfo::create() {
    return created(new PurchaseInfo());
}

PurchaseWebController* PurchaseWebController::create() { return created(new PurchaseWebController()); }

void PurchaseWebController::addBoostABTestInfo(engine::HttpRequest* request) {
    ABTest* tests = ABTest::getInstance();
    if (!tests->isTestNewBoostProbability()) return;
    addPostData(request, "testid", "1");
    addPostData(request, "groupid", std::to_string(tests->getGroupID(ABTest::NewBoostProbability)));
}

void PurchaseWebController::sendPurchase(engine::HttpRequest* request, PurchasedItem* purchase, engine::Object* target,
                                         WebHandler handler) {
    // Without a caller nobody reads the reply.
    if (target && handler) purchase_ = purchase;
    // The purchase also goes in here as a raw pointer, but the reply step takes it from purchase_,
    // whose reference keeps it alive during the wait.
    prepareHttpRequestInternalData(request, target, handler, purchase);
    send(request);
}

void PurchaseWebController::PurchaseCashItem(uint64_t accountId, PurchasedItem* purchase, engine::Object* target,
                                             WebHandler handler) {
    // The handler is not called in this case, so a caller must not wait for an answer after
    // passing null.
    if (!purchase) return;
    PurchaseWebController* controller = create();
    engine::HttpRequest* request = controller->newActionRequest("purchasecashitem", engine::HttpRequest::Type::Post);
    // The SKU, the account and the sandbox flag are sent whatever their value; the remaining
    // purchase fields only when they hold something.
    addPostData(request, "sku", purchase->getSKU());
    addPostData(request, "userid", std::to_string(accountId));
    addIfSet(request, "transactionid", purchase->getOrderID());
    addIfSet(request, "receipt", purchase->getReceipt());
    addIfSet(request, "signature", purchase->getSignature());
    addPostData(request, "sandbox", purchase->isSandbox() ? "1" : "0");
    addIfSet(request, "token", purchase->getToken());
    if (purchase->getQuantity() > 1) addPostData(request, "quantity", std::to_string(purchase->getQuantity()));
    addBoostABTestInfo(request);
    addIfSet(request, "promotype", promotionTypeFor(purchase->getSKU()));
    controller->sendPurchase(request, purchase, target, handler);
}

void PurchaseWebController::PurchaseVirtual(uint64_t accountId, const std::string& sku, engine::Object* target,
                                            WebHandler handler) {
    PurchaseWebController* controller = create();
    engine::HttpRequest* request = controller->newActionRequest("purchasevirtual", engine::HttpRequest::Type::Post);
    addPostData(request, "sku", sku);
    addPostData(request, "userid", std::to_string(accountId));
    addBoostABTestInfo(request);
    // The record lets this action share the reply step and handler signature of store purchases,
    // and its SKU tells the caller which purchase the reply is about.
    controller->sendPurchase(request, PurchasedItem::create(sku, "", "", "", "", "", false, 0), target, handler);
}

PurchaseWebController::PurchaseInfo* PurchaseWebController::parsePurchaseInfo(json_t* response) {
    json_t* data = json_is_object(response) ? json_object_get(response, "purchasedata") : nullptr;
    if (!data) return nullptr;
    PurchaseInfo* info = PurchaseInfo::create();
    info->response = response;
    json_t* sku = json_object_get(data, "sku");
    if (json_is_string(sku)) info->sku = json_string_value(sku);
    info->coin = webreply::intOf(data, "coin");
    info->diamond = webreply::intOf(data, "diamond");
    info->ruby = webreply::intOf(data, "ruby");
    info->spin = webreply::intOf(data, "spin");
    info->scissor = webreply::intOf(data, "scissor");
    info->cost = webreply::intOf(data, "cost");
    info->rubyCost = webreply::intOf(data, "rubycost");
    // Derived from the two costs, so it must be set after both are read: cost 5 with rubycost 0
    // gives false.
    info->noCost = info->cost == 0 && info->rubyCost == 0;
    json_t* boosts = json_object_get(data, "boost");
    // A position in the array is the boost kind, so an array of another length is ignored whole:
    // seven elements leave all eight counts at 0.
    if (json_is_array(boosts) && json_array_size(boosts) == PurchaseInfo::kNumBoosts) {
        for (size_t i = 0; i < PurchaseInfo::kNumBoosts; ++i) {
            json_t* count = json_array_get(boosts, i);
            json_int_t value = json_is_integer(count) ? json_integer_value(count) : 0;
            // Clamped before narrowing to 16 bits: -3 becomes 0 and 70000 becomes 65535, where a
            // bare cast would wrap 70000 to 4464.
            info->boosts[i] = static_cast<uint16_t>(value < 0 ? 0 : value > UINT16_MAX ? UINT16_MAX : value);
        }
    }
    // The purchase's super daily bonus, beside its amounts or beside "purchasedata".
    json_t* superBonus = json_object_get(data, "superbonus");
    // The outer object is used only when "purchasedata" has no such member. A member of the wrong
    // type there, JSON null included, still blocks the fallback and leaves the three bonus fields
    // at 0.
    if (!superBonus) superBonus = json_object_get(response, "superbonus");
    if (json_is_object(superBonus)) {
        info->superBonusEndTime = webreply::int64Of(superBonus, "endtime");
        info->superBonusClaimTime = webreply::int64Of(superBonus, "claimtime");
        info->superBonusDiamond = webreply::intOf(superBonus, "diamond");
    }
    return info;
}

void PurchaseWebController::processReply(const std::string& tag, const Reply& reply) {
    if (tag == "purchasecashitem" || tag == "purchasevirtual") processPurchaseCashItem(reply);
}

void PurchaseWebController::processPurchaseCashItem(const Reply& reply) {
    // Released when this step ends, whatever the caller does with it meanwhile.
    const engine::RefPtr<PurchasedItem> purchase = std::move(purchase_);
    // Without a caller the rest is skipped, the boost promo pack included.
    if (!reply.hasCaller()) return;
    PurchaseInfo* info = nullptr;
    if (json_is_object(reply.json)) {
        info = parsePurchaseInfo(reply.json);
        json_t* boostPromo = json_object_get(reply.json, "boostpromo");
        json_t* pack = json_is_object(boostPromo) ? json_object_get(boostPromo, "boostpack") : nullptr;
        // Stored whatever the status says, and before the answer, so the handler can already read
        // it from the user.
        if (json_is_string(pack)) User::getCurrentUser()->setBoostPromoPack(json_string_value(pack));
    }
    // The handler runs even when the reply was no JSON object, with a null info. A failed reply
    // may still carry one, so a caller has to check the bool before granting anything.
    reply.answer<bool, json_t*, PurchasedItem*, PurchaseInfo*>(reply.ok(), reply.json, purchase.get(), info);
}
