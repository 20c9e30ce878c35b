#pragma once

#include <string>

namespace platform {

class World;

// The system clipboard. With the desktop's window system up the text goes to it; headless it is kept
// for the device alone.
class Clipboard {
public:
    explicit Clipboard(World& world);

    void SetText(const std::string& text);
    std::string GetText() const;

private:
    World& world_;
    std::string text_;
};

// An invisible text buffer through which text reaches the clipboard: set its text, select all, copy.
class TextEditor {
public:
    std::string text;

    void SelectAll() {
        selectionStart_ = 0;
        selectionEnd_ = text.size();
    }
    std::string SelectedText() const;
    // Copies the selection (nothing when it is empty).
    void Copy(Clipboard& clipboard) const;

private:
    size_t selectionStart_ = 0;
    size_t selectionEnd_ = 0;
};

}  // namespace platform
