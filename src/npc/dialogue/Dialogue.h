#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

// A scripted dialogue box: types its lines one character at a time. A tap finishes the line being
// typed or moves on to the next one; a tap on the finished last line hides the box (this object's
// parent).
class Dialogue : public platform::Component {
public:
    platform::Ref<platform::Text> textComponent;
    std::vector<std::string> lines;
    float textSpeed = 0.05f;  // seconds per character
    int index = 0;

    void Start() override;
    void Update() override;

    // Types the first line again, after whatever the label shows now.
    void StartDialogue();
    void NextLine();
    // Appends the current line to the label character by character, `textSpeed` apart.
    platform::Routine TypeLine();

private:
    bool HasLine() const { return index >= 0 && index < static_cast<int>(lines.size()); }
    void StartTyping();
    void HideBox();

    platform::RoutineHandle typing_;
};
