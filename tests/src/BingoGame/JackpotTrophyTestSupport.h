/*
 * Turns each report a pop-up makes to its delegate into a short text line in one shared list, so
 * tests can compare the order across different kinds of report.
 */
#pragma once

#include <string>
#include <vector>

#include "BingoGame/BingoGameResult.h"
#include "BingoGame/RewardsPopUp.h"
#include "Network/BingoGameProtocol.h"

namespace jackpottrophy {

// The result screen's part: every report in order, with the pop-up's tag for a close.
class Owner : public RewardsPopUpDelegate {
public:
    void closeButtonPressed(PopUpLayer* p) override {
        log.push_back("close " + std::to_string(p->getTag()));
        // A plain pointer that keeps nothing alive: use it only while something else holds the
        // pop-up.
        closed.push_back(p);
    }
    void claimGameReward(BingoGameNetwork::_GameResult result) override {
        claims.push_back(result);
        log.push_back("claim");
    }
    void eventRewardsClaimed(_RewardType type, int amount) override {
        log.push_back("reward " + std::to_string(static_cast<int>(type)) + " " + std::to_string(amount));
    }
    std::vector<std::string> log;
    std::vector<BingoGameNetwork::_GameResult> claims;
    std::vector<PopUpLayer*> closed;
};

}  // namespace jackpottrophy
