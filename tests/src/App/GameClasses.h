/*
 * Lets a test walk over the content classes as data: a row gives the name to ask for, the folder
 * to find its document in and a function that tells whether the node that came back has the right
 * type. The types themselves are reduced to function pointers, so the walking code needs no
 * knowledge of any single class. A new class needs its header here and a row at the same position
 * as in the game's own registration; the count follows by itself. All includes are needed, because
 * the type checks work on complete classes only.
 */
#pragma once

// What the game's loader table must hold, written out independently of it: each content class in
// registration order, its base kind and the asset folder of its own layout document.
#include <cstddef>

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
#include "engine/Node.h"

namespace gameclasses {

// The base a class is expected to be built on. Nothing here ties a row's kind to the real class,
// so a class that changes its base must have its row changed by hand.
enum class Kind { Layer, Sprite, Node };

// Holds only pointers to string literals and functions, which last for the whole program, so rows
// own nothing and can be copied freely. The name also gives the document's file name: "LobbyScene"
// with the folder "Lobby" stands for LobbyScene.ccbi in Lobby. Check the folder for null before
// building such a path.
struct GameClass {
    const char* name;
    Kind kind;
    // The folder of "<name>.ccbi"; null for the classes that only stand inside other documents.
    const char* documentFolder;
    // Whether a node is of this class.
    bool (*isA)(const engine::Node*);
};

// Turns a type into an ordinary function whose address fits in the table. The pointer form of
// dynamic_cast gives null instead of throwing, so a node of another class and a null node both
// answer false. A class derived from T answers true as well.
template <class T>
bool isA(const engine::Node* node) {
    return dynamic_cast<const T*>(node) != nullptr;
}

// The order of the rows is part of what is expected, so do not sort them. The name and the type in
// isA are written separately and a mismatch still compiles, so copy rows with care. The folder is
// that of the document and can differ from the header's: SpinPopUpContent is included from Lobby
// but its document lies in BingoGame. The table is inline, so several test files can include this
// header and share one copy.
inline const GameClass kGameClasses[] = {
    {"WaitingRoomScene", Kind::Layer, "BingoGame", &isA<WaitingRoomScene>},
    {"LobbyScene", Kind::Layer, "Lobby", &isA<LobbyScene>},
    {"InGameScene", Kind::Layer, "BingoGame", &isA<InGameScene>},
    {"PowerBoostTube", Kind::Sprite, nullptr, &isA<PowerBoostTube>},
    {"PowerBoostWaterLayer", Kind::Layer, nullptr, &isA<PowerBoostWaterLayer>},
    {"CollectionDetailPage", Kind::Sprite, "BingoGame", &isA<CollectionDetailPage>},
    {"SpinPopUpContent", Kind::Sprite, "BingoGame", &isA<SpinPopUpContent>},
    {"BetterBoostInfo", Kind::Sprite, "BingoGame", &isA<BetterBoostInfo>},
    {"BetterBoostInfoLarge", Kind::Sprite, "BingoGame", &isA<BetterBoostInfoLarge>},
    {"SimpleEventDetailContent", Kind::Sprite, "BingoGame", &isA<SimpleEventDetailContent>},
    {"FreeBoostContent", Kind::Sprite, "BingoGame", &isA<FreeBoostContent>},
    {"EventStages", Kind::Sprite, "BingoGame", &isA<EventStages>},
    {"EventRules", Kind::Sprite, "BingoGame", &isA<EventRules>},
    {"EventRulesDetail", Kind::Sprite, "BingoGame", &isA<EventRulesDetail>},
    {"EventRank", Kind::Sprite, "BingoGame", &isA<EventRank>},
    {"EventRankRow", Kind::Node, "BingoGame", &isA<EventRankRow>},
    {"EventRankRewardsContent", Kind::Sprite, "BingoGame", &isA<EventRankRewardsContent>},
    {"EventRankStandContent", Kind::Sprite, "BingoGame", &isA<EventRankStandContent>},
    {"InviteEventPopUpContent", Kind::Sprite, "Social", &isA<InviteEventPopUpContent>},
    {"InviteRewardsContent", Kind::Sprite, "Social", &isA<InviteRewardsContent>},
    {"BlackoutWinPatternContent", Kind::Sprite, "BingoGame", &isA<BlackoutWinPatternContent>},
    {"FbLikePopUpContent", Kind::Sprite, "Social", &isA<FbLikePopUpContent>},
    {"ReinviteFriendTipContent", Kind::Sprite, "Social", &isA<ReinviteFriendTipContent>},
    {"SendGiftPopUpContent", Kind::Sprite, "Social", &isA<SendGiftPopUpContent>},
    {"SendGiftFriendList", Kind::Sprite, "Social", &isA<SendGiftFriendList>},
    {"ReceiveGiftRowContent", Kind::Node, "Social", &isA<ReceiveGiftRowContent>},
    {"ReceiveDiamondRowContent", Kind::Node, "Social", &isA<ReceiveDiamondRowContent>},
    {"ReceiveDiamondRequestRowContent", Kind::Node, "Social", &isA<ReceiveDiamondRequestRowContent>},
    {"ReceiveGiftPopUpContent", Kind::Sprite, "Social", &isA<ReceiveGiftPopUpContent>},
    {"FbIncentivePopUpContent", Kind::Sprite, "Social", &isA<FbIncentivePopUpContent>},
    {"RequestGiftPopUpContent", Kind::Sprite, "Social", &isA<RequestGiftPopUpContent>},
    {"RequestGiftFriendList", Kind::Sprite, "Social", &isA<RequestGiftFriendList>},
    {"DiamondLowPopUpContent", Kind::Sprite, "Social", &isA<DiamondLowPopUpContent>},
    {"TutorialBonusPopUpContent", Kind::Sprite, "Lobby", &isA<TutorialBonusPopUpContent>},
    {"NewUserBonusPopUpContent", Kind::Sprite, "Lobby", &isA<NewUserBonusPopUpContent>},
    {"TesmirPromoPopUpContent", Kind::Sprite, "Lobby", &isA<TesmirPromoPopUpContent>},
    {"SettingsPopUpContent", Kind::Sprite, "Lobby", &isA<SettingsPopUpContent>},
    {"AboutSettingsPopUpContent", Kind::Sprite, "Lobby", &isA<AboutSettingsPopUpContent>},
    {"LinkDevicePopUpContent", Kind::Sprite, "Lobby", &isA<LinkDevicePopUpContent>},
    {"TransferGamePopUpContent", Kind::Sprite, "Lobby", &isA<TransferGamePopUpContent>},
    {"LoadGamePopUpContent", Kind::Sprite, "Lobby", &isA<LoadGamePopUpContent>},
    {"DailyChallengePopUpContent", Kind::Sprite, "BingoGame", &isA<DailyChallengePopUpContent>},
    {"BetMoreInfoPopUpContent", Kind::Sprite, "BingoGame", &isA<BetMoreInfoPopUpContent>},
    {"LobbyVideoBonusPopUpContent", Kind::Sprite, "Lobby", &isA<LobbyVideoBonusPopUpContent>},
    {"PostGameVideoBonusPopUpContent", Kind::Sprite, "BingoGame", &isA<PostGameVideoBonusPopUpContent>},
    {"UpdatePolicyPopUpContent", Kind::Sprite, "Lobby", &isA<UpdatePolicyPopUpContent>},
    {"AnnouncementPopUpContent", Kind::Sprite, "Lobby", &isA<AnnouncementPopUpContent>},
};

// Taken from the array itself, so it stays right when rows are added or removed; at present it
// comes to 47.
constexpr size_t kGameClassCount = sizeof(kGameClasses) / sizeof(kGameClasses[0]);

}  // namespace gameclasses
