/*
 * Fills a node-loader library with the game's content classes, so that a layout document can name
 * one and get it built. Each table row pairs a class name with a factory; registration walks the
 * rows, calls the factory and hands the new loader to the library under that name. The long
 * include list is needed because making a loader compiles new T() and init() for its class, which
 * takes the full definition and not just the header's forward declaration.
 */
#include "App/GameNodeLoaders.h"

#include "BingoGame/BlackoutWinPatternContent.h"
#include "BingoGame/CollectionDetailPage.h"
#include "BingoGame/FreeBoostContent.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/PostGameVideoBonusPopUpContent.h"
#include "BingoGame/PowerBoostTube.h"
#include "BingoGame/PowerBoostWaterLayer.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Lobby/AboutSettingsPopUpContent.h"
#include "Lobby/AnnouncementPopUpContent.h"
#include "Lobby/DailyChallengePopUpContent.h"
#include "Lobby/EventRank.h"
#include "Lobby/EventRankRewardsContent.h"
#include "Lobby/EventRankRow.h"
#include "Lobby/EventRankStandContent.h"
#include "Lobby/EventRules.h"
#include "Lobby/EventRulesDetail.h"
#include "Lobby/EventStages.h"
#include "Lobby/LinkDevicePopUpContent.h"
#include "Lobby/LoadGamePopUpContent.h"
#include "Lobby/LobbyScene.h"
#include "Lobby/LobbyVideoBonusPopUpContent.h"
#include "Lobby/NewUserBonusPopUpContent.h"
#include "Lobby/SettingsPopUpContent.h"
#include "Lobby/SimpleEventDetailContent.h"
#include "Lobby/SpinPopUpContent.h"
#include "Lobby/TransferGamePopUpContent.h"
#include "Lobby/TutorialBonusPopUpContent.h"
#include "Lobby/UpdatePolicyPopUpContent.h"
#include "Shop/BetMoreInfoPopUpContent.h"
#include "Shop/BetterBoostInfo.h"
#include "Shop/BetterBoostInfoLarge.h"
#include "Shop/TesmirPromoPopUpContent.h"
#include "Social/DiamondLowPopUpContent.h"
#include "Social/FbIncentivePopUpContent.h"
#include "Social/FbLikePopUpContent.h"
#include "Social/InviteEventPopUpContent.h"
#include "Social/InviteRewardsContent.h"
#include "Social/ReceiveDiamondRequestRowContent.h"
#include "Social/ReceiveDiamondRowContent.h"
#include "Social/ReceiveGiftPopUpContent.h"
#include "Social/ReceiveGiftRowContent.h"
#include "Social/ReinviteFriendTipContent.h"
#include "Social/RequestGiftFriendList.h"
#include "Social/RequestGiftPopUpContent.h"
#include "Social/SendGiftFriendList.h"
#include "Social/SendGiftPopUpContent.h"

namespace {

// Wraps a loader's own create() in the one signature the table stores. WaitingRoomLoader::create
// returns a WaitingRoomLoader*, and a pointer to that function does not convert to one returning
// engine::NodeLoader*, although the returned pointer itself does. The conversion therefore happens
// in the return here.
template <class Loader>
engine::NodeLoader* makeLoader() {
    return Loader::create();
}

// The name is the key the library gets, and the compiler does not check it against the type beside
// it. The rows hold only literals and function addresses, so no loader exists until a factory is
// called. A new content class needs a row here, its header included above, and its forward
// declaration and loader in GameNodeLoaders.h.
const GameNodeLoaderEntry kGameNodeLoaders[] = {
    {"WaitingRoomScene", &makeLoader<WaitingRoomLoader>},
    {"LobbyScene", &makeLoader<LobbyLoader>},
    {"InGameScene", &makeLoader<InGameLoader>},
    {"PowerBoostTube", &makeLoader<PowerBoostTubeLoader>},
    {"PowerBoostWaterLayer", &makeLoader<PowerBoostWaterLayerLoader>},
    {"CollectionDetailPage", &makeLoader<CollectionDetailPageLoader>},
    {"SpinPopUpContent", &makeLoader<SpinPopUpContentLoader>},
    {"BetterBoostInfo", &makeLoader<BetterBoostInfoLoader>},
    {"BetterBoostInfoLarge", &makeLoader<BetterBoostInfoLargeLoader>},
    {"SimpleEventDetailContent", &makeLoader<SimpleEventDetailContentLoader>},
    {"FreeBoostContent", &makeLoader<FreeBoostContentLoader>},
    {"EventStages", &makeLoader<EventStagesLoader>},
    {"EventRules", &makeLoader<EventRulesLoader>},
    {"EventRulesDetail", &makeLoader<EventRulesDetailLoader>},
    {"EventRank", &makeLoader<EventRankLoader>},
    {"EventRankRow", &makeLoader<EventRankRowLoader>},
    {"EventRankRewardsContent", &makeLoader<EventRankRewardsContentLoader>},
    {"EventRankStandContent", &makeLoader<EventRankStandContentLoader>},
    {"InviteEventPopUpContent", &makeLoader<InviteEventPopUpContentLoader>},
    {"InviteRewardsContent", &makeLoader<InviteRewardsContentLoader>},
    {"BlackoutWinPatternContent", &makeLoader<BlackoutWinPatternContentLoader>},
    {"FbLikePopUpContent", &makeLoader<FbLikePopUpContentLoader>},
    {"ReinviteFriendTipContent", &makeLoader<ReinviteFriendTipContentLoader>},
    {"SendGiftPopUpContent", &makeLoader<SendGiftPopUpContentLoader>},
    {"SendGiftFriendList", &makeLoader<SendGiftFriendListLoader>},
    {"ReceiveGiftRowContent", &makeLoader<ReceiveGiftRowContentLoader>},
    {"ReceiveDiamondRowContent", &makeLoader<ReceiveDiamondRowContentLoader>},
    {"ReceiveDiamondRequestRowContent", &makeLoader<ReceiveDiamondRequestRowContentLoader>},
    {"ReceiveGiftPopUpContent", &makeLoader<ReceiveGiftPopUpContentLoader>},
    {"FbIncentivePopUpContent", &makeLoader<FbIncentivePopUpContentLoader>},
    {"RequestGiftPopUpContent", &makeLoader<RequestGiftPopUpContentLoader>},
    {"RequestGiftFriendList", &makeLoader<RequestGiftFriendListLoader>},
    {"DiamondLowPopUpContent", &makeLoader<DiamondLowPopUpContentLoader>},
    {"TutorialBonusPopUpContent", &makeLoader<TutorialBonusPopUpContentLoader>},
    {"NewUserBonusPopUpContent", &makeLoader<NewUserBonusPopUpContentLoader>},
    {"TesmirPromoPopUpContent", &makeLoader<TesmirPromoPopUpContentLoader>},
    {"SettingsPopUpContent", &makeLoader<SettingsPopUpContentLoader>},
    {"AboutSettingsPopUpContent", &makeLoader<AboutSettingsPopUpContentLoader>},
    {"LinkDevicePopUpContent", &makeLoader<LinkDevicePopUpContentLoader>},
    {"TransferGamePopUpContent", &makeLoader<TransferGamePopUpContentLoader>},
    {"LoadGamePopUpContent", &makeLoader<LoadGamePopUpContentLoader>},
    {"DailyChallengePopUpContent", &makeLoader<DailyChallengePopUpContentLoader>},
    {"BetMoreInfoPopUpContent", &makeLoader<BetMoreInfoPopUpContentLoader>},
    {"LobbyVideoBonusPopUpContent", &makeLoader<LobbyVideoBonusPopUpContentLoader>},
    {"PostGameVideoBonusPopUpContent", &makeLoader<PostGameVideoBonusPopUpContentLoader>},
    {"UpdatePolicyPopUpContent", &makeLoader<UpdatePolicyPopUpContentLoader>},
    {"AnnouncementPopUpContent", &makeLoader<AnnouncementPopUpContentLoader>},
};

}  // namespace

// Hands out the table itself, not a copy. It has static storage, so the pointer stays valid for
// the whole run and must not be freed. Whatever count held before is overwritten.
const GameNodeLoaderEntry* gameNodeLoaders(size_t& count) {
    // Works only because the array itself is in sight; on a pointer the division would give a
    // wrong count. With 8-byte pointers a row takes 16 bytes, so 752 / 16 gives 47, and an added
    // row is counted without further change.
    count = sizeof(kGameNodeLoaders) / sizeof(kGameNodeLoaders[0]);
    return kGameNodeLoaders;
}

// The library must not be null. GameManager::loadGameLoaderLibs passes the one it keeps, made
// beforehand with the engine's default loaders. Each call makes a fresh set of loaders.
void registerGameNodeLoaders(engine::NodeLoaderLibrary* library) {
    // The factory's loader is autoreleased, so it is registered in the same statement, before the
    // pool can let go of it.
    for (const GameNodeLoaderEntry& entry : kGameNodeLoaders)
        library->registerNodeLoader(entry.className, entry.create());
}
