/*
 * Holds a line of text and whether it is being edited. A click or ActivateInputField starts the
 * edit, ProcessTyping changes a copy and commits it through Apply, and DeactivateInputField ends
 * the edit. Apply cuts the text to the limit, updates the label and then notifies.
 */
#include "platform/ui/InputField.h"

#include "platform/ui/Graphic.h"

namespace platform {

namespace {
// Cuts a UTF-8 text after `limit` characters.
std::string Limit(const std::string& text, int limit) {
    if (limit <= 0) return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. With
        // a limit of 2, "aéb" is cut to its first three bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == limit) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

void PopLastCharacter(std::string& text) {
    while (!text.empty()) {
        // Takes bytes off up to and including the lead byte, so "é" goes as a whole.
        const bool continuation = (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
        text.pop_back();
        if (!continuation) break;
    }
}
}  // namespace

void InputField::Apply(std::string text, bool notify) {
    text = Limit(text, characterLimit);
    const bool changed = text != text_;
    text_ = std::move(text);
    if (Text* shown = textComponent.Get()) shown->text = text_;
    if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& text) { Apply(text, true); }
void InputField::SetTextWithoutNotify(const std::string& text) { Apply(text, false); }

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    Select();
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again does not raise
    // onEndEdit twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::ProcessTyping(const std::string& typed) {
    if (!focused_ || !IsInteractable()) return;
    // One call raises at most one change: "ab\b" typed into an empty field reports just "a".
    // Anything after a line break is dropped.
    std::string text = text_;
    for (char c : typed) {
        if (c == '\n' || c == '\r') {
            Apply(text, true);
            DeactivateInputField();
            return;
        }
        if (c == '\b') {
            PopLastCharacter(text);
        } else {
            text.push_back(c);
        }
    }
    Apply(text, true);
}

void InputField::OnPointerClick(PointerEvent& eventData) {
    if (eventData.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnDisable() { DeactivateInputField(); }

}  // namespace platform
