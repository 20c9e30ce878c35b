#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

class UiRect;
class Text;

// Measures text for layout. The front end plugs in its font's metrics; tests fix sizes.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The size of the label's text laid out in lines no wider than maxWidth (no wrapping when
    // maxWidth <= 0).
    virtual glm::vec2 Measure(const Text& text, float maxWidth) const = 0;
};

// The headless default: every character is half the font size wide, lines are 1.2 font sizes
// high, lines break at spaces (or inside a word longer than the line) and at line feeds.
class FixedWidthTextMeasurer : public TextMeasurer {
public:
    glm::vec2 Measure(const Text& text, float maxWidth) const override;
};

// Overrides the sizes a layout reads from an object; negative values mean "not set".
class LayoutSize : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;
};

struct Padding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

// Places the children one after another, from the top (vertical) or the left (horizontal).
class LinearLayout : public Component {
public:
    Padding padding;
    float spacing = 0.0f;
    bool controlChildWidth = true;
    bool controlChildHeight = true;
    bool expandChildWidth = true;
    bool expandChildHeight = false;

    virtual int Axis() const = 0;  // 0: horizontal, 1: vertical
};

class VerticalLayout : public LinearLayout {
public:
    int Axis() const override { return 1; }
};

class HorizontalLayout : public LinearLayout {
public:
    int Axis() const override { return 0; }
};

// Places the children in rows of `columns` cells of one size, from the top left, each child sized to
// the cell.
class GridLayout : public Component {
public:
    Padding padding;
    glm::vec2 cellSize{64.0f};
    glm::vec2 spacing{0.0f};
    int columns = 1;  // at least 1
};

enum class FitMode { None, Preferred };

// Sizes its own rectangle to what its content prefers.
class FitToContent : public Component {
public:
    FitMode horizontalFit = FitMode::None;
    FitMode verticalFit = FitMode::None;
};

// Lays out the rectangle's subtree now: widths first, then heights (text wraps at its width).
void RebuildLayoutNow(UiRect& root);

// What a layout reads from an object along an axis.
float PreferredSize(UiRect& rect, int axis);

}  // namespace platform
