#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

namespace platform {

struct Sprite;
class Text;

// A choice among options. The value is kept among the option indexes (0 with no options);
// listeners hear only real changes. A click opens the list: its entries are stacked under the
// dropdown, one dropdown-height each, over everything else. While it is open a tap on an entry
// chooses it and any other tap only closes the list. The caption label shows the chosen option.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    UiEvent<int> onValueChanged;
    Ref<Text> captionText;

    const std::vector<OptionData>& Options() const { return options_; }
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void ClearOptions();
    // The text of an option; an index outside the options logs an error and gives nothing.
    std::optional<std::string> OptionText(int index) const;

    int GetValue() const { return value_; }
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    void RefreshShownValue();

    bool IsExpanded() const { return expanded_; }
    void Show();
    void Hide();
    // The player picks an entry of the open list.
    bool SelectOption(int index);
    // Where entry `index` of the open list lies on the screen, and the entry at a screen point (-1: none).
    Rect EntryRect(int index) const;
    int EntryAt(glm::vec2 screenPosition) const;

    void OnPointerClick(PointerEvent& eventData) override;
    void OnDisable() override { Hide(); }

private:
    void Apply(int value, bool notify);

    std::vector<OptionData> options_;
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace platform
