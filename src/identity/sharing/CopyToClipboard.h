#pragma once

#include "platform/async/Routine.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/system/Clipboard.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

// The invite button: copies the current room's name to the clipboard and confirms it for a second.
class CopyToClipboard : public platform::Component {
public:
    static constexpr const char* kCopied = "Copied !";
    static constexpr const char* kCaption = "Copy Invite";

    platform::Ref<platform::Text> textToCopy;
    platform::Ref<platform::Button> copyButton;
    platform::TextEditor textEditor;

    void Start() override;
    void OnDestroy() override;

    void CopyText();
    platform::Routine ResetCopy();
};
