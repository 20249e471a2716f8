/*
 * Collects the game's room, level and configuration tables into round rules, opens an in-process
 * realtime server with them and points the client's settings at it. The order matters: the tables
 * are read first, the singletons this made are shut down next, and the server is built from the
 * collected settings. The client's master address and key are written last, once the server is
 * open. Logins and round payouts share one player store.
 */
#include "HostRealtime.h"

#include <algorithm>
#include <cstdlib>

#include "Data/GameConfigRecords.h"
#include "Data/GameConfigs.h"
#include "Data/LevelsData.h"
#include "Data/RoomsData.h"
#include "ExitGames/Photon.h"
#include "Network/LoadBalancing/RealtimeSettings.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/Singleton.h"

namespace host {

servers::rt::RoundSettings roundSettingsFromRoomTable() {
    servers::rt::RoundSettings settings;
    std::vector<servers::rt::RoundRoom> rooms;
    for (int number = 1; number <= RoomsData::getNumRooms(); ++number) {
        const RoomData* data = RoomsData::getRoomDataByRoomNum(number);
        // The ID becomes an unsigned byte below, where 256 would wrap to 0, so only 1 to 255 is
        // taken. A missing or out-of-range row is skipped and the later ones still count.
        if (!data || data->getID() < 1 || data->getID() > 255) continue;
        servers::rt::RoundRoom room;
        room.level = static_cast<uint8_t>(data->getID());
        room.cardCost = std::max(0, data->getOneCardCost());
        room.autoDaubCost = std::max(0, data->getAutoDaubCost(1));
        // 3000 is the shortest interval: a table value of 2000 is raised to it, while 5000 stays.
        room.ballIntervalMs = std::max(3000, data->getBallInterval());
        room.blackout = data->getBlackout();
        room.specialPattern = data->getSpecialPattern();
        room.minCoins = data->getPayoutMinNumCoin();
        // The upper bound is never below the lower one: a minimum of 50 with a maximum of 20 gives
        // 50 to 50.
        room.maxCoins = std::max(room.minCoins, data->getPayoutMaxNumCoin());
        room.minDiamonds = data->getPayoutMinNumDiamond();
        room.maxDiamonds = std::max(room.minDiamonds, data->getPayoutMaxNumDiamond());
        room.payoutRank = data->getPayoutRank();
        room.xpPerDaub = data->getNumXPPerDaub();
        room.maxItemsPerEgg = std::max(1, data->getMaxItemsPerEgg());
        room.coinsPerBoost = std::max(0, data->getNumCoinsPerBoost());
        room.diamondsPerBoost = std::max(0, data->getNumDiamondsPerBoost());
        rooms.push_back(room);
    }
    // A table whose rows were all skipped also keeps the default rooms.
    if (!rooms.empty()) settings.rooms = rooms;
    // The rounds sell each level as many cards as the level table lets the game offer.
    for (int level = 1; level <= LevelsData::getNumLevels(); ++level)
        if (const LevelData* data = LevelsData::getLevelData(level))
            settings.cardLimits.push_back(std::max(1, data->getCardLimit()));
    // The level table's experience and rewards, and the configuration's reward settings: the
    // server pays the round as the game shows it.
    for (int level = 1; level <= LevelsData::getNumLevels(); ++level) {
        const LevelData* data = LevelsData::getLevelData(level);
        // Stopping at the first gap keeps entry i of the list equal to level i + 1.
        if (!data) break;
        servers::rt::LevelStep step;
        step.maxXP = std::max(0, data->getMaxXP());
        step.coinReward = std::max(0, data->getCoinReward());
        step.diamondReward = std::max(0, data->getDiamondReward());
        if (engine::Dictionary* boosts = data->getBoostReward())
            for (const engine::DictElement& entry : *boosts) {
                // The key is the boost kind as text and the value its count: "2" with 5 adds 5 to
                // boostReward[2]. A value that is not an Integer or a kind outside the array is
                // passed over, and a negative count adds 0.
                const auto* count = dynamic_cast<engine::Integer*>(entry.getObject());
                const int kind = std::atoi(entry.getStrKey().c_str());
                if (count && kind >= 0 && kind < static_cast<int>(step.boostReward.size()))
                    step.boostReward[static_cast<size_t>(kind)] += std::max(0, count->getValue());
            }
        settings.levels.push_back(step);
    }
    GameConfigs* configs = GameConfigs::getInstance();
    settings.costOneScissors = configs->getCostOneScissor();
    settings.legendJackpot = configs->getLegendJackpot();
    // The times are passed on either way, but the type is 0 unless the tag is the downloadable
    // one.
    settings.event =
        servers::rt::TrophyEvent{configs->eventInfo.startTime, configs->eventInfo.endTime,
                                 configs->eventInfo.tag == EventInfo::kDownloadableTag ? configs->eventInfo.type : 0};
    if (const MagicEggData* egg = GameConfigs::getInstance()->getMagicEggData())
        settings.eggRules =
            servers::rt::EggRules{egg->getCoinsPerBoost(), egg->getDiamondsPerBoost(), egg->getXPPerBoost(), 3};
    return settings;
}

std::unique_ptr<servers::rt::RealtimeServer> startRealtimeServer(std::shared_ptr<servers::PlayerStore> store,
                                                                 std::string& error, const RealtimeRunOptions& run) {
    namespace LB = ExitGames::LoadBalancing;
    servers::rt::RealtimeConfig config;
    config.applicationId = LB::RealtimeSettings::getApplicationID().toUtf8();
    // The default room types go, so that the server offers just the levels that have round rules.
    config.rooms.clear();
    servers::rt::RoundSettings rounds = roundSettingsFromRoomTable();
    rounds.seed = run.seed;
    if (run.bingosPerRound > 0) rounds.bingosPerRound = run.bingosPerRound;
    rounds.onRoundPaid = run.onRoundPaid;
    // Reading the room table made the game's data singletons (and with the player the realtime
    // client, on the default address): they go again, so the app starts as on a phone, with
    // nothing of the game made before its first surface.
    engine::AutoreleasePool::current()->drain();
    engine::Lifecycle::shutdown();
    for (const auto& room : rounds.rooms) {
        servers::rt::RoomType type;
        type.level = room.level;
        config.rooms.push_back(type);
    }
    auto server = std::make_unique<servers::rt::RealtimeServer>(config, servers::rt::playerStoreVerifier(store));
    server->setRoomModuleFactory(servers::rt::bingoRoundModules(store, rounds));
    // start() runs only after open() has succeeded, and only for a server with its own thread. The
    // reason is copied out before the return destroys the server.
    if (!server->open() || (run.ownThread && !server->start())) {
        error = server->lastError();
        return nullptr;
    }
    // A failed start returns above, so it leaves the client's master address and pinned key as
    // they were.
    LB::RealtimeSettings::setMasterServerAddress(ExitGames::Common::JString(server->masterAddress().c_str()));
    ExitGames::Photon::PeerSettings::setPinnedServerKey(
        ExitGames::Common::JString(server->identityPublicKeyHex().c_str()));
    return server;
}

}  // namespace host
