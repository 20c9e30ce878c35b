/*
 * Sizes and places the rectangles of a UI subtree, one axis at a time. The horizontal pass covers
 * the whole tree before the vertical one starts, because the height of wrapped text depends on its
 * final width. Within a pass, a rectangle settles its own size, then places its children, then
 * descends into them. Sizes wanted by content come from PreferredSize, which recurses the other
 * way, adding up children to answer for their parent. Results are not cached, so each rebuild
 * measures afresh.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"

namespace platform {

// Every byte counts as half the font size wide and every line as 1.2 times it high: at size 14, 7
// by 16.8. A maxWidth of 0 or less turns wrapping off.
glm::vec2 FixedWidthTextMeasurer::Measure(const Text& label, float maxWidth) const {
    const float charWidth = label.fontSize * 0.5f;
    const float lineHeight = label.fontSize * 1.2f;
    // At least one character per line, or the loop below would take nothing and never finish.
    const size_t perLine = maxWidth > 0.0f ? std::max<size_t>(1, static_cast<size_t>(maxWidth / charWidth)) : SIZE_MAX;
    size_t lines = 0;
    size_t widest = 0;
    size_t start = 0;
    const std::string& text = label.text;
    // Using <= gives empty text one line and lets a trailing newline add an empty one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        // Break the paragraph into lines of at most perLine characters, at spaces where possible.
        do {
            size_t take = std::min(paragraph.size(), perLine);
            if (take < paragraph.size()) {
                // The search includes the position just past the line, so a word that fits exactly
                // stays whole: "hello world" at 5 per line gives "hello" and "world". A space at
                // index 0 is refused, as it would produce an empty line; a word with no usable
                // space is cut.
                const size_t space = paragraph.rfind(' ', take);
                if (space != std::string::npos && space > 0) take = space;
            }
            widest = std::max(widest, take);
            ++lines;
            paragraph.erase(0, take);
            if (!paragraph.empty() && paragraph.front() == ' ') paragraph.erase(0, 1);
        } while (!paragraph.empty());
        start = end + 1;
    }
    return glm::vec2(static_cast<float>(widest) * charWidth, static_cast<float>(lines) * lineHeight);
}

namespace {

// Placing and measuring both use this list, so a parent's preferred size counts the same children
// that it lays out.
std::vector<UiRect*> LayoutChildren(UiRect& rect) {
    std::vector<UiRect*> children;
    for (Transform* child : rect.transform().Children()) {
        GameObject& go = child->gameObject();
        if (!go.activeInHierarchy()) continue;
        auto* childRect = go.GetComponent<UiRect>();
        if (!childRect) continue;
        if (auto* element = go.GetComponent<LayoutSize>(); element && element->enabled() && element->ignoreLayout) continue;
        children.push_back(childRect);
    }
    return children;
}

LinearLayout* GroupOf(UiRect& rect) {
    auto* group = rect.gameObject().GetComponent<LinearLayout>();
    return group && group->enabled() ? group : nullptr;
}

GridLayout* GridOf(UiRect& rect) {
    auto* grid = rect.gameObject().GetComponent<GridLayout>();
    return grid && grid->enabled() ? grid : nullptr;
}

// Row (axis 1) or column (axis 0) of the child at `index` in a grid of `columns`.
int GridCell(int index, int columns, int axis) { return axis == 0 ? index % columns : index / columns; }

float Along(const Padding& p, int axis) { return axis == 0 ? p.left + p.right : p.top + p.bottom; }

void SetSize(UiRect& rect, int axis, float size) { rect.SetScreenSize(axis, std::max(0.0f, size)); }

// Lays out one axis of the subtree, parents before children.
void LayoutAxis(UiRect& rect, int axis) {
    // The fitter goes first because the group below reads this rectangle's size to find the room
    // inside the padding.
    if (auto* fitter = rect.gameObject().GetComponent<FitToContent>(); fitter && fitter->enabled()) {
        const FitMode mode = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
        if (mode != FitMode::None) SetSize(rect, axis, PreferredSize(rect, axis));
    }
    if (LinearLayout* group = GroupOf(rect)) {
        const std::vector<UiRect*> children = LayoutChildren(rect);
        const Padding& p = group->padding;
        const float inner = rect.ScreenSize()[axis] - Along(p, axis);
        const bool control = axis == 0 ? group->controlChildWidth : group->controlChildHeight;
        const bool expand = axis == 0 ? group->expandChildWidth : group->expandChildHeight;
        const RectEdge edge = axis == 0 ? RectEdge::Left : RectEdge::Top;
        const float start = axis == 0 ? p.left : p.top;
        // Along the group's own axis children follow one another: with left padding 10, spacing 5
        // and widths 30 and 40, they start at 10 and 45. The expand flags play no part here.
        if (group->Axis() == axis) {
            float cursor = start;
            for (UiRect* child : children) {
                const float size = control ? PreferredSize(*child, axis) : child->ScreenSize()[axis];
                child->PinToParentEdge(edge, cursor, size);
                cursor += size + group->spacing;
            }
        } else {
            for (UiRect* child : children) {
                float size = child->ScreenSize()[axis];
                // Across the axis a controlled child fills the room or takes its preferred size up
                // to that room: with 100 inside, a preferred 140 becomes 100 and 60 stays 60.
                if (control) size = expand ? inner : std::min(PreferredSize(*child, axis), inner);
                child->PinToParentEdge(edge, start, size);
            }
        }
    }
    if (GridLayout* grid = GridOf(rect)) {
        // Keeps GridCell from dividing by zero.
        const int columns = std::max(1, grid->columns);
        const RectEdge edge = axis == 0 ? RectEdge::Left : RectEdge::Top;
        const float start = axis == 0 ? grid->padding.left : grid->padding.top;
        const float step = grid->cellSize[axis] + grid->spacing[axis];
        int index = 0;
        for (UiRect* child : LayoutChildren(rect)) {
            // With 3 columns, index 4 is column 1, row 1; cells 50 wide, spacing 4 and left
            // padding 10 put it at 10 + 54 = 64.
            const float offset = start + step * static_cast<float>(GridCell(index++, columns, axis));
            child->PinToParentEdge(edge, offset, grid->cellSize[axis]);
        }
    }
    // Goes through all children, including inactive ones and those that ignore layout, so their
    // contents are arranged too. A child without a UiRect ends the descent on its branch.
    for (Transform* child : rect.transform().Children()) {
        if (auto* childRect = child->gameObject().GetComponent<UiRect>()) LayoutAxis(*childRect, axis);
    }
}

}  // namespace

// The first source that applies wins: an explicit LayoutSize, a linear group, a grid, a text
// label, and last the current size. A negative preferred value means unset and falls through.
float PreferredSize(UiRect& rect, int axis) {
    GameObject& go = rect.gameObject();
    if (auto* element = go.GetComponent<LayoutSize>(); element && element->enabled()) {
        const float preferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
        if (preferred >= 0.0f) return preferred;
    }
    if (LinearLayout* group = GroupOf(rect)) {
        float total = Along(group->padding, axis);
        const std::vector<UiRect*> children = LayoutChildren(rect);
        if (group->Axis() == axis) {
            for (UiRect* child : children) total += PreferredSize(*child, axis);
            // The subtraction is unsigned and would wrap around with no children.
            if (!children.empty()) total += group->spacing * static_cast<float>(children.size() - 1);
        } else {
            float widest = 0.0f;
            for (UiRect* child : children) widest = std::max(widest, PreferredSize(*child, axis));
            total += widest;
        }
        return total;
    }
    if (GridLayout* grid = GridOf(rect)) {
        const int columns = std::max(1, grid->columns);
        const int count = static_cast<int>(LayoutChildren(rect).size());
        // Rows round up: 7 children in 3 columns need (7 + 2) / 3 = 3. Fewer children than columns
        // narrow the width to the cells in use.
        const int cells = axis == 0 ? std::min(count, columns) : (count + columns - 1) / columns;
        const float gaps = cells > 0 ? grid->spacing[axis] * static_cast<float>(cells - 1) : 0.0f;
        return Along(grid->padding, axis) + grid->cellSize[axis] * static_cast<float>(cells) + gaps;
    }
    if (auto* label = go.GetComponent<Text>(); label && label->enabled()) {
        const TextMeasurer& measurer = go.world().GetService<EventSystem>().GetTextMeasurer();
        if (axis == 0) return measurer.Measure(*label, 0.0f).x;
        // Reads the current width, so a caller that asks for a height must have settled the width
        // first.
        return measurer.Measure(*label, label->wrap ? rect.ScreenSize().x : 0.0f).y;
    }
    return rect.ScreenSize()[axis];
}

void RebuildLayoutNow(UiRect& root) {
    LayoutAxis(root, 0);
    LayoutAxis(root, 1);
}

}  // namespace platform
