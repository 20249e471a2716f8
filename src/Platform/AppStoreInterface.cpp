/*
 * Builds the two store records as autoreleased engine objects: each factory makes an empty record
 * through the private constructor, passes it to created() and then fills its fields from the
 * arguments.
 */
#include "Platform/AppStoreInterface.h"

#include "App/Create.h"

AppStoreItem* AppStoreItem::create(const std::string& sku, const std::string& title, const std::string& priceText,
                                   float price, const std::string& currencyCode) {
    auto* item = created(new AppStoreItem());
    // The values are copied, so the caller's strings need not outlive this call; the record has no
    // setters.
    item->sku_ = sku;
    item->title_ = title;
    item->priceText_ = priceText;
    item->price_ = price;
    item->currencyCode_ = currencyCode;
    return item;
}

PurchasedItem* PurchasedItem::create(const std::string& sku, const std::string& orderID, const std::string& extraText,
                                     const std::string& receipt, const std::string& signature, const std::string& token,
                                     bool sandbox, int32_t quantity) {
    auto* item = created(new PurchasedItem());
    item->sku_ = sku;
    item->orderID_ = orderID;
    item->extraText_ = extraText;
    item->receipt_ = receipt;
    item->signature_ = signature;
    item->token_ = token;
    item->sandbox_ = sandbox;
    item->quantity_ = quantity;
    return item;
}
