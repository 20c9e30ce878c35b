/*
 * Paints the World's UI through ImGui's draw lists and OpenGL backend. Initialize must succeed
 * first; then each Paint opens an ImGui frame, paints the root canvases in drawing order, adds the
 * open dropdown and the screen overlay, and renders it all. PaintCanvas picks a painter from
 * UiDrawing for each graphic and applies clipping, fading and placement around it. A canvas's 3D
 * models are drawn by a callback queued after its graphics, so later canvases still cover them.
 */
#include "platform/desktop/UiPainter.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/desktop/UiDrawing.h"
#include "platform/ui/Canvas.h"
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

// The rectangle a graphic inside a scroll view is cut to: the view's viewport.
bool ScrollClip(const Graphic& graphic, Rect& clip) {
    const ScrollView* scroll = graphic.gameObject().GetComponentInParent<ScrollView>();
    // A graphic on the scroll view's own object is not cut, only those below it.
    if (!scroll || &scroll->gameObject() == &graphic.gameObject()) return false;
    const UiRect* view = scroll->viewport.Get();
    // Falls back to the scroll view's own rectangle when no viewport is set.
    clip = (view ? *view : RectOf(scroll->gameObject())).ScreenRect();
    return true;
}

}  // namespace

UiPainter::UiPainter(Log& log) : textures_(log) {}

// ImGui calls this while rendering the draw data, not when the canvas is painted, so the ModelCall
// it points to must still be alive then.
void UiPainter::RunModelCall(const ImDrawList*, const ImDrawCmd* command) {
    const auto* call = static_cast<const ModelCall*>(command->UserCallbackData);
    (*call->painter)(*call->canvas);
}

UiPainter::~UiPainter() {
    // A failed Initialize has already destroyed its context, so there is nothing left to shut
    // down.
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

bool UiPainter::Initialize() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing of ImGui's own is saved
    ready_ = ImGui_ImplOpenGL3_Init("#version 330");
    // Released here because the destructor skips its cleanup when ready_ is false.
    if (!ready_) ImGui::DestroyContext();
    return ready_;
}

void UiPainter::Paint(World& world, int width, int height, float deltaTime, const ModelPainter& paintModels) {
    if (!ready_ || width <= 0 || height <= 0) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui insists on a positive time step, so a paused or first frame counts as a sixtieth of a
    // second.
    io.DeltaTime = deltaTime > 0.0f ? deltaTime : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    EventSystem& events = world.GetService<EventSystem>();
    const std::vector<Canvas*> canvases = events.RootCanvasesInDrawingOrder();
    modelCalls_.clear();
    modelCalls_.reserve(canvases.size());  // ImGui keeps pointers to the entries until it has rendered
    for (Canvas* canvas : canvases) {
        PaintCanvas(world, *canvas, height);
        if (canvas->worldCamera && paintModels) {
            // At most one entry per canvas, so the reserved space is never outgrown. The pointer
            // to paintModels holds because rendering finishes before Paint returns.
            modelCalls_.push_back(ModelCall{&paintModels, canvas});
            draw.AddCallback(RunModelCall, &modelCalls_.back());
            // The models' drawing may change the GL state, so ImGui's own is set up again for the
            // commands that follow.
            draw.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
        }
    }
    // Added after the last canvas in the same list, which puts it above all of them.
    if (const Dropdown* open = events.OpenDropdown(); open && open->IsExpanded())
        PaintOpenList(draw, *open, height);
    PaintOverlay(world);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::PaintCanvas(World& world, Canvas& canvas, int height) {
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    const auto& root = world.GetResources().Root();
    const float time = world.TimeNow();
    // A member list used again for each canvas; AppendGraphics adds to it, so it has to be emptied
    // first.
    graphics_.clear();
    world.GetService<EventSystem>().AppendGraphics(canvas, graphics_);
    for (Graphic* graphic : graphics_) {
        const Rect r = graphic->rectTransform().ScreenRect();
        Rect clip;
        const bool clipped = ScrollClip(*graphic, clip);
        if (clipped) {
            const ImVec2 min = TopLeft(clip, height);
            // The last argument intersects this with the clip rectangle already in force.
            draw.PushClipRect(min, ImVec2(min.x + clip.width, min.y + clip.height), true);
        }
        // Marks where this graphic's vertices begin, so that the placement below moves them and
        // none painted earlier.
        const int firstVertex = draw.VtxBuffer.Size;
        // A widget the player cannot use is drawn faded.
        const Selectable* widget = graphic->GetComponentInParent<Selectable>();
        const bool faded = widget && !widget->IsInteractable();
        Color tint = graphic->color;
        if (faded) tint.w *= 0.5f;
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            ImagePicture picture;
            // Without a sprite texture the picture keeps id 0, which PaintImage fills with the
            // flat tint.
            if (image->sprite && !image->sprite->texture.empty()) {
                const UiTexture& texture = textures_.Find(image->sprite->texture, image->sprite->name, root);
                picture = ImagePicture{texture.id, texture.width, texture.height};
            }
            PaintImage(draw, *image, picture, tint, r, height);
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
            // A field may have other labels under it; only the one showing the edited text gets
            // the caret.
            const bool editing = field && field->IsFocused() && field->textComponent.Get() == text;
            if (editing && std::fmod(time, 1.0f) < 0.5f) {  // the caret blinks twice a second
                const float size = std::max(1.0f, text->fontSize);
                draw.AddLine(ImVec2(end.x + 1.0f, end.y - size), ImVec2(end.x + 1.0f, end.y), ToImColor(text->color), 2.0f);
            }
        }
        // Comes after the slider value, toggle mark and caret, so they turn and scale together
        // with their graphic.
        ApplyPlacement(draw, firstVertex, PlacementOf(*graphic), height);
        if (clipped) draw.PopClipRect();
    }
}

void UiPainter::PaintOverlay(World& world) {
    ScreenOverlay& overlay = world.GetService<ScreenOverlay>();
    // Runs before Commands is read below.
    overlay.Draw();
    // Over the widgets, the open dropdown included.
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    const auto& root = world.GetResources().Root();
    for (const OverlayTexture& command : overlay.Commands()) {
        const OverlayRect& r = command.rect;
        // The negated tests also skip rectangles with a NaN size.
        if (!(r.width > 0.0f) || !(r.height > 0.0f)) continue;
        // Overlay rectangles are measured from the top left already, so they need no flip by the
        // screen height.
        const ImVec2 min(r.left, r.top);
        const ImVec2 max(r.left + r.width, r.top + r.height);
        const ImU32 color = ToImColor(command.color);
        const unsigned texture = textures_.Find(command.texture->path, command.texture->name, root).id;
        // A picture that couldn't be loaded leaves a plain rectangle in the command's colour.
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
