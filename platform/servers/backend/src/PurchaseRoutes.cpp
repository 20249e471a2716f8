// The "purchase" controller: store purchases, verified by their receipts' signatures and granted
// once per order id, and purchases with game currency. What a SKU grants and costs is the served
// game configuration's purchase table.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Backend.h"
#include "servers/PlayerJson.h"

namespace servers::backend {

namespace {

// Both the divisor when boosts are spread and the length of the per-kind lists. grant() indexes
// game.boost with it, so that array needs at least this many entries.
constexpr size_t kNumBoostKinds = 8;

// One product of the purchase table: what it grants and what it costs in game currency.
struct Product {
    std::string sku;
    int64_t coin = 0, diamond = 0, ruby = 0, boosts = 0;
    int64_t cost = 0;  // in rubies, or in coins for the in-game boost size
    bool costInCoins = false;
};

// The text of the element <name>...</name> of a data file; nothing when there is none.
std::optional<std::string> elementText(const std::string& xml, const std::string& name) {
    // A plain text search, not an XML parse: the first exact match wins, and a tag with attributes
    // does not match because the closing ">" is part of the needle.
    const std::string open = "<" + name + ">";
    size_t at = xml.find(open);
    if (at == std::string::npos) return std::nullopt;
    at += open.size();
    size_t close = xml.find("</" + name + ">", at);
    if (close == std::string::npos) return std::nullopt;
    return xml.substr(at, close - at);
}

// Gives 0 for a missing element and for text that is not strictly decimal, surrounding spaces
// included. A missing quantity therefore grants nothing, and a missing cost keeps the product out
// of purchaseVirtual.
int64_t elementInt(const std::string& xml, const std::string& name) {
    int64_t value = 0;
    auto text = elementText(xml, name);
    return text && parseSigned(*text, value) ? value : 0;
}

// The product whose SKU element ("<prefix>SKU" or "<prefix>SKU_Android") names sku.
std::optional<Product> findProduct(Backend& backend, const std::string& sku) {
    // An empty sku would make the needle below "></", which matches every empty element.
    if (sku.empty()) return std::nullopt;
    std::optional<std::string> xml = backend.faults.xmlOverride("GameConfigs.xml");
    if (!xml) xml = backend.readFixture("GameConfigs.xml");
    if (!xml) return std::nullopt;
    // Searches by value, then works out the element's name from its closing tag. For sku "gem1" in
    // <Purchase_Ruby_1_SKU>gem1</Purchase_Ruby_1_SKU> the needle is ">gem1</", and nameEnd lands
    // on "Purchase_Ruby_1_SKU".
    const std::string value = ">" + sku + "</";
    for (size_t at = xml->find(value); at != std::string::npos; at = xml->find(value, at + 1)) {
        size_t nameEnd = at + value.size();
        size_t close = xml->find('>', nameEnd);
        if (close == std::string::npos) break;
        const std::string name = xml->substr(nameEnd, close - nameEnd);
        // The opening tag before the value must start with the same name, or the hit is not a
        // simple element and the search goes on.
        if (xml->compare(xml->rfind('<', at) + 1, name.size(), name) != 0) continue;
        std::string prefix;
        // Cuts the suffix to get the prefix shared by the product's other elements:
        // "Purchase_Coin_2_SKU_Android" and "Purchase_Coin_2_SKU" both give "Purchase_Coin_2_".
        // With neither suffix the prefix stays empty and the next test skips the element.
        for (const char* suffix : {"SKU_Android", "SKU"}) {
            const std::string s = suffix;
            if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
                prefix = name.substr(0, name.size() - s.size());
                break;
            }
        }
        if (prefix.rfind("Purchase_", 0) != 0) continue;
        Product product;
        product.sku = sku;
        // The presence of the element decides, even when its value is 0. A bundle returns without
        // a cost, so it can be bought with a receipt but not with game currency.
        if (elementText(*xml, prefix + "Coin_Quantity")) {  // a bundle
            product.coin = elementInt(*xml, prefix + "Coin_Quantity");
            product.diamond = elementInt(*xml, prefix + "Diamond_Quantity");
            product.ruby = elementInt(*xml, prefix + "Ruby_Quantity");
            product.boosts = elementInt(*xml, prefix + "Boost_Quantity");
            return product;
        }
        // A single product has one quantity, and its prefix tells which balance receives it. Under
        // another "Purchase_" prefix the product is still found but grants nothing.
        const int64_t quantity = elementInt(*xml, prefix + "Quantity");
        if (prefix.rfind("Purchase_Ruby_", 0) == 0) product.ruby = quantity;
        if (prefix.rfind("Purchase_Coin_", 0) == 0) product.coin = quantity;
        if (prefix.rfind("Purchase_Diamond_", 0) == 0) product.diamond = quantity;
        if (prefix.rfind("Purchase_Boost_", 0) == 0) product.boosts = quantity;
        product.cost = elementInt(*xml, prefix + "Cost");
        product.costInCoins = prefix == "Purchase_Boost_InGame_";
        return product;
    }
    return std::nullopt;
}

// Grants the product; the boosts are spread over the eight kinds in turn, from kind 0.
std::array<int64_t, kNumBoostKinds> grant(const Product& product, GameData& game) {
    game.coin += product.coin;
    game.diamond += product.diamond;
    game.ruby += product.ruby;
    std::array<int64_t, kNumBoostKinds> boosts{};
    for (size_t kind = 0; kind < kNumBoostKinds; ++kind) {
        // The remainder goes to the lowest kinds, so the shares add up to the full quantity: 10
        // boosts give 2 each to kinds 0 and 1, and 1 each to the other six.
        boosts[kind] = product.boosts / static_cast<int64_t>(kNumBoostKinds) +
                       (static_cast<int64_t>(kind) < product.boosts % static_cast<int64_t>(kNumBoostKinds) ? 1 : 0);
        game.boost[kind] += boosts[kind];
    }
    return boosts;
}

// The amounts describe this purchase, while "gamedata" shows the balances after it, so player must
// be the copy taken after the grant. The cost appears under one of "cost" and "rubycost", with 0
// under the other.
JsonPtr purchaseReply(const Product& product, const std::array<int64_t, kNumBoostKinds>& boosts, const Player& player,
                      int64_t now) {
    JsonPtr data(json_object());
    setString(data.get(), "sku", product.sku);
    setInt(data.get(), "coin", product.coin);
    setInt(data.get(), "diamond", product.diamond);
    setInt(data.get(), "ruby", product.ruby);
    setInt(data.get(), "spin", 0);
    setInt(data.get(), "scissor", 0);
    setInt(data.get(), "cost", product.costInCoins ? product.cost : 0);
    setInt(data.get(), "rubycost", product.costInCoins ? 0 : product.cost);
    JsonPtr boostList(json_array());
    for (int64_t count : boosts) json_array_append_new(boostList.get(), json_integer(count));
    setValue(data.get(), "boost", std::move(boostList));
    JsonPtr response(json_object());
    setValue(response.get(), "purchasedata", std::move(data));
    setValue(response.get(), "gamedata", gameDataJson(player.game, now));
    return response;
}

// A receipt signed with the store's key that names this product and order.
bool receiptHolds(Backend& backend, const std::string& receipt, const std::string& signature, const std::string& sku,
                  const std::string& orderId) {
    // Without a configured key no receipt is accepted. An empty order id could not tell one
    // purchase from another.
    if (!backend.config.receiptKey || receipt.empty() || orderId.empty()) return false;
    std::string bytes;
    if (!decodeBase64(signature, bytes) || bytes.empty()) return false;
    // The signature covers the receipt's exact bytes, so it is checked on the text as received,
    // before any parsing.
    if (!backend.config.receiptKey->verify(receipt.data(), receipt.size(),
                                           std::vector<uint8_t>(bytes.begin(), bytes.end())))
        return false;
    JsonPtr parsed = parseJson(receipt);
    // A valid signature alone does not tie the receipt to this request: without these comparisons
    // a receipt for one product could pay for another.
    return json_is_object(parsed.get()) && jsonString(parsed.get(), "productId") == sku &&
           jsonString(parsed.get(), "orderId") == orderId;
}

void purchaseCashItem(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    const std::string sku = ctx.text("sku");
    const std::string orderId = ctx.text("transactionid");
    // Read once, so that the receipt check and the grant below act on the same mode.
    const BackendFaults::ReceiptMode mode = backend.faults.receiptModeNow();
    if (mode == BackendFaults::ReceiptMode::Invalid ||
        !receiptHolds(backend, ctx.text("receipt"), ctx.text("signature"), sku, orderId)) {
        ctx.refuse(kBadReceipt);
        return;
    }
    std::optional<Product> product = findProduct(backend, sku);
    if (!product) {
        ctx.refuse(kBadRequest);
        return;
    }
    product->cost = 0;  // paid in the store
    std::array<int64_t, kNumBoostKinds> boosts{};
    const std::optional<Player> after = ctx.grant(
        [&](Player& player) {
            // The order id is recorded in the same locked change as the grant, so two requests
            // with one id cannot both be paid out. Replayed mode stops before the insert and
            // leaves the id unused.
            if (mode == BackendFaults::ReceiptMode::Replayed || !player.consumedOrderIds.insert(orderId).second) {
                return false;
            }
            boosts = grant(*product, player.game);
            player.hasPurchased = true;
            return true;
        },
        kBadReceipt);
    // ctx.grant has already written the refusal into the reply.
    if (!after) return;
    ctx.ok(purchaseReply(*product, boosts, *after, backend.wallNow()));
}

void purchaseVirtual(RouteContext& ctx) {
    Backend& backend = ctx.backend();
    std::optional<Product> product = findProduct(backend, ctx.text("sku"));
    // Turns away bundles and products without a price; a negative cost would add to the purse
    // instead of taking from it.
    if (!product || product->cost <= 0) {
        ctx.refuse(kBadRequest);
        return;
    }
    std::array<int64_t, kNumBoostKinds> boosts{};
    const std::optional<Player> after = ctx.grant(
        [&](Player& player) {
            // A reference into the locked player, so the subtraction changes the real balance. The
            // price is checked and taken before the product is added, so what is bought cannot
            // help to pay for itself.
            int64_t& purse = product->costInCoins ? player.game.coin : player.game.ruby;
            if (purse < product->cost) return false;
            purse -= product->cost;
            boosts = grant(*product, player.game);
            return true;
        },
        kNotEnoughCurrency);
    if (!after) return;
    // The realtime server tells a connected player to reload his game data (event 105).
    backend.store->requestGameDataReload(ctx.playerId());
    ctx.ok(purchaseReply(*product, boosts, *after, backend.wallNow()));
}

}  // namespace

// Both routes need a login and a form "userid" that names the same player, which is why the
// handlers use the context's player without checking it themselves.
void addPurchaseRoutes(Router& router) {
    router.add({"POST", "purchase", "purchasecashitem", Login::Required, false, "userid"}, purchaseCashItem);
    router.add({"POST", "purchase", "purchasevirtual", Login::Required, false, "userid"}, purchaseVirtual);
}

}  // namespace servers::backend
