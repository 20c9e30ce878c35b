/*
 * Keeps the options, the chosen index and whether the list is open. SetValue and its silent twin
 * go through Apply, which clamps the index, refreshes the caption and then notifies; ClearOptions
 * resets the index itself and tells no listener. Show and Hide keep the expanded flag in step with
 * the event system's record of the open dropdown, which binds the next press to the list. A
 * release on an entry comes back as SelectOption.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& text : texts) options_.push_back(OptionData{text, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

std::optional<std::string> Dropdown::OptionText(int index) const {
    if (index < 0 || index >= static_cast<int>(options_.size())) {
        world().GetLog().Error("Dropdown \"" + name() + "\" has no option " + std::to_string(index) + " (" +
                               std::to_string(options_.size()) + " options).");
        return std::nullopt;
    }
    return options_[static_cast<size_t>(index)].text;
}

void Dropdown::Apply(int value, bool notify) {
    // With no options last is 0, so the value stays 0; with three options a request for 7 becomes
    // 2.
    const int last = std::max(0, static_cast<int>(options_.size()) - 1);
    value = std::clamp(value, 0, last);
    const bool changed = value != value_;
    value_ = value;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int value) { Apply(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { Apply(value, false); }

void Dropdown::RefreshShownValue() {
    Text* caption = captionText.Get();
    if (!caption) return;
    caption->text = value_ < static_cast<int>(options_.size()) ? options_[static_cast<size_t>(value_)].text : "";
}

void Dropdown::Show() {
    if (!IsInteractable()) return;
    expanded_ = true;
    world().GetService<EventSystem>().SetOpenDropdown(this);
}

void Dropdown::Hide() {
    expanded_ = false;
    // Clears only this dropdown's own record, so hiding or disabling it does not cut off another
    // list opened since.
    if (EventSystem* events = world().FindService<EventSystem>(); events && events->OpenDropdown() == this) {
        events->SetOpenDropdown(nullptr);
    }
}

Rect Dropdown::EntryRect(int index) const {
    const Rect own = RectOf(gameObject()).ScreenRect();
    // With own.y at 100 and a height of 20, entry 0 gets y 80 and entry 1 gets y 60.
    return Rect{own.x, own.y - own.height * static_cast<float>(index + 1), own.width, own.height};
}

int Dropdown::EntryAt(glm::vec2 screenPosition) const {
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        if (EntryRect(i).Contains(screenPosition)) return i;
    }
    return -1;
}

bool Dropdown::SelectOption(int index) {
    if (!expanded_) {
        world().GetLog().Warning("Dropdown \"" + name() + "\": an option was chosen while the list was closed; ignored.");
        return false;
    }
    if (!OptionText(index)) return false;
    // Closed first, so a listener raised by SetValue already finds the list closed.
    Hide();
    SetValue(index);
    return true;
}

void Dropdown::OnPointerClick(PointerEvent& eventData) {
    if (eventData.button != PointerButton::Left || !IsInteractable()) return;
    if (expanded_) {
        Hide();
    } else {
        Show();
    }
}

}  // namespace platform
