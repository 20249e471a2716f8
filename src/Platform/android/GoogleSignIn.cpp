/*
 * Starts the Java sign-in and turns the e-mail it answers with, or one read from the platform
 * settings, into a platform player. Both sign-in routes end in the same notification, so a
 * listener handles them alike, while getLocalPlayer builds such a player without posting anything.
 */
#include "Platform/android/GoogleSignIn.h"

#include <string>

#include "Data/User.h"
#include "Platform/PlatformPlayer.h"
#include "Platform/android/JavaCall.h"
#include "Platform/android/PlatformSettings.h"
#include "engine/NotificationCenter.h"

namespace {

void postPlayer(const std::string& email) {
    PlatformPlayer* player = email.empty() ? nullptr : PlatformPlayer::create(email, "", true);
    engine::NotificationCenter::getInstance()->postNotification(GoogleSignIn::kPlatformPlayerLoginNotification, player);
}

}  // namespace

void GoogleSignIn::GoogleAccountLogin() {
    User* user = User::getCurrentUser();
    // Either id is enough to stop here: Java is not called and no notification follows.
    if (!user->getPlatformPlayerID().empty() || !user->getPlatformPlayerID_Ignore().empty()) return;
    JavaCall call(kJavaClass, "GoogleAccountLogin", "()V");
    call.callVoid();
}

void GoogleSignIn::signInWithEmailOnly() { postPlayer(PlatformSettings::getValidAccountEmail()); }

PlatformPlayer* GoogleSignIn::getLocalPlayer() {
    std::string email = PlatformSettings::getGoogleAccountEmail();
    return email.empty() ? nullptr : PlatformPlayer::create(email, "", true);
}

void GoogleSignIn::accountLoginCallback(JNIEnv* env, jstring email) {
    // A null Java string converts to "", which postPlayer announces as no player.
    postPlayer(engine::JniBridge::toUtf8(env, email));
}
