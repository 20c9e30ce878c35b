/*
 * Connects the button to CopyText, which copies through the text editor and then starts ResetCopy
 * to bring the caption back. The listener is added with this component as its owner, which is how
 * OnDestroy finds it again.
 */
#include "identity/sharing/CopyToClipboard.h"

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkRoom.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

using namespace platform;
using net::NetworkClient;
using net::NetworkRoom;

void CopyToClipboard::Start() {
    if (Button* button = copyButton.Get()) button->onClick.AddListener([this] { CopyText(); }, this);
}

void CopyToClipboard::OnDestroy() {
    if (Button* button = copyButton.Get()) button->onClick.RemoveListeners(this);
}

void CopyToClipboard::CopyText() {
    NetworkClient& network = world().GetService<NetworkClient>();
    NetworkRoom* room = network.CurrentRoom();
    if (!network.InRoom() || !room) return;  // nothing to invite to
    textEditor.text = room->Name();
    textEditor.SelectAll();
    textEditor.Copy(world().GetService<Clipboard>());
    if (Text* label = textToCopy.Get()) label->text = kCopied;
    StartCoroutine(ResetCopy());
}

Routine CopyToClipboard::ResetCopy() {
    const WaitForSeconds oneSecond{1.0f};
    co_await oneSecond;
    // Looked up again after the wait, since the label may have gone in that second.
    if (Text* label = textToCopy.Get()) label->text = kCaption;
}
