// The player's Facebook friend lists and their stored forms, and the profile picture address.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "App/UTCTime.h"
#include "Data/GameConfigs.h"
#include "Data/User.h"
#include "Data/UserData.h"
#include "Data/UserSettings.h"
#include "Web/SocialWebController.h"
#include "engine/Values.h"

namespace {

constexpr const char* kInvitedListKey = "FBInvitedList";
constexpr const char* kGiftSentListKey = "FBGiftSentList";
constexpr const char* kGiftRequestSentListKey = "FBGiftRequestSentList";

UserData* store() { return UserData::getInstance(); }

// Times and indexes are written in full 64 bits ("%lld"), whatever the width of long.
std::string decimal(int64_t value) { return std::to_string(static_cast<long long>(value)); }

std::string textOf(json_t* object, const char* key, bool& present) {
    json_t* value = json_object_get(object, key);
    // An empty string counts as present; a missing key or a value of another type does not, and
    // yields empty text.
    present = json_is_string(value);
    return present ? json_string_value(value) : std::string();
}

// Splits text at sep; empty pieces are kept (the caller decides).
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        // "a;;b" gives "a", "" and "b", and empty text gives one empty piece. The result therefore
        // has at least one element, which loadList() relies on when it takes fields[0].
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return pieces;
}

// A decimal field of a stored entry; -1 when missing.
int64_t fieldOf(const std::vector<std::string>& fields, size_t i) {
    if (i >= fields.size() || fields[i].empty()) return -1;
    // Text that does not start with a number reads as 0, so a bad time fails the caller's test for
    // a positive value just as a missing one does.
    return static_cast<int64_t>(std::strtoll(fields[i].c_str(), nullptr, 10));
}

// A stored list read back: pieces joined by ";" (empty ones ignored), fields by "^"; corrupt
// pieces are dropped.
engine::Dictionary* loadList(const char* key, bool withIndex) {
    engine::Dictionary* list = engine::Dictionary::create();
    // With an index, "a^1000^0;b^0^1;" yields only "a": the time of "b" is not positive, and the
    // empty piece after the last ";" is ignored. A key not stored yet gives an empty list.
    for (const std::string& piece : split(store()->getStringForKey(key), ';')) {
        if (piece.empty()) continue;
        std::vector<std::string> fields = split(piece, '^');
        const std::string& name = fields[0];
        int64_t time = fieldOf(fields, 1);
        if (name.empty() || time <= 0) continue;
        if (withIndex) {
            int64_t index = fieldOf(fields, 2);
            // The range check makes the cast to 32 bits exact. Lists without an index never get
            // here, and a third field in them is ignored.
            if (index < 0 || index > INT32_MAX) continue;
            list->setObject(FBInviteInfo::create(time, static_cast<int32_t>(index)), name);
        } else {
            list->setObject(engine::String::create(decimal(time)), name);
        }
    }
    return list;
}

}  // namespace

void User::setFacebookInvitedList(json_t* list) {
    if (!json_is_array(list)) return;
    // The list in memory is replaced before the entries are read, so an empty array clears it,
    // while a value that is not an array leaves both memory and store alone.
    invitedList_ = engine::Dictionary::create();
    std::string text;
    int32_t index = 0;
    const size_t count = json_array_size(list);
    for (size_t i = 0; i < count; ++i) {
        json_t* element = json_array_get(list, i);
        if (!json_is_object(element)) continue;
        bool hasName = false, hasDate = false;
        std::string name = textOf(element, "name", hasName);
        std::string date = textOf(element, "date", hasDate);
        // A friend without a date string stops the update: what was read so far stays in memory,
        // the stored list is left as it was.
        if (!hasDate) return;
        // Zeroed first because strptime fills only the fields named in its format. Text after the
        // seconds is accepted, as the rest is only tested for null.
        std::tm tm{};
        const char* rest = strptime(date.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
        if (!rest) continue;
        int64_t timestamp = 0;
        try {
            timestamp = static_cast<int64_t>(utctime::UTCTime(tm).timestamp());
        } catch (const utctime::UTCTimeException&) {
            // A date that cannot be turned into a timestamp costs just this entry, and the index
            // does not move on.
            continue;
        }
        if (!hasName) {
            // A dated entry without a name is not listed but still uses up an index. With a named,
            // a nameless and another named entry, the two listed ones get indexes 0 and 2.
            ++index;
            continue;
        }
        text += name + "^" + decimal(timestamp) + "^" + decimal(index);
        invitedList_->setObject(FBInviteInfo::create(timestamp, index), name);
        // The separator depends on the position in the array, not on whether another entry will be
        // written. If the last element is skipped the text ends in ";", which loadList()
        // tolerates.
        if (i + 1 < count) text += ";";
        ++index;
    }
    store()->setStringForKey(kInvitedListKey, text);
    store()->flush();
}

void User::setFacebookGiftSentList(json_t* list) {
    if (!json_is_array(list)) return;
    giftSentList_ = engine::Dictionary::create();
    std::string text;
    const size_t count = json_array_size(list);
    for (size_t i = 0; i < count; ++i) {
        json_t* element = json_array_get(list, i);
        if (!json_is_object(element)) continue;
        json_t* date = json_object_get(element, "date");
        // Here the date is a number, not text. A missing date, another type and a plain 0 all
        // become 0 and end the update; the check comes before the name, so a nameless entry can
        // end it too.
        int64_t when = json_is_integer(date) ? static_cast<int64_t>(json_integer_value(date)) : 0;
        if (when == 0) return;  // stops the update, as a missing date does
        bool hasName = false;
        std::string name = textOf(element, "name", hasName);
        if (!hasName) continue;
        text += name + "^" + decimal(when);
        // The time is kept as decimal text, the same form loadList() builds, so readers see no
        // difference between a fresh list and a stored one.
        giftSentList_->setObject(engine::String::create(decimal(when)), name);
        if (i + 1 < count) text += ";";
    }
    store()->setStringForKey(kGiftSentListKey, text);
    store()->flush();
}

void User::setFacebookGiftRequestSentList(engine::Array* requests) {
    if (!requests) return;
    giftRequestSentList_ = engine::Dictionary::create();
    std::string text;
    const unsigned count = requests->count();
    for (unsigned i = 0; i < count; ++i) {
        auto* request = dynamic_cast<SocialWebController::Gift_RequestSent*>(requests->objectAtIndex(i));
        // An object of another class ends the loop but not the update: the requests before it are
        // still stored and flushed, unlike the early returns of the two methods above.
        if (!request) break;
        // Requests without a positive date or a name are left out, which matches what loadList()
        // would accept when the text is read back.
        if (request->date < 1 || request->name.empty()) continue;
        text += request->name + "^" + decimal(request->date);
        giftRequestSentList_->setObject(engine::String::create(decimal(request->date)), request->name);
        if (i + 1 < count) text += ";";
    }
    store()->setStringForKey(kGiftRequestSentListKey, text);
    store()->flush();
}

engine::Dictionary* User::getFacebookInvitedList() {
    // The stored text is read once, while the pointer is still null. An empty dictionary is not
    // null, so a list that was cleared or came empty is not loaded again; the two getters below
    // work the same way.
    if (!invitedList_) invitedList_ = loadList(kInvitedListKey, true);
    return invitedList_;
}

engine::Dictionary* User::getFacebookGiftSentList() {
    if (!giftSentList_) giftSentList_ = loadList(kGiftSentListKey, false);
    return giftSentList_;
}

engine::Dictionary* User::getFacebookGiftRequestSentList() {
    if (!giftRequestSentList_) giftRequestSentList_ = loadList(kGiftRequestSentListKey, false);
    return giftRequestSentList_;
}

void User::forgetFriendLists() {
    // The stored texts are emptied along with the lists in memory, or the next start would load
    // the old friends again. Nothing is flushed here; logoutUser() saves right after the call.
    for (const char* key : {kInvitedListKey, kGiftSentListKey, kGiftRequestSentListKey})
        store()->setStringForKey(key, "");
    invitedList_ = engine::Dictionary::create();
    giftSentList_ = engine::Dictionary::create();
    giftRequestSentList_ = engine::Dictionary::create();
}

std::string User::getProfilePicURL() {
    const std::string& id = mFacebookID;
    // The file name is appended directly, so the image path has to end with its own separator.
    if (id.empty()) return std::string(GameConfigs::getInstance()->getWebImagePath()) + "misc/avatar.jpg";
    // The length of the id picks the host: 11 characters or more go to the Graph API, 10 or fewer
    // to the backend. switchUser() later cuts the id back out of the Graph form, so the "/picture"
    // ending must stay the same in both places.
    if (id.size() > 10) return kFacebookGraphPictureBase.get() + id + "/picture";
    return kBackendPictureBase.get() + "/user/facebookprofilepic/fbid/" + id;
}
