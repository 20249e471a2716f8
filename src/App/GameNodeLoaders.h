/*
 * Defines how a class name in a layout document becomes a live node, with one template doing the
 * work for all the content classes. Each loader class is an empty shell: its template arguments
 * choose the class to build and the engine loader it extends, and createNode is the only override.
 * The loaders are made through create(), which the table in GameNodeLoaders.cpp reaches by
 * function pointer, and registerGameNodeLoaders then puts them into the library that GameManager
 * keeps.
 */
#pragma once

#include <cstddef>

#include "App/Create.h"
#include "engine/LayoutReader.h"

// The game's node loaders: one per content class of the layout documents, each registered under
// its class's name and named after it with "Loader" appended (the scene loaders are
// WaitingRoomLoader, LobbyLoader and InGameLoader). A loader is a loader of its class's base kind
// (layer, sprite or plain node) that only makes the node: it constructs the class, runs its
// init() and hands it to the autorelease pool, or destroys it and makes no node when init()
// fails; the base kind's loader applies the document's properties. Loaders keep no state.

// The loader of content class T whose base kind's loader is BaseLoader. Self is the loader class.
template <class Self, class BaseLoader, class T>
class GameNodeLoader : public BaseLoader {
public:
    using Created = T;

    // Autoreleased: whoever registers it holds the only lasting reference.
    static Self* create() { return created(new Self()); }

    // A new T after its init(), autoreleased; null (and the object gone) when init() fails.
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override {
        // Neither the parent nor the reader is used, so init() runs without knowing either and
        // before the document's properties are applied; it cannot depend on them. T needs an
        // accessible default constructor and an init() whose result is true on success. The call
        // that asked for the node has to expect null.
        return created(new T(), [](T* node) { return node->init(); });
    }
};

// Forward declarations suffice because the template's body is compiled only where a loader is
// really constructed. Code that calls a loader's create() has to include the content class's
// header first, or new T() meets an incomplete type. In return, including this header does not
// pull in the headers of all the screens.
class WaitingRoomScene;
class LobbyScene;
class InGameScene;
class PowerBoostTube;
class PowerBoostWaterLayer;
class CollectionDetailPage;
class SpinPopUpContent;
class BetterBoostInfo;
class BetterBoostInfoLarge;
class SimpleEventDetailContent;
class FreeBoostContent;
class EventStages;
class EventRules;
class EventRulesDetail;
class EventRank;
class EventRankRow;
class EventRankRewardsContent;
class EventRankStandContent;
class InviteEventPopUpContent;
class InviteRewardsContent;
class BlackoutWinPatternContent;
class FbLikePopUpContent;
class ReinviteFriendTipContent;
class SendGiftPopUpContent;
class SendGiftFriendList;
class ReceiveGiftRowContent;
class ReceiveDiamondRowContent;
class ReceiveDiamondRequestRowContent;
class ReceiveGiftPopUpContent;
class FbIncentivePopUpContent;
class RequestGiftPopUpContent;
class RequestGiftFriendList;
class DiamondLowPopUpContent;
class TutorialBonusPopUpContent;
class NewUserBonusPopUpContent;
class TesmirPromoPopUpContent;
class SettingsPopUpContent;
class AboutSettingsPopUpContent;
class LinkDevicePopUpContent;
class TransferGamePopUpContent;
class LoadGamePopUpContent;
class DailyChallengePopUpContent;
class BetMoreInfoPopUpContent;
class LobbyVideoBonusPopUpContent;
class PostGameVideoBonusPopUpContent;
class UpdatePolicyPopUpContent;
class AnnouncementPopUpContent;

// Each loader passes itself as the first template argument, so the inherited static create()
// constructs that very class and returns its type: WaitingRoomLoader::create() gives a
// WaitingRoomLoader* without any code in the class body.
class WaitingRoomLoader : public GameNodeLoader<WaitingRoomLoader, engine::LayerLoader, WaitingRoomScene> {};
class LobbyLoader : public GameNodeLoader<LobbyLoader, engine::LayerLoader, LobbyScene> {};
class InGameLoader : public GameNodeLoader<InGameLoader, engine::LayerLoader, InGameScene> {};
// The base kind has to agree with what the content class derives from, because the base loader
// applies its properties to the node createNode returned. Of the 47 loaders 39 are sprite loaders,
// 4 are layer loaders and 4 are plain node loaders.
class PowerBoostTubeLoader : public GameNodeLoader<PowerBoostTubeLoader, engine::SpriteLoader, PowerBoostTube> {};
class PowerBoostWaterLayerLoader
    : public GameNodeLoader<PowerBoostWaterLayerLoader, engine::LayerLoader, PowerBoostWaterLayer> {};
class CollectionDetailPageLoader
    : public GameNodeLoader<CollectionDetailPageLoader, engine::SpriteLoader, CollectionDetailPage> {};
class SpinPopUpContentLoader : public GameNodeLoader<SpinPopUpContentLoader, engine::SpriteLoader, SpinPopUpContent> {};
class BetterBoostInfoLoader : public GameNodeLoader<BetterBoostInfoLoader, engine::SpriteLoader, BetterBoostInfo> {};
class BetterBoostInfoLargeLoader
    : public GameNodeLoader<BetterBoostInfoLargeLoader, engine::SpriteLoader, BetterBoostInfoLarge> {};
class SimpleEventDetailContentLoader
    : public GameNodeLoader<SimpleEventDetailContentLoader, engine::SpriteLoader, SimpleEventDetailContent> {};
class FreeBoostContentLoader : public GameNodeLoader<FreeBoostContentLoader, engine::SpriteLoader, FreeBoostContent> {};
class EventStagesLoader : public GameNodeLoader<EventStagesLoader, engine::SpriteLoader, EventStages> {};
class EventRulesLoader : public GameNodeLoader<EventRulesLoader, engine::SpriteLoader, EventRules> {};
class EventRulesDetailLoader : public GameNodeLoader<EventRulesDetailLoader, engine::SpriteLoader, EventRulesDetail> {};
class EventRankLoader : public GameNodeLoader<EventRankLoader, engine::SpriteLoader, EventRank> {};
// Loaded as a plain node, unlike the other EventRank classes, which are sprites, so the shared
// prefix says nothing about the base kind.
class EventRankRowLoader : public GameNodeLoader<EventRankRowLoader, engine::NodeLoader, EventRankRow> {};
class EventRankRewardsContentLoader
    : public GameNodeLoader<EventRankRewardsContentLoader, engine::SpriteLoader, EventRankRewardsContent> {};
class EventRankStandContentLoader
    : public GameNodeLoader<EventRankStandContentLoader, engine::SpriteLoader, EventRankStandContent> {};
class InviteEventPopUpContentLoader
    : public GameNodeLoader<InviteEventPopUpContentLoader, engine::SpriteLoader, InviteEventPopUpContent> {};
class InviteRewardsContentLoader
    : public GameNodeLoader<InviteRewardsContentLoader, engine::SpriteLoader, InviteRewardsContent> {};
class BlackoutWinPatternContentLoader
    : public GameNodeLoader<BlackoutWinPatternContentLoader, engine::SpriteLoader, BlackoutWinPatternContent> {};
class FbLikePopUpContentLoader
    : public GameNodeLoader<FbLikePopUpContentLoader, engine::SpriteLoader, FbLikePopUpContent> {};
class ReinviteFriendTipContentLoader
    : public GameNodeLoader<ReinviteFriendTipContentLoader, engine::SpriteLoader, ReinviteFriendTipContent> {};
class SendGiftPopUpContentLoader
    : public GameNodeLoader<SendGiftPopUpContentLoader, engine::SpriteLoader, SendGiftPopUpContent> {};
class SendGiftFriendListLoader
    : public GameNodeLoader<SendGiftFriendListLoader, engine::SpriteLoader, SendGiftFriendList> {};
// This loader and the next two are for rows that load as plain nodes, while
// ReceiveGiftPopUpContent after them is a sprite. A base kind copied from a neighbouring
// declaration can therefore be the wrong one.
class ReceiveGiftRowContentLoader
    : public GameNodeLoader<ReceiveGiftRowContentLoader, engine::NodeLoader, ReceiveGiftRowContent> {};
class ReceiveDiamondRowContentLoader
    : public GameNodeLoader<ReceiveDiamondRowContentLoader, engine::NodeLoader, ReceiveDiamondRowContent> {};
class ReceiveDiamondRequestRowContentLoader
    : public GameNodeLoader<ReceiveDiamondRequestRowContentLoader, engine::NodeLoader,
                            ReceiveDiamondRequestRowContent> {};
class ReceiveGiftPopUpContentLoader
    : public GameNodeLoader<ReceiveGiftPopUpContentLoader, engine::SpriteLoader, ReceiveGiftPopUpContent> {};
class FbIncentivePopUpContentLoader
    : public GameNodeLoader<FbIncentivePopUpContentLoader, engine::SpriteLoader, FbIncentivePopUpContent> {};
class RequestGiftPopUpContentLoader
    : public GameNodeLoader<RequestGiftPopUpContentLoader, engine::SpriteLoader, RequestGiftPopUpContent> {};
class RequestGiftFriendListLoader
    : public GameNodeLoader<RequestGiftFriendListLoader, engine::SpriteLoader, RequestGiftFriendList> {};
class DiamondLowPopUpContentLoader
    : public GameNodeLoader<DiamondLowPopUpContentLoader, engine::SpriteLoader, DiamondLowPopUpContent> {};
class TutorialBonusPopUpContentLoader
    : public GameNodeLoader<TutorialBonusPopUpContentLoader, engine::SpriteLoader, TutorialBonusPopUpContent> {};
class NewUserBonusPopUpContentLoader
    : public GameNodeLoader<NewUserBonusPopUpContentLoader, engine::SpriteLoader, NewUserBonusPopUpContent> {};
class TesmirPromoPopUpContentLoader
    : public GameNodeLoader<TesmirPromoPopUpContentLoader, engine::SpriteLoader, TesmirPromoPopUpContent> {};
class SettingsPopUpContentLoader
    : public GameNodeLoader<SettingsPopUpContentLoader, engine::SpriteLoader, SettingsPopUpContent> {};
class AboutSettingsPopUpContentLoader
    : public GameNodeLoader<AboutSettingsPopUpContentLoader, engine::SpriteLoader, AboutSettingsPopUpContent> {};
class LinkDevicePopUpContentLoader
    : public GameNodeLoader<LinkDevicePopUpContentLoader, engine::SpriteLoader, LinkDevicePopUpContent> {};
class TransferGamePopUpContentLoader
    : public GameNodeLoader<TransferGamePopUpContentLoader, engine::SpriteLoader, TransferGamePopUpContent> {};
class LoadGamePopUpContentLoader
    : public GameNodeLoader<LoadGamePopUpContentLoader, engine::SpriteLoader, LoadGamePopUpContent> {};
class DailyChallengePopUpContentLoader
    : public GameNodeLoader<DailyChallengePopUpContentLoader, engine::SpriteLoader, DailyChallengePopUpContent> {};
class BetMoreInfoPopUpContentLoader
    : public GameNodeLoader<BetMoreInfoPopUpContentLoader, engine::SpriteLoader, BetMoreInfoPopUpContent> {};
class LobbyVideoBonusPopUpContentLoader
    : public GameNodeLoader<LobbyVideoBonusPopUpContentLoader, engine::SpriteLoader, LobbyVideoBonusPopUpContent> {};
class PostGameVideoBonusPopUpContentLoader
    : public GameNodeLoader<PostGameVideoBonusPopUpContentLoader, engine::SpriteLoader,
                            PostGameVideoBonusPopUpContent> {};
class UpdatePolicyPopUpContentLoader
    : public GameNodeLoader<UpdatePolicyPopUpContentLoader, engine::SpriteLoader, UpdatePolicyPopUpContent> {};
// A further loader can follow in the same form. It compiles on its own but has no effect until
// GameNodeLoaders.cpp has a table row for it, and the count of 47 stated below has to be kept up
// by hand.
class AnnouncementPopUpContentLoader
    : public GameNodeLoader<AnnouncementPopUpContentLoader, engine::SpriteLoader, AnnouncementPopUpContent> {};

// One row of the loader table: the registered name and the loader's factory.
struct GameNodeLoaderEntry {
    // Held as a bare pointer, not a copy. The table fills it with string literals, which live as
    // long as the program; a name built at run time would have to outlive the entry.
    const char* className;
    // Each call gives a new loader. A plain function pointer carries no state, so the loader type
    // is fixed by the makeLoader instance stored here, such as the one for LobbyLoader in the
    // "LobbyScene" row.
    engine::NodeLoader* (*create)();
};

// The game's 47 loaders in registration order.
const GameNodeLoaderEntry* gameNodeLoaders(size_t& count);

// Registers every loader of the table, in table order, on the library.
void registerGameNodeLoaders(engine::NodeLoaderLibrary* library);
