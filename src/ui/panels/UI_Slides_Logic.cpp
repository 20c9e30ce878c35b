/*
 * Shows one child panel at a time by moving iCurrentSlide and routing each step through
 * SetSlideVisibility. StartSlides hides all children and shows the first; the two step methods
 * hide the current slide before they move. Stepping past the last slide shows nothing and raises
 * the end event, which the character's death waits for.
 */
#include "ui/panels/UI_Slides_Logic.h"

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "ui/panels/UI_Base.h"

using namespace platform;

void UI_Slides_Logic::Awake() {
    iNumSlides = transform().ChildCount();
    RegisterMethod("ShowNextSlide", &UI_Slides_Logic::ShowNextSlide);
    RegisterMethod("ShowPrevSlide", &UI_Slides_Logic::ShowPrevSlide);
}

void UI_Slides_Logic::Start() { StartSlides(); }

void UI_Slides_Logic::SetBackButtonVisible(bool visible) {
    if (Button* button = BackButton.Get()) button->gameObject().SetActive(visible);
}

void UI_Slides_Logic::StartSlides() {
    SetBackButtonVisible(false);
    for (Transform* child : std::vector<Transform*>(transform().Children())) {
        // Through the panel, so that a slide whose refresh is still under way is not shown by it.
        if (auto* panel = child->gameObject().GetComponent<UI_Base>()) {
            panel->HideUI();
        } else {
            child->gameObject().SetActive(false);
        }
    }
    iCurrentSlide = 0;
    SetSlideVisibility(0, true);
    OnSlideStarted.Raise();
}

// With 3 slides, a call on slide 2 hides it, moves the index to 3 and raises OnSlideEnd.
void UI_Slides_Logic::ShowNextSlide() {
    SetBackButtonVisible(true);
    SetSlideVisibility(iCurrentSlide, false);
    iCurrentSlide += 1;
    if (iCurrentSlide < iNumSlides) {
        SetSlideVisibility(iCurrentSlide, true);
        OnSlidePassedForward.Raise();
    } else {
        OnSlideEnd.Raise();
    }
}

void UI_Slides_Logic::ShowPrevSlide() {
    SetSlideVisibility(iCurrentSlide, false);
    iCurrentSlide -= 1;
    if (iCurrentSlide < 0) {
        iCurrentSlide = 0;
        return;
    }
    SetSlideVisibility(iCurrentSlide, true);
    OnSlidePassedBackward.Raise();
    if (iCurrentSlide == 0) SetBackButtonVisible(false);
}

void UI_Slides_Logic::SetSlideVisibility(int iSlideID, bool bNewVisibility) {
    // Lets the step methods pass an index just outside the list, as after the end, without effect.
    if (iSlideID < 0 || iSlideID >= transform().ChildCount()) return;
    GameObject& slide = transform().Children()[static_cast<size_t>(iSlideID)]->gameObject();
    auto* panel = slide.GetComponent<UI_Base>();
    if (!panel) {
        Debug::LogError("Slide '" + slide.GetName() + "' has no panel to show; it is skipped.");
        return;
    }
    if (bNewVisibility) {
        // The panel may still be refreshing when this returns, so a step event does not mean that
        // the slide is visible yet.
        panel->UpdateAndShowUI();
    } else {
        panel->HideUI();
    }
}
