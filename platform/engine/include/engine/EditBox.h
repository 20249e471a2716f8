#pragma once

#include <string>

#include "engine/Control.h"

namespace engine {

class EditBox;
class Label;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {
        (void)box;
        (void)text;
    }
    virtual void editBoxReturn(EditBox* box) = 0;
};

// A one-field text entry. Headless: there is no keyboard. A tap on the box starts editing;
// simulateTyping(text) stands for the player typing `text` and pressing return: the text is cut
// to the maximum length (in characters), then the delegate hears TextChanged, EditingDidEnd and
// Return (EditingDidBegin first when editing had not begun). The box shows its text (dots for a
// password) or, when empty, its placeholder.
class EditBox : public Control {
public:
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag { Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters };
    enum class KeyboardReturnType { Default, Done, Send, Search, Go };

    static EditBox* create(const Size& size, Scale9Sprite* background);
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    void setText(const std::string& text);
    // Never null; "" when empty.
    const char* getText() const { return text_.c_str(); }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFontName(const std::string& name);
    void setFontSize(float size);
    void setFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color3B& color);
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    const Color3B& getFontColor() const { return fontColor_; }
    // 0 = no limit.
    void setMaxLength(int length) { maxLength_ = length > 0 ? length : 0; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    bool isEditing() const { return editing_; }
    // What the box shows (its text, the dots of a password, or the placeholder).
    Label* getDisplayLabel() const { return label_; }

    // Begins editing as a tap does.
    void openKeyboard();
    void simulateTyping(const std::string& text);

    bool touchBegan(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;

private:
    void updateLabel();

    Scale9Sprite* background_ = nullptr;  // children
    Label* label_ = nullptr;
    std::string text_, placeholder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20;
    Color3B fontColor_, placeholderColor_ = Color3B(160, 160, 160);
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SingleLine;
    InputFlag inputFlag_ = InputFlag::InitialCapsAllCharacters;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
};

}  // namespace engine
