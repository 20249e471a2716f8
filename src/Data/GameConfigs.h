#pragma once

#include <cstdint>
#include <string>

#include "Data/EventInfo.h"
#include "Data/EventStages.h"
#include "Data/GameConfigRecords.h"
#include "Data/GameData.h"
#include "Data/GameKinds.h"
#include "Data/PromoConfigs.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Geometry.h"
#include "engine/RefPtr.h"

// The server-tunable configuration of the whole game over "GameConfigs.xml" (built-in version
// 20.3): prices, timers, social switches, events, the shop's purchase table, the prize wheel,
// gifts, magic eggs and the realtime client's keep-alive tuning. Every (re)load of the file runs
// processData, which reads each key into a typed member in one fixed order, so the rest of the
// game reads plain values.
//
// The containers it hands out (magic egg, purchase, unlock and weight dictionaries, wheel,
// jackpot and gift arrays, event and invitation stages, SKU list) are replaced, never edited, by
// the next reading: a feature that keeps one across a configuration update retains it. Main
// thread only.
class GameConfigs : public GameData {
public:
    static constexpr int kNumEventStages = 6;
    static constexpr int kNumInviteStages = 8;
    static constexpr int kNumSpinSlots = 12;
    static constexpr int kNumJackpots = 3;
    // Entries of the purchase dictionary after every reading.
    static constexpr int kNumPurchaseKeys = 299;

    static GameConfigs* getInstance();

    const char* getDataFileName() override { return "GameConfigs.xml"; }
    float getDefaultDataFileVersion() override { return 20.3f; }
    void processData() override;

    // Getters of text return a copy. The setters of the records and containers retain the new
    // object and release the old one.
    virtual int getCostOneScissor() const { return costOneScissor_; }
    virtual void setCostOneScissor(int value) { costOneScissor_ = value; }
    virtual float getBoostDrainDuration() const { return boostDrainDuration_; }
    virtual void setBoostDrainDuration(float value) { boostDrainDuration_ = value; }
    virtual float getBoostDrainIncrement() const { return boostDrainIncrement_; }
    virtual void setBoostDrainIncrement(float value) { boostDrainIncrement_ = value; }
    virtual int getExtraBallWait() const { return extraBallWait_; }
    virtual void setExtraBallWait(int value) { extraBallWait_ = value; }
    virtual int getExtraSpinCost() const { return extraSpinCost_; }
    virtual void setExtraSpinCost(int value) { extraSpinCost_ = value; }
    virtual int getExtraNumSpin() const { return extraNumSpin_; }
    virtual void setExtraNumSpin(int value) { extraNumSpin_ = value; }
    virtual int getFacebookConnectRewards() const { return facebookConnectRewards_; }
    virtual void setFacebookConnectRewards(int value) { facebookConnectRewards_ = value; }
    virtual int getFacebookIncreasedConnectRewards() const { return facebookIncreasedConnectRewards_; }
    virtual void setFacebookIncreasedConnectRewards(int value) { facebookIncreasedConnectRewards_ = value; }
    virtual int getFreeBoostUnlockLevel() const { return freeBoostUnlockLevel_; }
    virtual void setFreeBoostUnlockLevel(int value) { freeBoostUnlockLevel_ = value; }
    virtual int getMegaUpgradeUnlockLevel() const { return megaUpgradeUnlockLevel_; }
    virtual void setMegaUpgradeUnlockLevel(int value) { megaUpgradeUnlockLevel_ = value; }
    virtual int getLegendUpgradeUnlockLevel() const { return legendUpgradeUnlockLevel_; }
    virtual void setLegendUpgradeUnlockLevel(int value) { legendUpgradeUnlockLevel_ = value; }
    virtual int getLegendJackpot() const { return legendJackpot_; }
    virtual void setLegendJackpot(int value) { legendJackpot_ = value; }
    virtual MagicEggData* getMagicEggData() const { return magicEggData_; }
    virtual void setMagicEggData(MagicEggData* value);
    // From the purchase key to its engine integer or string (all 299 keys after a reading).
    virtual engine::Dictionary* getPurchaseData() const { return purchaseData_; }
    virtual void setPurchaseData(engine::Dictionary* value);
    // From "Unlock_MagicBoost_<kind>" to the engine integer of the unlocking level.
    virtual engine::Dictionary* getBoostUnlockData() const { return boostUnlockData_; }
    virtual void setBoostUnlockData(engine::Dictionary* value);
    // From "MagicBoost_Prop_<kind>" to the engine integer of the kind's draw weight.
    virtual engine::Dictionary* getBoostPropData() const { return boostPropData_; }
    virtual void setBoostPropData(engine::Dictionary* value);
    // Twelve SpinConfig, slot 1 first.
    virtual engine::Array* getSpinData() const { return spinData_; }
    virtual void setSpinData(engine::Array* value);
    // Three JackpotConfig.
    virtual engine::Array* getJackpotData() const { return jackpotData_; }
    virtual void setJackpotData(engine::Array* value);
    // GiftConfig entries in file order; the diamond gifts are null until a reading that has
    // mystery gifts.
    virtual engine::Array* getMysteryGiftData() const { return mysteryGiftData_; }
    virtual void setMysteryGiftData(engine::Array* value);
    virtual engine::Array* getDiamondGiftData() const { return diamondGiftData_; }
    virtual void setDiamondGiftData(engine::Array* value);
    virtual _FbReinviteOrder getFbReinviteOrder() const { return fbReinviteOrder_; }
    virtual void setFbReinviteOrder(_FbReinviteOrder value) { fbReinviteOrder_ = value; }
    virtual bool getFbInviteEnable() const { return fbInviteEnable_; }
    virtual void setFbInviteEnable(bool value) { fbInviteEnable_ = value; }
    virtual bool getSendGiftEnable() const { return sendGiftEnable_; }
    virtual void setSendGiftEnable(bool value) { sendGiftEnable_ = value; }
    virtual bool getGiftPromptEnable() const { return giftPromptEnable_; }
    virtual void setGiftPromptEnable(bool value) { giftPromptEnable_ = value; }
    virtual bool getDiamondLowEnable() const { return diamondLowEnable_; }
    virtual void setDiamondLowEnable(bool value) { diamondLowEnable_ = value; }
    virtual int getResendGiftHour() const { return resendGiftHour_; }
    virtual void setResendGiftHour(int value) { resendGiftHour_ = value; }
    virtual int getResendGiftRequestHour() const { return resendGiftRequestHour_; }
    virtual void setResendGiftRequestHour(int value) { resendGiftRequestHour_ = value; }
    // No key: stays false.
    virtual bool getNewUserBonusEnable() const { return newUserBonusEnable_; }
    virtual void setNewUserBonusEnable(bool value) { newUserBonusEnable_ = value; }
    virtual std::string getTermsPath() const { return termsPath_; }
    virtual void setTermsPath(const std::string& value) { termsPath_ = value; }
    virtual bool getShowPolicy() const { return showPolicy_; }
    virtual void setShowPolicy(bool value) { showPolicy_ = value; }
    virtual std::string getPrivacyPath() const { return privacyPath_; }
    virtual void setPrivacyPath(const std::string& value) { privacyPath_ = value; }
    virtual int getPrivacyTermsVersion() const { return privacyTermsVersion_; }
    virtual void setPrivacyTermsVersion(int value) { privacyTermsVersion_ = value; }
    virtual bool getAndroidMigrateDetectApp() const { return androidMigrateDetectApp_; }
    virtual void setAndroidMigrateDetectApp(bool value) { androidMigrateDetectApp_ = value; }
    virtual bool getAndroidMigrateSwitchApp() const { return androidMigrateSwitchApp_; }
    virtual void setAndroidMigrateSwitchApp(bool value) { androidMigrateSwitchApp_ = value; }
    virtual std::string getAndroidMigrateUrl() const { return androidMigrateUrl_; }
    virtual void setAndroidMigrateUrl(const std::string& value) { androidMigrateUrl_ = value; }
    virtual int getAndroidMigrateLevel() const { return androidMigrateLevel_; }
    virtual void setAndroidMigrateLevel(int value) { androidMigrateLevel_ = value; }
    virtual std::string getAndroidMigrateAppID() const { return androidMigrateAppID_; }
    virtual void setAndroidMigrateAppID(const std::string& value) { androidMigrateAppID_ = value; }
    virtual std::string getAndroidMigrateAnnouncement() const { return androidMigrateAnnouncement_; }
    virtual void setAndroidMigrateAnnouncement(const std::string& value) { androidMigrateAnnouncement_ = value; }
    virtual std::string getAndroidMigrateAnnouncement2() const { return androidMigrateAnnouncement2_; }
    virtual void setAndroidMigrateAnnouncement2(const std::string& value) { androidMigrateAnnouncement2_ = value; }
    virtual std::string getAndroidMigrateButton() const { return androidMigrateButton_; }
    virtual void setAndroidMigrateButton(const std::string& value) { androidMigrateButton_ = value; }
    virtual std::string getAndroidMigrateButton2() const { return androidMigrateButton2_; }
    virtual void setAndroidMigrateButton2(const std::string& value) { androidMigrateButton2_ = value; }
    virtual bool getAndroidMigrateCloseButton() const { return androidMigrateCloseButton_; }
    virtual void setAndroidMigrateCloseButton(bool value) { androidMigrateCloseButton_ = value; }
    virtual bool getAndroidMigrateCloseButton2() const { return androidMigrateCloseButton2_; }
    virtual void setAndroidMigrateCloseButton2(bool value) { androidMigrateCloseButton2_ = value; }
    virtual bool getAndroidMigrateRuby() const { return androidMigrateRuby_; }
    virtual void setAndroidMigrateRuby(bool value) { androidMigrateRuby_ = value; }
    virtual engine::Point getAndroidMigrateRubyPos() const { return androidMigrateRubyPos_; }
    virtual void setAndroidMigrateRubyPos(const engine::Point& value) { androidMigrateRubyPos_ = value; }

    // The base address of the server's images, ending in "/": scheme, host ("WebImageCachePath",
    // else the web backend's host), then "assets/images/" and the art tier's folder ("small/" for
    // the base tier). The scheme is the kWebImageScheme setting. The text belongs to the
    // autorelease pool (valid until the end of the frame).
    const char* getWebImagePath();
    // Daily challenges are on and the player has reached their level.
    bool getDailychallengeEnable();
    // The invitation text and link, built first when it is still empty (without the player-id
    // test of processData); empty when "InviteMsg" is missing or incomplete.
    std::string getInviteMessage();

    void loadPolicyConfig();
    void loadSkuList();

    // The promotions (steps 8 and 9 of processData). loadPromoConfig reads the regular and the
    // new-player sale; it runs again whenever "BingoNotification_UserLogin" is posted, as the
    // new-player window starts at the logged-in player's creation time.
    void loadCrossPromoConfig();
    void loadPromoConfig();
    void loadFirstPromoConfig();
    // "Boost_Promo": stops where the file is at fault, keeping the promotions stored before.
    void loadBoostPromoConfig();
    void loadDailyBonusPromoConfig();
    // Fills one pack from its dictionary; true when both quantities are at least 1 and the
    // discount SKU is not empty; false for a null pack or dictionary.
    bool loadBoostPromoPack(BoostPromoPack* pack, engine::Dictionary* dictionary);
    // The live sale: the regular one when its test holds, else the new-player one when its test
    // holds, else null. The tests ask the first-purchase offers first (see PromoInfo::Valid).
    PromoInfo* getValidPromotion();
    void loadSpinConfig();
    void loadJackpotConfig();
    void loadGiftConfig();

    // The purchase table: reads the key's integer (0) or text ("") into the purchase dictionary
    // under the same key, replacing an earlier entry.
    void addPurchaseInfo(const char* key);
    void addPurchaseInfoString(const char* key);
    // The unlocking level and draw weight of a boost kind; 0 for a kind without keys (such as the
    // scissors, 9) or a missing entry.
    int getBoostUnlockLevel(_MagicBoostID id);
    int getBoostProp(_MagicBoostID id);

    // The trophy event's stages: always six, stage n at position n (1-based); null outside.
    static int getNumEventStages() { return kNumEventStages; }
    EventStage* getEventStage(int n);
    static int getNumFriendInvitedStages() { return kNumInviteStages; }
    static int getNumFriendJoinedStages() { return kNumInviteStages; }
    Stage* getFriendInvitedStage(int n);
    Stage* getFriendJoinedStage(int n);

    // Records read directly by the features.
    PromoInfo promoInfo;
    PromoInfo newUserPromoInfo;
    SimpleEventInfo simpleEventInfo;
    EventInfo eventInfo;
    FirstPromoType1 firstPromo1;
    FirstPromoType1 firstPromo2;
    FirstPromoType2 firstPromo3;
    InviteEventInfo inviteEventInfo;
    int64_t featuredRoomStartTime = 0;
    int64_t featuredRoomEndTime = 0;
    int featuredRoomID = 0;
    std::string featuredRoomMsg;
    CrossPromo crossPromo;
    bool dailychallengeEnabled = false;
    int dailychallengeLevel = 1;
    BoostPromosConfig boostPromosConfig;
    DailyBonusPromo dailyBonusPromo;
    std::string inviteMessage;
    std::string webImageCachePath;
    // The extra SKUs whose store prices are asked beside the shop's (engine strings).
    engine::RefPtr<engine::Array> skuList;

private:
    friend class GameData;
    // Observes "BingoNotification_UserLogin" until destroyed.
    GameConfigs();
    ~GameConfigs() override;

    void loadScalars();
    void loadAndroidMigrate();
    void loadDailychallenge();
    void loadInviteMessage();
    void onUserLogin(engine::Object* sender);
    void loadEvents();
    void loadRealtimeTuning();
    void loadMagicEgg();
    void loadPurchaseTable();
    void loadBoostUnlocks();
    // The invitation text and link from "InviteMsg"; false when the dictionary is missing.
    bool buildInviteMessage(std::string& out) const;

    int costOneScissor_ = 0;
    float boostDrainDuration_ = 0;
    float boostDrainIncrement_ = 0;
    int extraBallWait_ = 0;
    int extraSpinCost_ = 0;
    int extraNumSpin_ = 0;
    int facebookConnectRewards_ = 0;
    int facebookIncreasedConnectRewards_ = 0;
    int freeBoostUnlockLevel_ = 0;
    int megaUpgradeUnlockLevel_ = 0;
    int legendUpgradeUnlockLevel_ = 0;
    int legendJackpot_ = 0;
    engine::RefPtr<MagicEggData> magicEggData_;
    engine::RefPtr<engine::Dictionary> purchaseData_;
    engine::RefPtr<engine::Dictionary> boostUnlockData_;
    engine::RefPtr<engine::Dictionary> boostPropData_;
    engine::RefPtr<engine::Array> spinData_;
    engine::RefPtr<engine::Array> jackpotData_;
    engine::RefPtr<engine::Array> mysteryGiftData_;
    engine::RefPtr<engine::Array> diamondGiftData_;
    _FbReinviteOrder fbReinviteOrder_ = kFbReinviteOrderDefault;
    bool fbInviteEnable_ = false;
    bool sendGiftEnable_ = false;
    bool giftPromptEnable_ = false;
    bool diamondLowEnable_ = false;
    int resendGiftHour_ = 0;
    int resendGiftRequestHour_ = 0;
    bool newUserBonusEnable_ = false;
    std::string termsPath_;
    bool showPolicy_ = false;
    std::string privacyPath_;
    int privacyTermsVersion_ = 0;
    bool androidMigrateDetectApp_ = false;
    bool androidMigrateSwitchApp_ = false;
    std::string androidMigrateUrl_;
    int androidMigrateLevel_ = 0;
    std::string androidMigrateAppID_;
    std::string androidMigrateAnnouncement_;
    std::string androidMigrateAnnouncement2_;
    std::string androidMigrateButton_;
    std::string androidMigrateButton2_;
    bool androidMigrateCloseButton_ = false;
    bool androidMigrateCloseButton2_ = false;
    bool androidMigrateRuby_ = false;
    engine::Point androidMigrateRubyPos_;
};

// The configuration keys of a boost kind's unlocking level ("Unlock_MagicBoost_" + the kind's
// name) and draw weight ("MagicBoost_Prop_" + name), in a buffer that the next call of the same
// function overwrites; null for a kind outside the boost table.
const char* magicBoostUnlockKey(_MagicBoostID id);
const char* magicBoostPropKey(_MagicBoostID id);
