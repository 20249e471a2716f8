#include "Data/User.h"

#include "App/AppLog.h"
#include "engine/Singleton.h"

namespace {

void noteOnce(bool& noted, const char* what) {
    if (noted) return;
    noted = true;
    AppLog::warning("User: %s is not kept yet; answering as for a new player",
                what);
}

}  // namespace

namespace {
engine::Singleton<User> gUser("User");
}  // namespace

User* User::getCurrentUser() {
    return gUser.getOrMake([] { return new User(); });
}

int User::getLevel() {
    static bool noted = false;
    noteOnce(noted, "the level");
    return 0;
}

int User::getCollection(int room, short item) {
    (void)room;
    (void)item;
    static bool noted = false;
    noteOnce(noted, "the collection count");
    return 0;
}
