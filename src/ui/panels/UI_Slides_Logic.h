#pragma once

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/ui/Selectable.h"

class UI_Base;

// A multi-step screen: its direct children are panels shown one at a time, with forward and back
// buttons; it announces the start, each step and the end.
class UI_Slides_Logic : public platform::Component {
public:
    using OnSlideUpdated = platform::EventList<>;

    platform::Ref<platform::Button> BackButton;  // hidden on the first slide
    int iNumSlides = 0;                          // direct children, counted at creation
    int iCurrentSlide = 0;                       // iNumSlides after the end

    OnSlideUpdated OnSlidePassedForward;
    OnSlideUpdated OnSlidePassedBackward;
    OnSlideUpdated OnSlideStarted;
    OnSlideUpdated OnSlideEnd;

    void Awake() override;
    void Start() override;

    void StartSlides();
    void ShowNextSlide();
    void ShowPrevSlide();
    void SetSlideVisibility(int iSlideID, bool bNewVisibility);

private:
    void SetBackButtonVisible(bool visible);
};
