#pragma once

#include <string>

#include "platform/ui/Selectable.h"

namespace platform {

class Text;

// A line of text the player types. A click focuses it; typed characters (through the input's
// TypeText) go to the focused, selected field: "\b" deletes the last character and "\n" ends the
// edit. Listeners hear the text on every change and once when an edit ends.
class InputField : public Selectable, public IPointerClickHandler {
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    Ref<Text> textComponent;  // shows the text
    int characterLimit = 0;   // 0: no limit

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();  // ends the edit when focused
    void ProcessTyping(const std::string& typed);

    void OnPointerClick(PointerEvent& eventData) override;
    void OnDisable() override;

private:
    void Apply(std::string text, bool notify);

    std::string text_;
    bool focused_ = false;
};

}  // namespace platform
