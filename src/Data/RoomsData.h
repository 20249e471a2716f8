#pragma once

#include <string>
#include <vector>

#include "Data/GameData.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class CollectionReward;

// One themed room: what a card costs, what the room pays, when it unlocks, its boosts, balls and
// decoration, how its title is drawn, whether its art and music are downloaded, and its
// collection rewards and bucket counts.
class RoomData : public engine::Object {
public:
    static constexpr int kNumCollectionRewards = 5;
    static constexpr int kNumTiers = 3;

    // A room with the id and everything else zero, false or empty.
    static RoomData* create(int id);
    bool initWithInfo(int id);
    ~RoomData() override;

    virtual int getID() const { return id_; }
    virtual void setID(int value) { id_ = value; }
    virtual float getPayoutRank() const { return payoutRank_; }
    virtual void setPayoutRank(float value) { payoutRank_ = value; }
    virtual int getPayoutMinNumDiamond() const { return payoutMinNumDiamond_; }
    virtual void setPayoutMinNumDiamond(int value) { payoutMinNumDiamond_ = value; }
    virtual int getPayoutMaxNumDiamond() const { return payoutMaxNumDiamond_; }
    virtual void setPayoutMaxNumDiamond(int value) { payoutMaxNumDiamond_ = value; }
    virtual int getPayoutMinNumCoin() const { return payoutMinNumCoin_; }
    virtual void setPayoutMinNumCoin(int value) { payoutMinNumCoin_ = value; }
    virtual int getPayoutMaxNumCoin() const { return payoutMaxNumCoin_; }
    virtual void setPayoutMaxNumCoin(int value) { payoutMaxNumCoin_ = value; }
    virtual int getOneCardCost() const { return oneCardCost_; }
    virtual void setOneCardCost(int value) { oneCardCost_ = value; }
    virtual int getSpecialPattern() const { return specialPattern_; }
    virtual void setSpecialPattern(int value) { specialPattern_ = value; }
    virtual int getLevelToUnlock() const { return levelToUnlock_; }
    virtual void setLevelToUnlock(int value) { levelToUnlock_ = value; }
    virtual bool getMultiRoomDecor() const { return multiRoomDecor_; }
    virtual void setMultiRoomDecor(bool value) { multiRoomDecor_ = value; }
    virtual int getNumCoinsPerBoost() const { return numCoinsPerBoost_; }
    virtual void setNumCoinsPerBoost(int value) { numCoinsPerBoost_ = value; }
    virtual int getNumDiamondsPerBoost() const { return numDiamondsPerBoost_; }
    virtual void setNumDiamondsPerBoost(int value) { numDiamondsPerBoost_ = value; }
    virtual int getNumXPPerDaub() const { return numXPPerDaub_; }
    virtual void setNumXPPerDaub(int value) { numXPPerDaub_ = value; }
    virtual int getMaxItemsPerEgg() const { return maxItemsPerEgg_; }
    virtual void setMaxItemsPerEgg(int value) { maxItemsPerEgg_ = value; }
    // Milliseconds between balls.
    virtual int getBallInterval() const { return ballInterval_; }
    virtual void setBallInterval(int value) { ballInterval_ = value; }
    virtual bool getBlackout() const { return blackout_; }
    virtual void setBlackout(bool value) { blackout_ = value; }
    // The internal name: prefix of the room's sprite frames and name of its art.
    virtual const std::string& getName() const { return name_; }
    virtual void setName(const std::string& value) { name_ = value; }
    // The title shown to players; "\n" separates its lines.
    virtual const std::string& getDisplayName() const { return displayName_; }
    virtual void setDisplayName(const std::string& value) { displayName_ = value; }
    virtual float getDisplayNameSize1() const { return displayNameSize1_; }
    virtual void setDisplayNameSize1(float value) { displayNameSize1_ = value; }
    virtual float getDisplayNameSize2() const { return displayNameSize2_; }
    virtual void setDisplayNameSize2(float value) { displayNameSize2_ = value; }
    virtual const engine::Point& getDisplayNamePos1() const { return displayNamePos1_; }
    virtual void setDisplayNamePos1(const engine::Point& value) { displayNamePos1_ = value; }
    virtual const engine::Point& getDisplayNamePos2() const { return displayNamePos2_; }
    virtual void setDisplayNamePos2(const engine::Point& value) { displayNamePos2_ = value; }
    virtual bool getArtAssetDownloadable() const { return artAssetDownloadable_; }
    virtual void setArtAssetDownloadable(bool value) { artAssetDownloadable_ = value; }
    virtual bool getMusicDownloadable() const { return musicDownloadable_; }
    virtual void setMusicDownloadable(bool value) { musicDownloadable_ = value; }
    // The five collection rewards, one per reward type 0 to 4.
    virtual engine::Array* getCollectionRewards() const { return collectionRewards_; }
    // Retains the new array and releases the old one.
    virtual void setCollectionRewards(engine::Array* rewards);
    // The price of auto-daub on that many cards: the room's auto-daub cost for one card; for
    // any other number, x = cards times the one-card cost when x is 4 or less, else 4 plus half
    // of x - 4, rounded down.
    virtual int getAutoDaubCost(int cards) const;
    virtual void setAutoDaubCost(int value) { autoDaubCost_ = value; }

    // The reward of type 0 to 4; null for other types or a missing entry.
    CollectionReward* getCollectionRewards(int rewardType) const;
    // The size of the room's collectible bucket for tier 0 to 2; 0 for other tiers.
    int getBucketCount(int tier) const;
    void setBucketCount(int tier, int count);

private:
    RoomData() = default;

    int id_ = 0;
    float payoutRank_ = 0;
    int payoutMinNumDiamond_ = 0;
    int payoutMaxNumDiamond_ = 0;
    int payoutMinNumCoin_ = 0;
    int payoutMaxNumCoin_ = 0;
    int oneCardCost_ = 0;
    int specialPattern_ = 0;
    int levelToUnlock_ = 0;
    bool multiRoomDecor_ = false;
    int numCoinsPerBoost_ = 0;
    int numDiamondsPerBoost_ = 0;
    int numXPPerDaub_ = 0;
    int maxItemsPerEgg_ = 0;
    int ballInterval_ = 0;
    bool blackout_ = false;
    std::string name_;
    std::string displayName_;
    float displayNameSize1_ = 0;
    float displayNameSize2_ = 0;
    engine::Point displayNamePos1_;
    engine::Point displayNamePos2_;
    bool artAssetDownloadable_ = false;
    bool musicDownloadable_ = false;
    engine::RefPtr<engine::Array> collectionRewards_;
    int autoDaubCost_ = 0;
    int bucketCounts_[kNumTiers] = {0, 0, 0};
};

// Cuts the text into tokens at spaces and commas and makes each an engine integer (its leading
// decimal number); null for an empty text or one with no token.
engine::Array* parseBoostList(const std::string& text);

// The room table, "RoomData.xml" (built-in version 8.8): the root's "Rooms" element holds one
// subtree per room. Rooms have a fixed id (1 to the number of rooms), which keys their settings,
// assets and collections, and a room number, their 1-based position in the lobby (from each
// room's 0-based "order"). Building the table also fills the rooms' collection configuration and
// has the collection manager rebuild its buckets. Every lookup creates the table on first use;
// lookups outside the table give null, the empty text, or room 1 for position and id lookups.
class RoomsData : public GameData {
public:
    static RoomsData* getInstance();

    const char* getDataFileName() override { return "RoomData.xml"; }
    float getDefaultDataFileVersion() override { return 8.8f; }
    void processData() override;

    static int getNumRooms();
    // Null for an id outside 1 to the number of rooms.
    static RoomData* getRoomData(int id);
    static RoomData* getRoomDataByRoomNum(int roomNum);
    // The id at the lobby position; 1 outside the lobby or for a position no room takes.
    static int getRoomIDByRoomNum(int roomNum);
    // The room's lobby position; 1 for an id outside the table or not in the lobby.
    static int getRoomOrderByID(int id);

    static std::string getRoomName(int id);
    static std::string getRoomNameByRoomNum(int roomNum);
    static std::string getRoomDisplayName(int id);
    static std::string getRoomDisplayNameByRoomNum(int roomNum);
    // The display name with each "\n" turned into a space.
    static std::string getRoomDisplayNameNoNewLine(int id);
    static std::string getRoomDisplayNameNoNewLineByRoomNum(int roomNum);

    // "%s/%s" of the room's name and the frame; "" when either is missing or empty.
    static std::string getSpriteNameByRoomNum(int roomNum, const char* frame);
    static std::string getSpriteNameByRoomName(const std::string& name, const char* frame);
    // A new sprite of that frame; null when there is no name or no such frame.
    static engine::Sprite* getSpriteByRoomNum(int roomNum, const char* frame);
    static engine::Sprite* getSpriteByRoomName(const std::string& name, const char* frame);

    // The room's title: an empty sprite holding one bitmap-font label per line of the display
    // name. Null for an id outside the table or when the art is missing.
    static engine::Node* getRoomDisplayNameSprite(int id);

    // The room's bucket count for tier 0 to 2; 0 for other tiers or ids outside the table.
    static int getCollectibleBucketCount(int id, int tier);

    // The highest lobby position the player may enter: the level must reach the room's unlock
    // level; during a live blackout event (when asked) only blackout rooms count, and (when
    // asked) only rooms whose assets are available. 1 when none qualifies.
    static int highestUnlockRoomNum(bool duringBlackoutEvent, bool assetsAvailable);
    static int highestUnlockRoomID(bool duringBlackoutEvent, bool assetsAvailable);

    // Reads the room's collection rewards, bucket counts, collectibles and background parts.
    void processRoomCollectionData(RoomData* room, const engine::Dictionary* subtree);

    ~RoomsData() override;

private:
    friend class GameData;
    RoomsData() = default;
    void clearTable();

    engine::RefPtr<engine::Array> rooms_;  // element k: the room with id k + 1
    std::vector<int> lobbyOrder_;          // entry k: the id of room number k + 1
    int numRooms_ = 0;
};
