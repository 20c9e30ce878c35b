/*
 * Types lines with a coroutine while Update() watches for taps. Both work on the same label and
 * index, and the label matching the current line is what marks it as finished. StartTyping() stops
 * the running coroutine before it starts the next.
 */
#include "npc/dialogue/Dialogue.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

using namespace platform;

namespace {

// Bytes of the UTF-8 character that starts at `at`, so a letter is never shown half-typed.
size_t CharacterLength(const std::string& text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    // The lead byte tells the length: 0xC3 is below 0xE0 but at least 0xC0, so it opens a two-byte
    // character.
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    // Text cut off inside a character must not push the position past its end.
    return std::min(length, text.size() - at);
}

bool PrimaryPressed(const Input& input) {
    if (input.GetMouseButtonDown(0)) return true;
    // Just the first touch counts, and just in its Began phase, so a held finger is one tap.
    return input.TouchCount() > 0 && input.Touches().front().phase == TouchPhase::Began;
}

}  // namespace

void Dialogue::Start() {
    if (Text* label = textComponent.Get()) label->text.clear();
    index = 0;
    StartTyping();
}

void Dialogue::Update() {
    if (!PrimaryPressed(world().GetService<Input>())) return;
    Text* label = textComponent.Get();
    if (!label || !HasLine()) {
        // Nothing to show: the tap just closes the box.
        HideBox();
        return;
    }
    if (label->text == lines[index]) {
        NextLine();
    } else {
        // The coroutine must stop first, or it would append further characters to the completed
        // line.
        StopCoroutine(typing_);
        label->text = lines[index];
    }
}

void Dialogue::StartDialogue() {
    index = 0;
    StartTyping();
}

void Dialogue::NextLine() {
    // The size is cast before subtracting, so an empty list gives -1 and hides the box instead of
    // wrapping around.
    if (index >= static_cast<int>(lines.size()) - 1) {
        HideBox();
        return;
    }
    ++index;
    if (Text* label = textComponent.Get()) label->text.clear();
    StartTyping();
}

void Dialogue::StartTyping() {
    // One typist at a time, or two routines would interleave their characters.
    StopCoroutine(typing_);
    typing_ = StartCoroutine(TypeLine());
}

Routine Dialogue::TypeLine() {
    if (!HasLine()) co_return;
    // A copy keeps the text and its length steady across the waits, even if the lines or the index
    // change.
    const std::string line = lines[index];
    for (size_t at = 0; at < line.size();) {
        const size_t length = CharacterLength(line, at);
        if (Text* label = textComponent.Get()) label->text.append(line, at, length);
        at += length;
        const WaitForSeconds wait{textSpeed};
        co_await wait;
    }
}

// Without a parent, this object itself is hidden.
void Dialogue::HideBox() {
    Transform* parent = transform().GetParent();
    GameObject& box = parent ? parent->gameObject() : gameObject();
    box.SetActive(false);
}
