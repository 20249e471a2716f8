#pragma once

#include <jansson.h>

#include <cstdint>
#include <string>

#include "Web/WebControllerBase.h"
#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

// The backend's "social" controller: gifts among Facebook friends, and the parsers of the lists
// the social screens show. Its actions hand the caller's target and handler to the request
// itself: the caller hears (client, response) as the engine delivers it and reads the reply with
// HttpUtils and the parsers here. No reply of this controller starts a login.
//
// Every value goes through WebRequestFields and is URL-encoded once, so a friend's name holding
// "&" or "=" stays one value, and no body is cut short whatever its length.
class SocialWebController : public WebControllerBase {
public:
    const char* controllerName() const override { return "social"; }

    // A gift received from a friend: sender's Facebook name and id, gift kind (0..5), the
    // request id and the date (seconds since the epoch).
    class Gift_Receive : public engine::Object {
    public:
        static Gift_Receive* create(const std::string& senderName, const std::string& senderID, int gift,
                                    const std::string& requestID, int64_t date);
        std::string senderName;
        std::string senderID;
        int gift = 0;
        std::string requestID;
        int64_t date = 0;

    protected:
        Gift_Receive() = default;
    };

    // An entry of the gift inbox; isRequest: the friend asks the player for a gift rather than
    // offering one.
    class Gift_InboxItemReceive : public Gift_Receive {
    public:
        static Gift_InboxItemReceive* create(const std::string& senderName, const std::string& senderID, int gift,
                                             const std::string& requestID, int64_t date, bool isRequest);
        bool isRequest = false;

    private:
        Gift_InboxItemReceive() = default;
    };

    // A gift request the player sent: the friend's Facebook id, name and the date (seconds since
    // the epoch).
    class Gift_RequestSent : public engine::Object {
    public:
        static Gift_RequestSent* create(const std::string& fbID, const std::string& name, int64_t date);
        std::string fbID;
        std::string name;
        int64_t date = 0;

    private:
        Gift_RequestSent() = default;
    };

    // What the backend knows of a Facebook friend who plays: account id, Facebook id, level.
    class FbFriendInfo : public engine::Object {
    public:
        static FbFriendInfo* create(const std::string& userID, const std::string& fbID, int level);
        std::string userID;
        std::string fbID;
        int level = 0;

    private:
        FbFriendInfo() = default;
    };

    // "giftsent": "requestid", "gift" (the kind in decimal), "recipient" (constructRecipientList
    // of the ids and names). The user data travels in the request's user-data slot.
    static void GiftSent(const std::string& requestID, int gift, engine::Array* fbIDs, engine::Array* names,
                         void* userData, engine::Object* target, engine::HttpHandler handler);
    // "giftrequestsent": the same body.
    static void GiftRequestSent(const std::string& requestID, int gift, engine::Array* fbIDs, engine::Array* names,
                                void* userData, engine::Object* target, engine::HttpHandler handler);
    // "claimgift": "requestid", "rewards" (the reward type), "quantity", "secret".
    static void ClaimGift(int rewardType, int quantity, const std::string& requestID, engine::Object* target,
                          engine::HttpHandler handler);
    // "giftrequestaccept": "requestid".
    static void GiftRequestAccept(const std::string& requestID, engine::Object* target, engine::HttpHandler handler);
    // "giftinbox", "invitedlist", "giftreceived" by GET, no fields.
    static void GiftInbox(engine::Object* target, engine::HttpHandler handler);
    static void InvitedList(engine::Object* target, engine::HttpHandler handler);
    static void GiftReceived(engine::Object* target, engine::HttpHandler handler);
    // "facebookfriendinfo" by GET: one URL parameter "fbids[]" per FacebookUser of the array, in
    // order, up to the first entry that is not one.
    static void FacebookFriendInfo(engine::Array* friends, engine::Object* target, engine::HttpHandler handler);

    // Parsers of a reply's "response" object; each gives an autoreleased container or null.
    // "giftinbox": entries with string "sender_fb_name" and "sender_fb_id", integer "date" above
    // 0 and integer "giftitem" in 0..5; null for a missing or empty array, else the entries that
    // passed (possibly none).
    static engine::Array* getGiftInboxList(json_t* object);
    // "giftreceived": the same, without the request flag.
    static engine::Array* getGiftReceivedList(json_t* object);
    // "giftrequestsent": each element with string "name" and "fb_id" and an integer "date" above
    // 0, others left out; null for a missing or empty array.
    static engine::Array* getGiftRequestSentList(json_t* object);
    // Facebook id -> FbFriendInfo for each member holding a string "userid" and an integer
    // "level" above 0; null for an object without members.
    static engine::Dictionary* getFbFriendInfoList(json_t* object);

    // "id_name" per recipient joined by ","; n = the longer array's length, a missing id is "0",
    // a missing name leaves out "_name". Raw text: the request's field encoding encodes it.
    static std::string constructRecipientList(engine::Array* fbIDs, engine::Array* names);

private:
    SocialWebController() = default;
    // A request of the action answered to the caller's own target and handler (when both given).
    static engine::HttpRequest* newSocialRequest(const char* action, engine::HttpRequest::Type type,
                                                 engine::Object* target, engine::HttpHandler handler);
    static void sendGiftList(const char* action, const std::string& requestID, int gift, engine::Array* fbIDs,
                             engine::Array* names, void* userData, engine::Object* target, engine::HttpHandler handler);
    static engine::Array* parseGiftList(json_t* object, const char* key, bool inbox);
};
