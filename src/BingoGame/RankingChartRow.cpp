/*
 * Builds a table row from a background and a content layer above it. initWithInfo makes both once,
 * choosing the background by whether the winner is the player, and setWinner then empties and
 * refills just the content layer. The icons are laid out from the right edge towards the left, so
 * optional ones that are absent leave no gap. A picture or label that cannot be made is left out
 * without failing the row.
 */
#include "BingoGame/RankingChartRow.h"

#include <cstdio>
#include <string>

#include "App/AssetPaths.h"
#include "App/Create.h"
#include "App/PositionUtils.h"
#include "App/SpriteUtils.h"
#include "BingoGame/BingoGameResult.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "UI/LabelWithStroke.h"
#include "engine/BitmapLabel.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using engine::Point;

namespace {

bool isPlayer(const BingoWinner* winner) { return winner->getWinnerID() == User::getCurrentUser()->getID(); }

void addIcon(engine::Layer* layer, const char* frame, float x, float scale) {
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame)) {
        icon->setPosition(Point(x, 15));
        icon->setScale(scale);
        layer->addChild(icon, 1);
    }
}

// Counts sit at z-order 2, above the icons at 1, so a count stays readable where it overlaps its
// icon.
void addCount(engine::Layer* layer, int count, float x) {
    char text[24];
    std::snprintf(text, sizeof text, "+%d", count);
    if (engine::BitmapLabel* label = engine::BitmapLabel::create(text, assets::kGrobold25WhiteOutlineFont)) {
        label->setPosition(Point(x, 10));
        label->setScale(0.45f);
        layer->addChild(label, 2);
    }
}

}  // namespace

engine::Size RankingChartRow::cellSize() {
    const float s = PositionUtils::getResolutionScale();
    return engine::Size(320 * s, 30 * s);
}

RankingChartRow::~RankingChartRow() { removeAllChildrenWithCleanup(true); }

RankingChartRow* RankingChartRow::create(BingoWinner* winner) {
    return created(new RankingChartRow(), &RankingChartRow::initWithInfo, winner);
}

bool RankingChartRow::initWithInfo(BingoWinner* winner) {
    const float s = PositionUtils::getResolutionScale();
    // The null test comes first because isPlayer reads the winner's ID; a row without a winner
    // gets the ordinary background.
    const bool own = winner && isPlayer(winner);
    engine::Scale9Sprite* background = nullptr;
    SpriteUtils::getScale9SpriteWithInset(own ? "Images/Common/popUpHighlightRow.png" : assets::kPopUpRowPicture, 8 * s,
                                          background, false);
    if (background) {
        background->setPreferredSize(cellSize());
        background->setPosition(Point(160 * s, 15 * s));
        addChild(background);
    }
    contentLayer_ = engine::Layer::create();
    // Without a content layer the row fails, as setWinner uses it untested; a missing background
    // is tolerated.
    if (!contentLayer_) return false;
    addChild(contentLayer_, 1);
    if (winner) setWinner(winner);
    return true;
}

std::string RankingChartRow::displayName(const BingoWinner* winner) {
    if (!winner) return std::string();
    const std::string& name = winner->getWinnerName();
    // Tests for the prefix "gamer": the player's own "gamer123" becomes "You!", while the same
    // name on another winner, or a player's name such as "Ann", is shown unchanged.
    if (isPlayer(winner) && name.compare(0, 5, "gamer") == 0) return "You!";
    return name;
}

const char* RankingChartRow::nameFont(const std::string& name) {
    // The bytes are read as unsigned because plain char may be signed, and then a byte of 128 or
    // more would be negative and pass for ASCII.
    for (unsigned char byte : name)
        if (byte >= 128) return "Arial";
    return assets::kGroboldFont;
}

void RankingChartRow::setWinner(BingoWinner* winner) {
    // Old labels and icons go first, so a second call replaces the content instead of drawing over
    // it.
    contentLayer_->removeAllChildrenWithCleanup(true);
    if (!winner) return;
    engine::Layer* layer = contentLayer_;

    char rank[16];
    std::snprintf(rank, sizeof rank, "%d", winner->getRank());
    if (engine::BitmapLabel* label = engine::BitmapLabel::create(rank, assets::kGrobold21PinkFont)) {
        label->setPosition(Point(14, 15));
        label->setScale(0.7f);
        layer->addChild(label, 2);
    }
    const std::string name = displayName(winner);
    if (LabelWithStroke* label = LabelWithStroke::create(
            engine::Color3B::BLACK, Point(99, 14), 1, engine::Color3B::WHITE, name.c_str(), nameFont(name), 12,
            engine::Size(140, 20), engine::TextAlignment::Left, engine::VerticalTextAlignment::Center))
        layer->addChild(label, 2);

    addIcon(layer, "diamond.png", 296, 0.4f);
    addIcon(layer, "coin.png", 274, 0.4f);
    // x is the place of the leftmost icon so far, starting at the coin. With 2 magic eggs, 1
    // collectible egg, no trophies and 3 rubies, the eggs stand at 250 with "+2", the collectible
    // egg at 226 without a count, and the ruby at 198 with "+3" at 201.
    float x = 274;
    if (winner->getNumEggs() != 0) {
        addIcon(layer, "magicBoost/magicEgg.png", 250, 0.4f);
        if (winner->getNumEggs() > 1) addCount(layer, winner->getNumEggs(), 251);
        x = 250;
    }
    // Without magic eggs x is still 274, so this icon takes their place at 250.
    if (winner->getNumCollectibleEggs() != 0) {
        x -= 24;
        addIcon(layer, "collectibleEggSmall.png", x, 0.6f);
        if (winner->getNumCollectibleEggs() > 1) addCount(layer, winner->getNumCollectibleEggs(), x + 1);
    }
    if (winner->getNumTrophy() != 0 && GameConfigs::getInstance()->eventInfo.Valid()) {
        x -= 28;
        addIcon(layer, "smallTrophy.png", x, 0.5f);
        if (winner->getNumTrophy() > 1) addCount(layer, winner->getNumTrophy(), x + 3);
    }
    // Rubies show their count even when there is one; the other kinds show it from two up.
    if (winner->getNumRuby() != 0) {
        x -= 28;
        addIcon(layer, "ruby.png", x, 0.4f);
        addCount(layer, winner->getNumRuby(), x + 3);
    }
}
