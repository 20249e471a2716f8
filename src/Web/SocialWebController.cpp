/*
 * Sends the Facebook gift and friend requests and, separately, turns their JSON into typed
 * records. newSocialRequest attaches the caller's HTTP handler straight to the request, so no
 * reply step of this class runs; passing the JSON to a parser is left to the code that receives
 * it. The parsers return null when there is nothing to read and otherwise a container, skipping
 * unusable elements one by one. A request without a caller is still sent.
 */
#include "Web/SocialWebController.h"

#include "App/Create.h"
#include "Social/FacebookUser.h"
#include "Web/WebSettings.h"
#include "engine/Values.h"

namespace {

// The gift kinds the game knows (_GiftItem).
constexpr json_int_t kFirstGiftKind = 0;
// Inclusive. parseGiftList drops gifts of a kind outside this range, so a new kind stays out of
// both gift lists until this bound is raised.
constexpr json_int_t kLastGiftKind = 5;

// Gives null for a null object as well as for one of another type. The text belongs to the
// engine::String and must not be used after that object is gone.
const char* textOf(engine::Object* object) {
    auto* text = dynamic_cast<engine::String*>(object);
    return text ? text->getCString() : nullptr;
}

}  // namespace

SocialWebController::Gift_Receive* SocialWebController::Gift_Receive::create(const std::string& senderName,
                                                                             const std::string& senderID, int gift,
                                                                             const std::string& requestID,
                                                                             int64_t date) {
    auto* item = created(new Gift_Receive());
    item->senderName = senderName;
    item->senderID = senderID;
    item->gift = gift;
    item->requestID = requestID;
    item->date = date;
    return item;
}

SocialWebController::Gift_InboxItemReceive* SocialWebController::Gift_InboxItemReceive::create(
    const std::string& senderName, const std::string& senderID, int gift, const std::string& requestID, int64_t date,
    bool isRequest) {
    auto* item = created(new Gift_InboxItemReceive());
    item->senderName = senderName;
    item->senderID = senderID;
    item->gift = gift;
    item->requestID = requestID;
    item->date = date;
    item->isRequest = isRequest;
    return item;
}

SocialWebController::Gift_RequestSent* SocialWebController::Gift_RequestSent::create(const std::string& fbID,
                                                                                     const std::string& name,
                                                                                     int64_t date) {
    auto* request = created(new Gift_RequestSent());
    request->fbID = fbID;
    request->name = name;
    request->date = date;
    return request;
}

SocialWebController::FbFriendInfo* SocialWebController::FbFriendInfo::create(const std::string& userID,
                                                                             const std::string& fbID, int level) {
    auto* info = created(new FbFriendInfo());
    info->userID = userID;
    info->fbID = fbID;
    info->level = level;
    return info;
}

// --- requests ---

engine::HttpRequest* SocialWebController::newSocialRequest(const char* action, engine::HttpRequest::Type type,
                                                           engine::Object* target, engine::HttpHandler handler) {
    auto* controller = created(new SocialWebController());
    engine::HttpRequest* request = controller->newFireAndForgetRequest(action, type);
    // Both halves are needed; with either missing the request goes out all the same, but its reply
    // reaches nobody.
    if (target && handler) request->setResponseCallback(target, handler);
    return request;
}

// Pairs the arrays by index as "id_name", separated by commas, and runs to the end of the longer
// one. Ids 11 and 12 with the single name Ann give "11_Ann,12"; no ids with the name Ann give
// "0_Ann".
std::string SocialWebController::constructRecipientList(engine::Array* fbIDs, engine::Array* names) {
    const unsigned idCount = fbIDs ? fbIDs->count() : 0;
    const unsigned nameCount = names ? names->count() : 0;
    const unsigned n = idCount > nameCount ? idCount : nameCount;
    std::string list;
    for (unsigned i = 0; i < n; ++i) {
        if (i > 0) list += ",";
        const char* id = i < idCount ? textOf(fbIDs->objectAtIndex(i)) : nullptr;
        // "0" fills in only past the end of the ids. An element that is there but is not an
        // engine::String gives an empty id instead, so later entries keep their positions.
        list += i < idCount ? (id ? id : "") : "0";
        if (i < nameCount) {
            const char* name = textOf(names->objectAtIndex(i));
            // The underscore depends on the names array reaching this index, not on the name being
            // usable: id 11 with a non-string name gives "11_".
            list += "_";
            list += name ? name : "";
        }
    }
    return list;
}

void SocialWebController::sendGiftList(const char* action, const std::string& requestID, int gift, engine::Array* fbIDs,
                                       engine::Array* names, void* userData, engine::Object* target,
                                       engine::HttpHandler handler) {
    engine::HttpRequest* request = newSocialRequest(action, engine::HttpRequest::Type::Post, target, handler);
    // Not a field of the request body: the raw pointer is set on the request for the handler to
    // pick up, and nothing here frees it.
    request->setUserData(userData);
    addPostData(request, "requestid", requestID);
    addPostData(request, "gift", std::to_string(gift));
    addPostData(request, "recipient", constructRecipientList(fbIDs, names));
    send(request);
}

// Differs from GiftRequestSent in the action name alone; a change to the shared fields in
// sendGiftList affects both.
void SocialWebController::GiftSent(const std::string& requestID, int gift, engine::Array* fbIDs, engine::Array* names,
                                   void* userData, engine::Object* target, engine::HttpHandler handler) {
    sendGiftList("giftsent", requestID, gift, fbIDs, names, userData, target, handler);
}

void SocialWebController::GiftRequestSent(const std::string& requestID, int gift, engine::Array* fbIDs,
                                          engine::Array* names, void* userData, engine::Object* target,
                                          engine::HttpHandler handler) {
    sendGiftList("giftrequestsent", requestID, gift, fbIDs, names, userData, target, handler);
}

void SocialWebController::ClaimGift(int rewardType, int quantity, const std::string& requestID, engine::Object* target,
                                    engine::HttpHandler handler) {
    engine::HttpRequest* request = newSocialRequest("claimgift", engine::HttpRequest::Type::Post, target, handler);
    addPostData(request, "requestid", requestID);
    // A single reward type, despite the plural field name.
    addPostData(request, "rewards", std::to_string(rewardType));
    addPostData(request, "quantity", std::to_string(quantity));
    // The claim is the one request here that carries the secret.
    addPostData(request, "secret", kWebApiSecret.get());
    send(request);
}

void SocialWebController::GiftRequestAccept(const std::string& requestID, engine::Object* target,
                                            engine::HttpHandler handler) {
    engine::HttpRequest* request =
        newSocialRequest("giftrequestaccept", engine::HttpRequest::Type::Post, target, handler);
    addPostData(request, "requestid", requestID);
    send(request);
}

void SocialWebController::GiftInbox(engine::Object* target, engine::HttpHandler handler) {
    send(newSocialRequest("giftinbox", engine::HttpRequest::Type::Get, target, handler));
}

void SocialWebController::InvitedList(engine::Object* target, engine::HttpHandler handler) {
    send(newSocialRequest("invitedlist", engine::HttpRequest::Type::Get, target, handler));
}

void SocialWebController::GiftReceived(engine::Object* target, engine::HttpHandler handler) {
    send(newSocialRequest("giftreceived", engine::HttpRequest::Type::Get, target, handler));
}

void SocialWebController::FacebookFriendInfo(engine::Array* friends, engine::Object* target,
                                             engine::HttpHandler handler) {
    engine::HttpRequest* request =
        newSocialRequest("facebookfriendinfo", engine::HttpRequest::Type::Get, target, handler);
    // A null or empty array still sends the request, without any ids.
    const unsigned count = friends ? friends->count() : 0;
    for (unsigned i = 0; i < count; ++i) {
        auto* user = dynamic_cast<FacebookUser*>(friends->objectAtIndex(i));
        // The first element that is not a FacebookUser ends the loop, so friends after it are not
        // added.
        if (!user) break;
        setURLParam(request, "fbids[]", user->userID.c_str());
    }
    send(request);
}

// --- parsers ---

engine::Array* SocialWebController::parseGiftList(json_t* object, const char* key, bool inbox) {
    json_t* list = json_is_object(object) ? json_object_get(object, key) : nullptr;
    // Null means no list or an empty one. A list whose elements all fail the checks below gives an
    // empty array instead, so a caller has to handle both.
    if (!json_is_array(list) || json_array_size(list) == 0) return nullptr;
    engine::Array* out = engine::Array::create();
    size_t i;
    json_t* element;
    json_array_foreach(list, i, element) {
        if (!json_is_object(element)) continue;
        json_t* name = json_object_get(element, "sender_fb_name");
        json_t* id = json_object_get(element, "sender_fb_id");
        json_t* requestID = json_object_get(element, "requestid");
        json_t* gift = json_object_get(element, "giftitem");
        json_t* date = json_object_get(element, "date");
        // Sender name, sender id and a date above 0 are required. A missing member is a null
        // pointer, which jansson's type checks reject, so it skips the element just as a wrong
        // type does.
        if (!json_is_string(name) || !json_is_string(id) || !json_is_integer(date) || json_integer_value(date) <= 0)
            continue;
        // A missing kind reads as 0, like every missing integer of a reply.
        if (json_integer_value(gift) < kFirstGiftKind || json_integer_value(gift) > kLastGiftKind) continue;
        // The request id is optional: without a string here the gift stays in the list with an
        // empty id.
        const std::string request = json_is_string(requestID) ? json_string_value(requestID) : "";
        // Narrowed only after the range check, which compares the full JSON integer. Checked after
        // the cast, 4294967297 would have become 1 and passed.
        const int kind = static_cast<int>(json_integer_value(gift));
        const auto when = static_cast<int64_t>(json_integer_value(date));
        if (inbox) {
            // Only JSON true marks a request; a missing member or the number 1 gives false.
            out->addObject(Gift_InboxItemReceive::create(json_string_value(name), json_string_value(id), kind, request,
                                                         when, json_is_true(json_object_get(element, "isrequest"))));
        } else {
            out->addObject(Gift_Receive::create(json_string_value(name), json_string_value(id), kind, request, when));
        }
    }
    return out;
}

// Each element becomes a Gift_InboxItemReceive, which has the request flag that the records of
// getGiftReceivedList lack.
engine::Array* SocialWebController::getGiftInboxList(json_t* object) {
    return parseGiftList(object, "giftinbox", true);
}

engine::Array* SocialWebController::getGiftReceivedList(json_t* object) {
    return parseGiftList(object, "giftreceived", false);
}

// Follows the same null and empty rules as parseGiftList, but its records have neither gift kind
// nor request id.
engine::Array* SocialWebController::getGiftRequestSentList(json_t* object) {
    json_t* list = json_is_object(object) ? json_object_get(object, "giftrequestsent") : nullptr;
    if (!json_is_array(list) || json_array_size(list) == 0) return nullptr;
    engine::Array* out = engine::Array::create();
    size_t i;
    json_t* element;
    json_array_foreach(list, i, element) {
        // Elements need no object test of their own: json_object_get gives null for any other
        // type, and the string checks then skip the element.
        json_t* name = json_object_get(element, "name");
        json_t* fbID = json_object_get(element, "fb_id");
        json_t* date = json_object_get(element, "date");
        if (!json_is_string(name) || !json_is_string(fbID) || !json_is_integer(date) || json_integer_value(date) <= 0)
            continue;
        // The id goes before the name here, the reverse of the gift records. Both are strings, so
        // the compiler would not notice a swap.
        out->addObject(Gift_RequestSent::create(json_string_value(fbID), json_string_value(name),
                                                static_cast<int64_t>(json_integer_value(date))));
    }
    return out;
}

// The reply is an object keyed by Facebook id, not an array. A member "77": {"userid": "5",
// "level": 12} becomes an entry "77" with userID "5", fbID "77" and level 12.
engine::Dictionary* SocialWebController::getFbFriendInfoList(json_t* object) {
    if (!json_is_object(object) || json_object_size(object) == 0) return nullptr;
    engine::Dictionary* out = engine::Dictionary::create();
    const char* key;
    json_t* value;
    json_object_foreach(object, key, value) {
        if (!json_is_object(value)) continue;
        json_t* userID = json_object_get(value, "userid");
        json_t* level = json_object_get(value, "level");
        // The user id must be a JSON string, so a numeric one skips the friend, as does a level of
        // 0 or below.
        if (!json_is_string(userID) || !json_is_integer(level) || json_integer_value(level) <= 0) continue;
        // The member's key is used twice, as the record's Facebook id and as the dictionary key,
        // so a friend can be looked up by Facebook id.
        out->setObject(
            FbFriendInfo::create(json_string_value(userID), key, static_cast<int>(json_integer_value(level))), key);
    }
    return out;
}
