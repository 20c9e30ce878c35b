#pragma once

// The three quality levels the quality dropdowns offer, numbered like the engine's levels.
enum class QualityLevel { Low = 0, Medium = 1, High = 2 };

// The level for a dropdown value or a stored number; false for anything but 0, 1 or 2.
inline bool ToQualityLevel(int value, QualityLevel& level) {
    if (value < 0 || value > 2) return false;
    level = static_cast<QualityLevel>(value);
    return true;
}
