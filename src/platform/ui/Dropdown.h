#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"

namespace platform {

struct Sprite;
class Text;

// A choice among options. The value is kept among the option indexes (0 with no options);
// listeners hear only real changes. A click opens the list; choosing an entry sets the value and
// closes it. The caption label shows the chosen option's text.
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

    void OnPointerClick(PointerEvent& eventData) override;

private:
    void Apply(int value, bool notify);

    std::vector<OptionData> options_;
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace platform
