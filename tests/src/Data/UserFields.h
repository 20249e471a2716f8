#pragma once

// What the player keeps, written out independently of the player's own field table: each value's
// type, accessor name (get/set + Name), settings key (null: not in the settings store), default on
// an empty store and setter rule, in the order of the accessor table. The rules:
//   Floor   the stored value is floored at 0; a value equal to the field writes nothing
//   Same    stored unchanged; a value equal to the field writes nothing
//   Always  stored and written even when unchanged
//   Custom  the setter has side effects of its own (the level, the music switch and volume)
//   IdText  a 64-bit account id kept as decimal text
//   Secret  kept in the credential store, never in the settings file
//   Memory  not persisted
// The last room played and the daily challenge have no plain accessor pair and tests of their own.
#define EXPECTED_USER_FIELDS(X)                                                  \
    X(int, XP, "CurrXP", 0, Floor)                                               \
    X(int, Level, "CurrLevel", 0, Custom)                                        \
    X(int, Coins, "NumCoins", 0, Floor)                                          \
    X(int, Diamonds, "NumDiamonds", 0, Floor)                                    \
    X(int, Ruby, "NumRuby", 0, Floor)                                            \
    X(int, Scissors, "NumScissors", 0, Floor)                                    \
    X(int, TotalTrophy, "TotalNumTrophy", 0, Floor)                              \
    X(int, EventTrophy, "EventNumTrophy", 0, Floor)                              \
    X(int64_t, LevelUpTime, "LevelUp_Time", 0, Same)                             \
    X(int, BonusAmount, "BonusAmount", 0, Floor)                                 \
    X(int, CollectionBonus, "CollectionBonus", 0, Floor)                         \
    X(int, BonusNextClaimTime, "BonusNextClaim", 0, Same)                        \
    X(int, BoostTipsLeft, "BoostTipsLeft", 0, Floor)                             \
    X(int, CardScrollTipsLeft, "CardScrollTipsLeft", 0, Floor)                   \
    X(int, ReinviteTipsLeft, "ReinviteTipsLeft", 0, Floor)                       \
    X(int, VideoBonusTipsLeft, "VideoBonusTipsLeft", 2, Floor)                   \
    X(int, CardLimit, nullptr, 2, Memory)                                        \
    X(int, FirstPromo1EndTime, "FirstPromo1EndTime", 0, Floor)                   \
    X(int, FirstPromo2EndTime, "FirstPromo2EndTime", 0, Floor)                   \
    X(int, FirstPromo3EndTime, "FirstPromo3EndTime", 0, Floor)                   \
    X(bool, FirstPromo1Shown, "FirstPromo1Shown", false, Same)                   \
    X(bool, FirstPromo2Shown, "FirstPromo2Shown", false, Same)                   \
    X(bool, FirstPromo3Shown, "FirstPromo3Shown", false, Same)                   \
    X(_FirstPromoID, LastFirstPromoID, "LastFirstPromoID", 0, Floor)             \
    X(bool, HasPurchased, "HasPurchased", false, Same)                           \
    X(bool, HasPurchaseSync, "HasPurchaseSync", false, Same)                     \
    X(int, DailyBonusPromoEndTime, "DailyBonusPromoEndTime", 0, Floor)           \
    X(int, NextSpinTime, "NextSpinTime", 0, Same)                                \
    X(int, SpinLeft, "SpinLeft", 0, Floor)                                       \
    X(int, FirstPromoShownDay, "FirstPromoShownDay", 0, Same)                    \
    X(bool, TutorialCompleted, "tutorialCompleted", false, Same)                 \
    X(bool, TutorialSkipped, "tutorialSkipped", false, Same)                     \
    X(bool, MusicOff, "MusicOff", false, Custom)                                 \
    X(bool, EffectsOff, "EffectsOff", false, Same)                               \
    X(float, MusicVolume, "MusicVolume", 0.5f, Custom)                           \
    X(uint64_t, ID, "UserID", 0, IdText)                                         \
    X(std::string, NickName, "NickName", "", Same)                               \
    X(std::string, DisplayName, "DisplayName", "", Same)                         \
    X(int, DateCreated, "DateCreated", 0, Same)                                  \
    X(int, Age, "UserAge", 0, Same)                                              \
    X(int, Grade, "UserGrade", 0, Same)                                          \
    X(std::string, ThumbnailUrl, "UserThumbnail", "", Same)                      \
    X(std::string, PassCode, nullptr, "", Secret)                                \
    X(std::string, FacebookID, "FacebookID", "", Same)                           \
    X(uint64_t, PrevID, "Prev_UserID", 0, IdText)                                \
    X(std::string, PrevFacebookID, "Prev_FacebookID", "", Same)                  \
    X(std::string, PrevNickName, "Prev_NickName", "", Same)                      \
    X(bool, PushNotification, "PushNotification_Enabled", true, Same)            \
    X(bool, ClaimRateBonus, "Claim_RateBonus", false, Same)                      \
    X(bool, LikedFb, "Liked_Fb", false, Same)                                    \
    X(bool, ClaimedFbLikeBonus, "Claimed_FbLike_Bonus", false, Same)             \
    X(std::string, EventRankData, "EventRankData", "", Same)                     \
    X(int64_t, EventRewardClaimTime, "EventRewardClaimTime", 0, Floor)           \
    X(_EventTab, EventLastShownTab, "EventLastShownTab", 0, Floor)               \
    X(bool, EventShownRank, "EventShownRank", false, Same)                       \
    X(int, NumFriendsInvited, "NumFriendsInvited", 0, Floor)                     \
    X(int, NumFriendsJoined, "NumFriendsJoined", 0, Floor)                       \
    X(int, FriendsInvitedClaimed, "FriendsInvitedClaimed", 0, Floor)             \
    X(int, FriendsJoinedClaimed, "FriendsJoinedClaimed", 0, Floor)               \
    X(bool, FBInvitationChecked, "FBInvitationCheck", false, Same)               \
    X(_InviteTab, FBInviteLastShownTab, "FBInviteLastShownTab", 0, Floor)        \
    X(int, FBInviteTransition, "FBInviteList_Transition", 0, Same)               \
    X(int64_t, SocialNextPrompt, "SocialNextPrompt", 0, Floor)                   \
    X(bool, PlayerAccountLinked, "PlayerAccount_Link", false, Same)              \
    X(std::string, PlatformPlayerID, "PlatformPlayerID", "", Same)               \
    X(std::string, PlatformPlayerID_Ignore, "PlatformPlayerID_Ignore", "", Same) \
    X(bool, ShouldPromptNotification, "Should_Prompt_Notification", true, Same)  \
    X(bool, PromptNotificationShown, "Prompt_Notification_Shown", false, Same)   \
    X(int64_t, FileLogLastCleanupTime, "FileLog_LastCleanup", 0, Floor)          \
    X(std::string, Push_OneSignalID, "Push_OneSignalID", "", Same)               \
    X(std::string, Push_DeviceToken, "Push_DeviceToken", "", Same)               \
    X(std::string, AdvertisingID, "AdvertisingID", "", Same)                     \
    X(bool, DidUploadEmail, "UploadEmailDone", false, Same)                      \
    X(bool, TesmirClicked, "TesmirClicked", false, Same)                         \
    X(bool, TesmirPromoted, "TesmirPromoted", false, Same)                       \
    X(bool, CrossAppInstalled, "CrossAppInstalled", false, Same)                 \
    X(bool, TesmirCrossPromoEnabled, "TesmirCrossPromoEnable", false, Same)      \
    X(bool, AndroidMigrated, "AndroidMigrated", false, Same)                     \
    X(bool, DidUploadDeviceID, "UploadDeviceIDDone", false, Same)                \
    X(bool, DailyChallengeFirstTime, "DailyChallengeFirstTime", false, Same)     \
    X(_MagicBoostID, LastUnusedBoost, "LastUnusedBoost", -1, Same)               \
    X(bool, BgMusicPopUpShown, "BackgroundMusicPopUpShown", false, Same)         \
    X(bool, AdEnabled, "AdEnabled", false, Always)                               \
    X(int, AdDailyShownCount, "AdDailyShownCount", 0, Always)                    \
    X(int, AdSessionShownCount, "AdSessionShownCount", 0, Always)                \
    X(int64_t, LastSessionTime, "LastSessionTime", 0, Always)                    \
    X(bool, PressedLobbyAdBtn, "PressedLobbyAdBtn", false, Same)                 \
    X(int, PrivacyTermsVersion, "PrivacyTermsVersion", 0, Same)                  \
    X(bool, ATTConsentPrompted, "ATTConsentPrompted", false, Same)               \
    X(bool, IsBoostUnlock, "BoostUnlock", false, Same)                           \
    X(std::string, BoostPromoPack, "BoostPromoPack", "", Same)                   \
    X(bool, SuperDailyBonusShowPromo, "SuperBonus_Enabled", false, Same)
