#pragma once

// The round scene as the waiting room sets it up, for every suite that plays on it (the round,
// the boosts, the tube and the tutorial round): the card records and the scene's common set-up.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "App/SceneUtils.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/InGameScene.h"
#include "Network/BingoGameProtocol.h"
#include "engine/Values.h"

namespace roundtest {

// Card records as the bingo game room hands them over, with their numbers kept here.
class CardRecords {
public:
    // Column c of row r holds 15c + 1 + (r + shift) mod 15: numbers of the right columns, no
    // repeats on the card.
    static std::vector<uint8_t> numbers(int shift) {
        std::vector<uint8_t> out(25);
        for (int cell = 0; cell < 25; ++cell)
            out[cell] = static_cast<uint8_t>(15 * (cell % 5) + 1 + (cell / 5 + shift) % 15);
        return out;
    }
    void add(int id, std::vector<uint8_t> nums, int32_t special = 0, std::array<uint8_t, 4> gifts = {},
             int announced = -1) {
        store_.push_back(std::move(nums));
        BingoGameNetwork::_GameCard card;
        card.cardID = id;
        card.numNumbers = announced >= 0 ? announced : static_cast<int32_t>(store_.back().size());
        std::copy(gifts.begin(), gifts.end(), card.giftCounts);
        card.specialPatternMask = special;
        cards_.push_back(card);
    }
    void addStandard(int count, int firstID = 1) {
        for (int i = 0; i < count; ++i) add(firstID + i, numbers(i));
    }
    // The records, their number pointers fixed to the storage.
    BingoGameNetwork::_GameCard* data() {
        for (size_t i = 0; i < cards_.size(); ++i) cards_[i].numbers = store_[i].empty() ? nullptr : store_[i].data();
        return cards_.data();
    }
    int count() const { return static_cast<int>(cards_.size()); }

private:
    std::vector<std::vector<uint8_t>> store_;
    std::vector<BingoGameNetwork::_GameCard> cards_;
};

// The round scene's layout loaded and set up: 5 x 5 cards with the free centre in room `roomNum`,
// the round's patterns (the blackout mask in a blackout round), 75 balls. Null when the layout
// does not load.
inline InGameScene* loadRoundScene(int roomNum = 1, bool blackout = false, bool multiBingo = true) {
    InGameScene* round = dynamic_cast<InGameScene*>(SceneUtils::loadNodeFromCCB("BingoGame/InGameScene.ccbi"));
    if (!round) return nullptr;
    round->setCardNumRows(5);
    round->setCardNumCols(5);
    round->setIsMultiBingo(multiBingo);
    round->setRoomNum(roomNum);
    round->setFreeDaubIndex(12);
    round->setIsBlackout(blackout);
    round->setWinningPatterns(BingoCard::createWinningPatterns(blackout));
    round->setTotalBalls(75);
    return round;
}

// The numbers as a ball order (Integer values).
inline engine::Array* ballOrder(const std::vector<int>& numbers) {
    engine::Array* order = engine::Array::create();
    for (int n : numbers) order->addObject(engine::Integer::create(n));
    return order;
}

// 1 to 75, or 75 down to 1.
inline std::vector<int> allBalls(bool descending = false) {
    std::vector<int> out(75);
    for (int i = 0; i < 75; ++i) out[static_cast<size_t>(i)] = descending ? 75 - i : i + 1;
    return out;
}

}  // namespace roundtest
