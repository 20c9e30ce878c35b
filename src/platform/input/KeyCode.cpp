/*
 * Turns a key value into text by using its number as an index into a fixed table, so the table
 * must list the names in the enum's order.
 */
#include "platform/input/KeyCode.h"

namespace platform {

const char* KeyCodeName(KeyCode key) {
    static const char* const names[] = {
        "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y", "Z", "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6",
        "Digit7", "Digit8", "Digit9", "Space", "Escape", "Return", "Tab", "Backspace", "Delete", "UpArrow",
        "DownArrow", "LeftArrow", "RightArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
        "LeftAlt", "RightAlt", "Mouse0", "Mouse1", "Mouse2"};
    // Stops the build when a name is missing or extra, but cannot notice two names that are
    // swapped.
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(KeyCode::Count));
    const auto index = static_cast<size_t>(key);
    // A negative value becomes a huge index after the cast, so it also ends at "Unknown".
    return index < static_cast<size_t>(KeyCode::Count) ? names[index] : "Unknown";
}

}  // namespace platform
