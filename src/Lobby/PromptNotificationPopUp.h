#pragma once

#include "UI/DialogBox.h"

// The small yes/no dialog that offers a push reminder for the next daily bonus. It has no delegate
// and no close button; "Yes" registers the device for push notifications and stops further
// prompts, "No" only records that the prompt was shown. Callers ask ShouldPrompt first.
class PromptNotificationPopUp : public DialogBox {
public:
    // The Java side allows a notification prompt and the player's should-prompt flag is set (the
    // flag is read only when the Java side answers true).
    static bool ShouldPrompt();
    // Autoreleased; null when the dialog cannot be made.
    static PromptNotificationPopUp* create();
    // The dialog's text for the time left until the next daily bonus.
    static std::string reminderText(int hours, int minutes);

    // "Yes" and "No".
    void buttonPressed() override;
    void button2Pressed() override;

protected:
    PromptNotificationPopUp() = default;
};
