#include "platform/desktop/UiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265f;

ImU32 ToImColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w));
}

// UI rectangles have their origin at the bottom left; ImGui's is at the top left.
ImVec2 TopLeft(const Rect& r, int height) { return ImVec2(r.x, static_cast<float>(height) - (r.y + r.height)); }

void PaintImage(ImDrawList& draw, const Image& image, const Rect& r, int height) {
    const ImVec2 min = TopLeft(r, height);
    const ImVec2 max(min.x + r.width, min.y + r.height);
    const ImU32 color = ToImColor(image.color);
    const float fill = image.type == ImageType::Filled ? image.GetFillAmount() : 1.0f;
    if (fill <= 0.0f) return;
    switch (image.type == ImageType::Filled ? image.fillMethod : FillMethod::Horizontal) {
        case FillMethod::Horizontal: draw.AddRectFilled(min, ImVec2(min.x + r.width * fill, max.y), color); break;
        case FillMethod::Vertical: draw.AddRectFilled(ImVec2(min.x, max.y - r.height * fill), max, color); break;
        default: {
            // Radial fills sweep clockwise from the top, as a pie.
            const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
            const float radius = std::min(r.width, r.height) * 0.5f;
            const float start = -kPi * 0.5f;
            draw.PathLineTo(centre);
            draw.PathArcTo(centre, radius, start, start + 2.0f * kPi * fill, 32);
            draw.PathFillConvex(color);
        }
    }
}

void PaintText(ImDrawList& draw, const Text& text, const Rect& r, int height) {
    if (text.text.empty()) return;
    ImFont* font = ImGui::GetFont();
    const float size = std::max(1.0f, text.fontSize);
    const float wrap = text.wrap ? r.width : 0.0f;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, text.text.c_str());
    const ImVec2 min = TopLeft(r, height);
    const int anchor = static_cast<int>(text.alignment);
    const float fx = (anchor % 3) * 0.5f;  // left, centre, right
    const float fy = (anchor / 3) * 0.5f;  // upper, middle, lower
    const ImVec2 at(min.x + (r.width - extent.x) * fx, min.y + (r.height - extent.y) * fy);
    draw.AddText(font, size, at, ToImColor(text.color), text.text.c_str(), nullptr, wrap);
}

}  // namespace

UiPainter::UiPainter() = default;

UiPainter::~UiPainter() {
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

bool UiPainter::Initialize() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of ImGui's own is saved
    ready_ = ImGui_ImplOpenGL3_Init("#version 330");
    if (!ready_) ImGui::DestroyContext();
    return ready_;
}

void UiPainter::Paint(World& world, int width, int height, float deltaTime) {
    if (!ready_ || width <= 0 || height <= 0) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = deltaTime > 0.0f ? deltaTime : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    for (Graphic* graphic : world.GetService<EventSystem>().DrawList()) {
        const Rect r = graphic->rectTransform().ScreenRect();
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            PaintImage(draw, *image, r, height);
        } else if (auto* text = dynamic_cast<Text*>(graphic)) {
            PaintText(draw, *text, r, height);
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace platform
