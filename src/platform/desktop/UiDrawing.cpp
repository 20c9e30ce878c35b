/*
 * Paints single UI widgets as ImGui draw list geometry, converting from the UI's bottom-left
 * origin to ImGui's top-left one. Images become convex or pie-shaped fans through FillFan, while
 * text, sliders, toggle marks and dropdown rows use ImGui's own primitives. Rotation and scale are
 * left out while painting: PlacementOf works out the combined transform of a graphic, and
 * ApplyPlacement then moves the vertices that graphic has just added. That second step has to run
 * before anything else is added to the list.
 */
#include "platform/desktop/UiDrawing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265f;

Color Lighter(const Color& c, float amount) {
    return Color(c.x + (1.0f - c.x) * amount, c.y + (1.0f - c.y) * amount, c.z + (1.0f - c.z) * amount, c.w);
}

// A polygon of points given as fractions of the rectangle (0, 0 its bottom left, 1, 1 its top right),
// fanned out from its first point, showing the same part of the picture (or the flat colour).
void FillFan(ImDrawList& draw, const Rect& r, int height, const std::vector<ImVec2>& fractions,
             unsigned texture, ImU32 color) {
    const int count = static_cast<int>(fractions.size());
    if (count < 3) return;
    if (texture) draw.PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
    // A flat fill samples the white pixel of the font atlas, so the vertex colour comes out
    // unchanged without switching textures.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    // The reserved counts must match exactly what is written below: n points make n - 2 triangles,
    // so 4 points take 6 indices.
    draw.PrimReserve((count - 2) * 3, count);
    // Read after PrimReserve, which may restart the numbering for a new vertex offset, and before
    // PrimWriteVtx, which advances it.
    const auto base = static_cast<ImDrawIdx>(draw._VtxCurrentIdx);
    for (const ImVec2& f : fractions) {
        const ImVec2 at(r.x + f.x * r.width, static_cast<float>(height) - (r.y + f.y * r.height));
        // Pictures are stored bottom row first, so a fraction is its own texture coordinate.
        draw.PrimWriteVtx(at, texture ? f : white, color);
    }
    // Four points give the triangles 0 1 2 and 0 2 3.
    for (int i = 1; i + 1 < count; ++i) {
        draw.PrimWriteIdx(base);
        draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        draw.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    if (texture) draw.PopTextureID();
}

// A pie swept clockwise from the top by `fill` of a turn. A picture is cut out to the rectangle's edge;
// a flat colour is a disc.
std::vector<ImVec2> RadialFractions(float fill, bool toEdge) {
    const float sweep = 2.0f * kPi * fill;
    std::vector<float> angles;
    constexpr int kSteps = 48;
    // The step count follows the sweep, so arcs stay equally smooth: a quarter fill takes 12
    // steps, and a tiny one still gets 1.
    const int steps = std::max(1, static_cast<int>(std::ceil(kSteps * fill)));
    for (int i = 0; i <= steps; ++i)
        angles.push_back(sweep * static_cast<float>(i) / static_cast<float>(steps));
    if (toEdge) {
        // The rectangle's corners, in fractions, lie at 45, 135, 225 and 315 degrees. Those inside
        // the sweep are added as points of their own, or a segment passing a corner could cut it
        // off; sorting puts them back in sweep order for the fan.
        for (float corner = kPi * 0.25f; corner < sweep; corner += kPi * 0.5f) angles.push_back(corner);
        std::sort(angles.begin(), angles.end());
    }
    std::vector<ImVec2> points{ImVec2(0.5f, 0.5f)};
    for (float a : angles) {
        // Sine for x and cosine for y make angle 0 point up and growing angles turn clockwise.
        const float dx = std::sin(a);
        const float dy = std::cos(a);
        // Stretches the direction until its longer component reaches the edge. At 45 degrees both
        // are 0.707, so the reach is 0.707 and the point lands on the corner (1, 1).
        const float reach = toEdge ? 0.5f / std::max(std::fabs(dx), std::fabs(dy)) : 0.5f;
        points.emplace_back(0.5f + dx * reach, 0.5f + dy * reach);
    }
    return points;
}

// The rectangle a picture fills when it keeps its aspect: as large as fits, centred.
Rect Fitted(const Rect& r, const ImagePicture& picture) {
    // Without usable sizes there is no aspect to keep, and the divisions below would fail.
    if (picture.width <= 0 || picture.height <= 0 || r.width <= 0.0f || r.height <= 0.0f) return r;
    // The tighter side decides: a 200 x 100 picture in a 100 x 100 rectangle is scaled by 0.5 to
    // 100 x 50 and moved up by 25.
    const float scale =
        std::min(r.width / static_cast<float>(picture.width), r.height / static_cast<float>(picture.height));
    const float w = static_cast<float>(picture.width) * scale;
    const float h = static_cast<float>(picture.height) * scale;
    return Rect{r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

// The turn about z in radians, read from where the rotation takes the x axis. A quarter turn takes
// it to (0, 1), giving pi / 2.
float ZAngle(const glm::quat& rotation) {
    const glm::vec3 x = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::atan2(x.y, x.x);
}

}  // namespace

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }

// The top edge is y + height from the bottom: a rectangle at y 100 and 50 high on a 720 pixel
// screen starts at 570 in ImGui's terms.
ImVec2 TopLeft(const Rect& r, int height) {
    return ImVec2(r.x, static_cast<float>(height) - (r.y + r.height));
}

void PaintImage(ImDrawList& draw, const Image& image, const ImagePicture& picture, const Color& tint,
                const Rect& rect, int height) {
    const Rect r = image.preserveAspect && picture.texture ? Fitted(rect, picture) : rect;
    const ImU32 color = ToImColor(tint);
    const bool filled = image.type == ImageType::Filled;
    // An image that isn't of the filled type takes the horizontal path with a fill of 1, which is
    // the whole rectangle.
    const float fill = filled ? image.GetFillAmount() : 1.0f;
    if (fill <= 0.0f) return;
    switch (filled ? image.fillMethod : FillMethod::Horizontal) {
        case FillMethod::Horizontal:
            // The points double as texture coordinates, so a fill of 0.25 shows the left quarter
            // of the picture rather than squeezing it all in.
            FillFan(draw, r, height, {ImVec2(0, 0), ImVec2(fill, 0), ImVec2(fill, 1), ImVec2(0, 1)},
                    picture.texture, color);
            break;
        case FillMethod::Vertical:
            FillFan(draw, r, height, {ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, fill), ImVec2(0, fill)},
                    picture.texture, color);
            break;
        // Any other fill method is drawn as a pie from the top.
        default:
            FillFan(draw, r, height, RadialFractions(fill, picture.texture != 0), picture.texture, color);
    }
}

ImVec2 PaintText(ImDrawList& draw, const Text& text, const Color& tint, const Rect& r, int height) {
    ImFont* font = ImGui::GetFont();
    const float size = std::max(1.0f, text.fontSize);
    const float wrap = text.wrap ? r.width : 0.0f;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, text.text.c_str());
    const ImVec2 min = TopLeft(r, height);
    // Relies on the alignment values running row by row in threes: 5 gives 5 % 3 = 2 and 5 / 3 =
    // 1, so the factors 1 and 0.5 mean right and middle.
    const int anchor = static_cast<int>(text.alignment);
    const float fx = (anchor % 3) * 0.5f;  // left, centre, right
    const float fy = (anchor / 3) * 0.5f;  // upper, middle, lower
    const ImVec2 at(min.x + (r.width - extent.x) * fx, min.y + (r.height - extent.y) * fy);
    if (!text.text.empty()) draw.AddText(font, size, at, ToImColor(tint), text.text.c_str(), nullptr, wrap);
    // Without a line break rfind returns npos, and adding 1 wraps to 0, so the whole text is
    // measured.
    const float lastLine =
        font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.text.c_str() + text.text.rfind('\n') + 1).x;
    // Text taller than one and a half font sizes has more than one line, so the end is taken from
    // the last line's width instead of the widest one's.
    return ImVec2(at.x + (extent.y > size * 1.5f ? lastLine : extent.x), at.y + extent.y);
}

void PaintSliderValue(ImDrawList& draw, const Slider& slider, const Color& tint, const Rect& r, int height) {
    const ImVec2 min = TopLeft(r, height);
    const float value = std::clamp(slider.GetNormalizedValue(), 0.0f, 1.0f);
    // The bar is thinner than the slider by a quarter of its height at each side, at most 6
    // pixels: 4 for a height of 16, 6 for 40.
    const float inset = std::min(r.height * 0.25f, 6.0f);
    draw.AddRectFilled(ImVec2(min.x, min.y + inset),
                       ImVec2(min.x + r.width * value, min.y + r.height - inset),
                       ToImColor(Lighter(tint, 0.45f)));
    // The knob is centred on the value, so at 0 and 1 half of it reaches past the rectangle.
    draw.AddCircleFilled(ImVec2(min.x + r.width * value, min.y + r.height * 0.5f), r.height * 0.5f,
                         ToImColor(Lighter(tint, 0.8f)), 20);
}

void PaintToggleMark(ImDrawList& draw, const Rect& r, int height) {
    const ImVec2 min = TopLeft(r, height);
    // Sized by the shorter side, so the mark keeps its shape in a wide toggle and sits at its left
    // end.
    const float side = std::min(r.width, r.height);
    const ImVec2 a(min.x + side * 0.2f, min.y + r.height * 0.5f);
    const ImVec2 b(min.x + side * 0.42f, min.y + r.height * 0.5f + side * 0.25f);
    const ImVec2 c(min.x + side * 0.82f, min.y + r.height * 0.5f - side * 0.3f);
    draw.AddLine(a, b, IM_COL32(30, 30, 30, 255), side * 0.12f);
    draw.AddLine(b, c, IM_COL32(30, 30, 30, 255), side * 0.12f);
}

void PaintOpenList(ImDrawList& draw, const Dropdown& dropdown, int height) {
    const int count = static_cast<int>(dropdown.Options().size());
    for (int i = 0; i < count; ++i) {
        const Rect r = dropdown.EntryRect(i);
        const ImVec2 min = TopLeft(r, height);
        const ImVec2 max(min.x + r.width, min.y + r.height);
        draw.AddRectFilled(
            min, max, i == dropdown.GetValue() ? IM_COL32(200, 215, 240, 255) : IM_COL32(245, 245, 245, 255));
        draw.AddRect(min, max, IM_COL32(120, 120, 120, 255));
        // Half the row height within limits: a 30 pixel row gets 15, an 80 pixel one stops at 28.
        const float size = std::clamp(r.height * 0.5f, 10.0f, 28.0f);
        const std::string& label = dropdown.Options()[static_cast<size_t>(i)].text;
        draw.AddText(ImGui::GetFont(), size, ImVec2(min.x + 8.0f, min.y + (r.height - size) * 0.5f),
                     IM_COL32(20, 20, 20, 255), label.c_str());
    }
}

UiPlacement PlacementOf(const Graphic& graphic) {
    UiPlacement placement;
    const Canvas* rootCanvas = graphic.canvas() ? graphic.canvas()->RootCanvas() : nullptr;
    const GameObject* stop = rootCanvas ? &rootCanvas->gameObject() : nullptr;
    // Walks from the graphic up to the root canvas, whose own transform is not applied.
    for (GameObject* go = &graphic.gameObject(); go && go != stop; go = go->ParentObject()) {
        const Transform& t = go->transform();
        const glm::vec3 scale = t.GetLocalScale();
        const float angle = ZAngle(t.GetLocalRotation());
        // Objects that neither turn nor scale are passed over, so an ordinary widget keeps
        // identity set and ApplyPlacement has nothing to do.
        if (std::fabs(angle) < 1e-5f && scale.x == 1.0f && scale.y == 1.0f) continue;
        const UiRect* rect = go->GetComponent<UiRect>();
        if (!rect) continue;
        // About the object's pivot: p + A (v - p), after what the objects below it did.
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // glm takes columns, so this is a counterclockwise turn with y up.
        const glm::mat2 turn(c, s, -s, c);
        const glm::mat2 a = turn * glm::mat2(scale.x, 0.0f, 0.0f, scale.y);
        const glm::vec2 pivot = rect->ScreenPosition();
        placement.linear = a * placement.linear;
        // Each parent's transform goes on the left because it acts on the result of its children.
        // Scaling by 2 about the pivot (100, 50) gives the offset (-100, -50), which leaves the
        // pivot in place and moves (110, 50) to (120, 50).
        placement.offset = a * placement.offset + (pivot - a * pivot);
        placement.identity = false;
    }
    return placement;
}

void ApplyPlacement(ImDrawList& draw, int firstVertex, const UiPlacement& placement, int height) {
    if (placement.identity) return;
    const float h = static_cast<float>(height);
    // Runs to the end of the buffer, so anything painted after firstVertex moves too.
    for (int i = firstVertex; i < draw.VtxBuffer.Size; ++i) {
        ImVec2& pos = draw.VtxBuffer[i].pos;
        // Placements are in y-up pixels, so each vertex is flipped before the transform and
        // flipped back after it.
        const glm::vec2 moved = placement.Apply(glm::vec2(pos.x, h - pos.y));
        pos = ImVec2(moved.x, h - moved.y);
    }
}

}  // namespace platform
