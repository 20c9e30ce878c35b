/*
 * Passes text to and from the desktop clipboard through SDL, with text_ as the fallback when SDL's
 * video part is not running or its clipboard holds no text.
 */
#include "platform/system/Clipboard.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/core/World.h"

namespace platform {

Clipboard::Clipboard(World& world) : world_(world) {}

void Clipboard::SetText(const std::string& text) {
    text_ = text;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0) {
        world_.GetLog().Error(std::string("The clipboard could not be set: ") + SDL_GetError());
    }
}

std::string Clipboard::GetText() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        // SDL allocated this text, so SDL_free must release it once it is copied.
        SDL_free(text);
        return copy;
    }
    return text_;
}

std::string TextEditor::SelectedText() const {
    // text is public and may shrink after SelectAll: a selection of 0 to 5 over "hi" is cut to 0
    // to 2.
    const size_t end = std::min(selectionEnd_, text.size());
    const size_t start = std::min(selectionStart_, end);
    return text.substr(start, end - start);
}

void TextEditor::Copy(Clipboard& clipboard) const {
    const std::string selected = SelectedText();
    if (!selected.empty()) clipboard.SetText(selected);
}

}  // namespace platform
