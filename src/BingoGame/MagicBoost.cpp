#include "BingoGame/MagicBoost.h"

#include "App/AppLog.h"

namespace {

MagicBoost* notBuiltYet() {
    static bool noted = false;
    if (!noted) {
        noted = true;
        AppLog::warning("MagicBoost: boosts cannot be created yet");
    }
    return nullptr;
}

const MagicBoostConfigEntry kConfig[MagicBoost::kNumKinds] = {
    {kMagicBoostDiamond, "Diamond", notBuiltYet},
    {kMagicBoostCoin, "Coin", notBuiltYet},
    {kMagicBoostMagicEgg, "Egg", notBuiltYet},
    {kMagicBoostInstantWin, "InstantWin", notBuiltYet},
    {kMagicBoostElectric, "Electric", notBuiltYet},
    {kMagicBoostBomb, "Bomb", notBuiltYet},
    {kMagicBoostDoublePayout, "DoublePayout", notBuiltYet},
    {kMagicBoostFreeDaub, "FreeDaub", notBuiltYet},
};

}  // namespace

const MagicBoostConfigEntry* MagicBoost::getConfig(int& count) {
    count = kNumKinds;
    return kConfig;
}
