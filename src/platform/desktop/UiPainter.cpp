/*
 * Rebuilds the whole UI as ImGui draw commands each frame and renders them over whatever is
 * already in the framebuffer. Widgets go to ImGui's background list in the event system's order,
 * followed by the open dropdown; overlay pictures go to the foreground list, which ImGui renders
 * last. Widget rectangles are flipped from a bottom-left to a top-left origin on the way. Painting
 * does nothing until initialization has succeeded, and the GL context must stay current from then
 * until destruction.
 */
#include "platform/desktop/UiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiRect.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265f;

ImU32 ToImColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w));
}

// UI rectangles have their origin at the bottom left; ImGui's is at the top left.
ImVec2 TopLeft(const Rect& r, int height) { return ImVec2(r.x, static_cast<float>(height) - (r.y + r.height)); }

// Draws a flat rectangle or pie in the tint colour. Images that are not Filled take the Horizontal
// branch with a fill of 1, which is the full rectangle.
void PaintImage(ImDrawList& draw, const Image& image, const Color& tint, const Rect& r, int height) {
    const ImVec2 min = TopLeft(r, height);
    const ImVec2 max(min.x + r.width, min.y + r.height);
    const ImU32 color = ToImColor(tint);
    const float fill = image.type == ImageType::Filled ? image.GetFillAmount() : 1.0f;
    if (fill <= 0.0f) return;
    switch (image.type == ImageType::Filled ? image.fillMethod : FillMethod::Horizontal) {
        case FillMethod::Horizontal: draw.AddRectFilled(min, ImVec2(min.x + r.width * fill, max.y), color); break;
        // The fill grows from the bottom edge: y runs down here, so a 100 high image at 0.25
        // starts 25 above max.y.
        case FillMethod::Vertical: draw.AddRectFilled(ImVec2(min.x, max.y - r.height * fill), max, color); break;
        default: {
            // Radial fills sweep clockwise from the top, as a pie.
            const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
            const float radius = std::min(r.width, r.height) * 0.5f;
            // Angle 0 points right and angles grow clockwise because y runs down, so -pi/2 is the
            // top. A fill of 0.25 ends at angle 0, on the right.
            const float start = -kPi * 0.5f;
            draw.PathLineTo(centre);
            draw.PathArcTo(centre, radius, start, start + 2.0f * kPi * fill, 32);
            draw.PathFillConvex(color);
        }
    }
}

// Where the text ends, for the caret of a field being edited.
ImVec2 PaintText(ImDrawList& draw, const Text& text, const Color& tint, const Rect& r, int height) {
    ImFont* font = ImGui::GetFont();
    const float size = std::max(1.0f, text.fontSize);
    const float wrap = text.wrap ? r.width : 0.0f;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, text.text.c_str());
    const ImVec2 min = TopLeft(r, height);
    // The alignment counts row by row, three to a row: 5 gives column 2 and row 1, so fx is 1 and
    // fy is 0.5, the middle right.
    const int anchor = static_cast<int>(text.alignment);
    const float fx = (anchor % 3) * 0.5f;  // left, centre, right
    const float fy = (anchor / 3) * 0.5f;  // upper, middle, lower
    const ImVec2 at(min.x + (r.width - extent.x) * fx, min.y + (r.height - extent.y) * fy);
    if (!text.text.empty()) draw.AddText(font, size, at, ToImColor(tint), text.text.c_str(), nullptr, wrap);
    // Without a line break rfind gives npos, and npos + 1 wraps to 0, so the whole text is
    // measured.
    const float lastLine = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.text.c_str() + text.text.rfind('\n') + 1).x;
    // One line is about one font size high, so a height above 1.5 sizes means several lines. The
    // caret then follows the width of the last line, not that of the widest.
    return ImVec2(at.x + (extent.y > size * 1.5f ? lastLine : extent.x), at.y + extent.y);
}

// Moves each colour channel the given part of the way to 1 and keeps alpha, so a faded tint stays
// faded: 0.2 lightened by 0.45 becomes 0.56.
Color Lighter(const Color& c, float amount) {
    return Color(c.x + (1.0f - c.x) * amount, c.y + (1.0f - c.y) * amount, c.z + (1.0f - c.z) * amount, c.w);
}

// The value of a slider over its own picture: the filled part from the left and the knob at the value.
void PaintSliderValue(ImDrawList& draw, const Slider& slider, const Color& tint, const Rect& r, int height) {
    const ImVec2 min = TopLeft(r, height);
    const float value = std::clamp(slider.GetNormalizedValue(), 0.0f, 1.0f);
    // The bar is thinner than the slider by a quarter of its height on each side, at most 6
    // pixels: a height of 20 gives 5, a height of 40 gives 6.
    const float inset = std::min(r.height * 0.25f, 6.0f);
    draw.AddRectFilled(ImVec2(min.x, min.y + inset), ImVec2(min.x + r.width * value, min.y + r.height - inset),
                       ToImColor(Lighter(tint, 0.45f)));
    // The knob is centred on the value, so at 0 and 1 half of it reaches past the slider's
    // rectangle.
    draw.AddCircleFilled(ImVec2(min.x + r.width * value, min.y + r.height * 0.5f), r.height * 0.5f,
                         ToImColor(Lighter(tint, 0.8f)), 20);
}

// A toggle without a check-mark graphic of its own shows its state with a drawn mark.
void PaintToggleMark(ImDrawList& draw, const Rect& r, int height) {
    const ImVec2 min = TopLeft(r, height);
    // The mark is sized by the shorter side and starts from the left edge, so in a wide toggle it
    // sits at the left like a check box.
    const float side = std::min(r.width, r.height);
    const ImVec2 a(min.x + side * 0.2f, min.y + r.height * 0.5f);
    const ImVec2 b(min.x + side * 0.42f, min.y + r.height * 0.5f + side * 0.25f);
    const ImVec2 c(min.x + side * 0.82f, min.y + r.height * 0.5f - side * 0.3f);
    draw.AddLine(a, b, IM_COL32(30, 30, 30, 255), side * 0.12f);
    draw.AddLine(b, c, IM_COL32(30, 30, 30, 255), side * 0.12f);
}

// The open list of a dropdown, over everything: one row per option, the chosen one marked.
void PaintOpenList(ImDrawList& draw, const Dropdown& dropdown, int height) {
    const int count = static_cast<int>(dropdown.Options().size());
    for (int i = 0; i < count; ++i) {
        const Rect r = dropdown.EntryRect(i);
        const ImVec2 min = TopLeft(r, height);
        const ImVec2 max(min.x + r.width, min.y + r.height);
        draw.AddRectFilled(min, max, i == dropdown.GetValue() ? IM_COL32(200, 215, 240, 255) : IM_COL32(245, 245, 245, 255));
        draw.AddRect(min, max, IM_COL32(120, 120, 120, 255));
        // Text takes half the row height within 10 to 28 pixels and is centred vertically: a row
        // of 30 gives size 15 with 7.5 above it.
        const float size = std::clamp(r.height * 0.5f, 10.0f, 28.0f);
        const std::string& label = dropdown.Options()[static_cast<size_t>(i)].text;
        draw.AddText(ImGui::GetFont(), size, ImVec2(min.x + 8.0f, min.y + (r.height - size) * 0.5f),
                     IM_COL32(20, 20, 20, 255), label.c_str());
    }
}

// The rectangle a graphic inside a scroll view is cut to: the view's viewport.
bool ScrollClip(const Graphic& graphic, Rect& clip) {
    const ScrollView* scroll = graphic.gameObject().GetComponentInParent<ScrollView>();
    // A graphic on the scroll view's own object is not clipped, since it is the frame around the
    // content. The clip is left unset when the result is false.
    if (!scroll || &scroll->gameObject() == &graphic.gameObject()) return false;
    const UiRect* view = scroll->viewport.Get();
    // Without a viewport the scroll view's own rectangle does the clipping.
    clip = (view ? *view : RectOf(scroll->gameObject())).ScreenRect();
    return true;
}

}  // namespace

UiPainter::UiPainter(Log& log) : textures_(log) {}

UiPainter::~UiPainter() {
    // After a failed or skipped Initialize there is no context to tear down. The backend has to go
    // before the context it keeps its state in.
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

bool UiPainter::Initialize() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of ImGui's own is saved
    ready_ = ImGui_ImplOpenGL3_Init("#version 330");
    // Destroying the context here leaves nothing behind on failure, which is what the destructor's
    // check of ready_ relies on.
    if (!ready_) ImGui::DestroyContext();
    return ready_;
}

void UiPainter::Paint(World& world, int width, int height, float deltaTime) {
    if (!ready_ || width <= 0 || height <= 0) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui asserts on a time step that is not positive, so a paused or first frame counts as 1/60
    // s.
    io.DeltaTime = deltaTime > 0.0f ? deltaTime : 1.0f / 60.0f;
    // The backend's new frame comes first because it creates the GL objects, such as its shaders,
    // that drawing needs.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    EventSystem& events = world.GetService<EventSystem>();
    const float time = world.TimeNow();
    for (Graphic* graphic : events.DrawList()) {
        const Rect r = graphic->rectTransform().ScreenRect();
        Rect clip;
        const bool clipped = ScrollClip(*graphic, clip);
        if (clipped) {
            const ImVec2 min = TopLeft(clip, height);
            // The last argument intersects the new clip with the current one, so nothing is drawn
            // outside the window. Each push needs the PopClipRect at the end of the loop body.
            draw.PushClipRect(min, ImVec2(min.x + clip.width, min.y + clip.height), true);
        }
        // A widget the player cannot use is drawn faded.
        const Selectable* widget = graphic->GetComponentInParent<Selectable>();
        const bool faded = widget && !widget->IsInteractable();
        Color tint = graphic->color;
        // Only the local copy is changed; the graphic's own colour stays as it is, so the fading
        // ends as soon as the widget is usable again.
        if (faded) tint.w *= 0.5f;
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            PaintImage(draw, *image, tint, r, height);
            // The first picture of a slider or a toggle carries its state.
            if (auto* slider = graphic->GetComponent<Slider>(); slider && graphic->GetComponent<Image>() == image) {
                PaintSliderValue(draw, *slider, tint, r, height);
            }
            if (auto* toggle = graphic->GetComponent<Toggle>();
                toggle && !toggle->graphic && toggle->GetIsOn() && graphic->GetComponent<Image>() == image) {
                PaintToggleMark(draw, r, height);
            }
        } else if (auto* text = dynamic_cast<Text*>(graphic)) {
            const ImVec2 end = PaintText(draw, *text, tint, r, height);
            const InputField* field = graphic->GetComponentInParent<InputField>();
            const bool editing = field && field->IsFocused() && field->textComponent.Get() == text;
            // The caret shows in the first half of each second of World time: at 12.3 it is drawn,
            // at 12.7 it is not.
            if (editing && std::fmod(time, 1.0f) < 0.5f) {  // the caret blinks twice a second
                const float size = std::max(1.0f, text->fontSize);
                draw.AddLine(ImVec2(end.x + 1.0f, end.y - size), ImVec2(end.x + 1.0f, end.y), ToImColor(text->color), 2.0f);
            }
        }
        if (clipped) draw.PopClipRect();
    }
    // Drawn after the loop, so the list covers the widgets and no scroll view clips it.
    if (const Dropdown* open = events.OpenDropdown(); open && open->IsExpanded()) PaintOpenList(draw, *open, height);
    // Has to come before ImGui::Render, which closes the draw lists for this frame.
    PaintOverlay(world);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::PaintOverlay(World& world) {
    ScreenOverlay& overlay = world.GetService<ScreenOverlay>();
    overlay.Draw();
    // Over the widgets, the open dropdown included.
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    const auto& root = world.GetResources().Root();
    for (const OverlayTexture& command : overlay.Commands()) {
        const OverlayRect& r = command.rect;
        // Written as a negated comparison so that a NaN size is skipped too, along with zero and
        // negative ones.
        if (!(r.width > 0.0f) || !(r.height > 0.0f)) continue;
        const ImVec2 min(r.left, r.top);
        const ImVec2 max(r.left + r.width, r.top + r.height);
        const ImU32 color = ToImColor(command.color);
        // The first use of a picture loads and uploads it here, in the middle of the frame. The
        // draw list keeps only the texture's number, so the texture must exist until the draw data
        // is rendered; the cache keeps it far longer.
        const unsigned texture = textures_.Find(*command.texture, root);
        if (!texture) {
            draw.AddRectFilled(min, max, color);
            continue;
        }
        // The image's rows are stored bottom first, so its top is at v = 1.
        draw.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), min, max, ImVec2(0, 1),
                      ImVec2(1, 0), color);
    }
}

}  // namespace platform
