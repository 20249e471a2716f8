/*
 * Builds the reminder dialog and stores the player's answer in the user file. "Yes" clears the
 * flag that ShouldPrompt reads, so the dialog is not offered again, while "No" leaves that flag
 * alone.
 */
#include "Lobby/PromptNotificationPopUp.h"

#include <cstdio>

#include "App/Create.h"
#include "App/TimeUtils.h"
#include "Data/User.h"
#include "Platform/android/PlatformSettings.h"

bool PromptNotificationPopUp::ShouldPrompt() {
    if (!PlatformSettings::shouldPromptNotification()) return false;
    return User::getCurrentUser()->getShouldPromptNotification();
}

std::string PromptNotificationPopUp::reminderText(int hours, int minutes) {
    // The fixed text takes 84 characters and two ints at most 22 more, so 128 bytes suffice.
    // Numbers are not padded: 3 and 5 give "in 3hr 5min".
    char text[128];
    std::snprintf(text, sizeof text,
                  "Your next Bonus is ready\nin %dhr %dmin. Would you\nlike us to remind you\nwhen it's ready?", hours,
                  minutes);
    return text;
}

PromptNotificationPopUp* PromptNotificationPopUp::create() {
    int hours = 0, minutes = 0, seconds = 0;
    TimeUtils::timeDiffFromNow(User::getCurrentUser()->getBonusNextClaimTime(), hours, minutes, seconds);
    return created(new PromptNotificationPopUp(), [&](PromptNotificationPopUp* prompt) {
        // The temporary string lives only until initWithInfo returns.
        return prompt->initWithInfo(reminderText(hours, minutes).c_str(), "Yes", "No", nullptr, 0, false);
    });
}

void PromptNotificationPopUp::buttonPressed() {
    close();
    PlatformSettings::registerRemoteNotification();
    User* user = User::getCurrentUser();
    user->setShouldPromptNotification(false);
    user->setPromptNotificationShown(true);
    user->saveFile();
}

void PromptNotificationPopUp::button2Pressed() {
    close();
    User* user = User::getCurrentUser();
    // A repeated "No" changes nothing, so the file is not written again.
    if (user->getPromptNotificationShown()) return;
    user->setPromptNotificationShown(true);
    user->saveFile();
}
