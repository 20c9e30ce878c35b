/*
 * Looks for the sign-in controller once, at Start, so a name that arrives later is not shown;
 * without a controller the label is blanked.
 */
#include "identity/signin/FindPlayerName.h"

#include "identity/signin/Example.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

void FindPlayerName::Start() {
    const Example* controller = world().FindObjectOfType<Example>();
    if (platform::Text* label = playerNameText.Get()) {
        label->text = controller && !controller->userName.empty() ? controller->userName : std::string();
    }
}
