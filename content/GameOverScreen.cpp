/*
 * Builds the end-of-match screen as a hidden tree of objects under a character and wires it up.
 * Two cards lie in one container, whose slide logic moves between them when the next and back
 * buttons call it. Each card has its own logic component, which is handed the labels it works
 * with. A small component on the next button listens to the slide logic and keeps the button's
 * caption in step.
 */
#include "content/GameOverScreen.h"

#include "content/HudWidgets.h"
#include "identity/sharing/Share.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "ui/panels/UI_Slides_Logic.h"
#include "ui/slides/UI_BestScore_Logic.h"
#include "ui/slides/UI_UpgradePoints_Logic.h"

using namespace platform;

namespace content {

namespace {

using namespace hud;

// Above the owner's screen and the scene's own canvases.
constexpr int kGameOverSortingOrder = 100;
constexpr Color kCover{0.02f, 0.02f, 0.04f, 0.88f};
constexpr Color kCard{0.12f, 0.13f, 0.18f, 0.95f};
constexpr Color kNextColour{0.2f, 0.55f, 0.3f, 1.0f};
constexpr Color kBackColour{0.35f, 0.35f, 0.4f, 1.0f};
const glm::vec2 kCardSize{720.0f, 420.0f};

// One slide: a card in the middle of the screen with a title and two captioned values.
struct Slide {
    // Plain pointers, used only while the screen is being built.
    GameObject* object;
    Text* title;
    Text* first;
    Text* second;
};

// The forward button reads "MAIN MENU" on the last slide, since passing it leaves the match.
class NextCaption : public Component {
public:
    Ref<UI_Slides_Logic> slides;
    Ref<Text> caption;

    // Without slides it subscribes to nothing, so both references must be set before the enable
    // that matters. The builder sets them and then hides the screen; showing it enables this
    // component again.
    void OnEnable() override {
        UI_Slides_Logic* s = slides.Get();
        if (!s) return;
        // The events are taken by address, so that the listeners go on the real events and not on
        // copies.
        for (auto* event : {&s->OnSlideStarted, &s->OnSlidePassedForward, &s->OnSlidePassedBackward}) {
            event->Add([this] { Refresh(); }, this);
        }
        // Catches up with any slide change made while this was disabled and not listening.
        Refresh();
    }
    void OnDisable() override {
        // Undoes OnEnable through the owner key; otherwise each hide and show would add another
        // set of listeners.
        if (UI_Slides_Logic* s = slides.Get()) {
            for (auto* event : {&s->OnSlideStarted, &s->OnSlidePassedForward, &s->OnSlidePassedBackward}) {
                event->RemoveOwner(this);
            }
        }
    }

private:
    void Refresh() {
        const UI_Slides_Logic* s = slides.Get();
        Text* text = caption.Get();
        if (!s || !text) return;
        // With two slides, index 0 gives 1 >= 2, so "NEXT"; index 1 gives 2 >= 2, so "MAIN MENU".
        // A count of zero also reads "MAIN MENU".
        text->text = s->iCurrentSlide + 1 >= s->iNumSlides ? "MAIN MENU" : "NEXT";
    }
};

Slide MakeSlide(Transform& slides, const std::string& name, const std::string& title,
                const std::string& firstCaption, const std::string& secondCaption) {
    GameObject* card = Widget(slides, name, {kCentre, kCentre, glm::vec2(0.0f, 40.0f), kCardSize});
    AddImage(*card, kCard, false);
    Transform& t = card->transform();
    Slide slide{card, nullptr, nullptr, nullptr};
    slide.title =
        Label(t, "Title", title, 40.0f, {kTop, kTop, glm::vec2(0.0f, -30.0f), glm::vec2(680.0f, 60.0f)});
    Label(t, "FirstCaption", firstCaption, 26.0f,
          {kCentre, kCentre, glm::vec2(-170.0f, 40.0f), glm::vec2(320.0f, 40.0f)});
    // The columns are centred at -170 and 170 and are 320 wide, so they span -330 to -10 and 10 to
    // 330: a gap of 20, inside the card's half width of 360.
    slide.first = Label(t, "FirstValue", "", 64.0f,
                        {kCentre, kCentre, glm::vec2(-170.0f, -30.0f), glm::vec2(320.0f, 90.0f)});
    Label(t, "SecondCaption", secondCaption, 26.0f,
          {kCentre, kCentre, glm::vec2(170.0f, 40.0f), glm::vec2(320.0f, 40.0f)});
    slide.second = Label(t, "SecondValue", "", 64.0f,
                         {kCentre, kCentre, glm::vec2(170.0f, -30.0f), glm::vec2(320.0f, 90.0f)});
    // All cards share one position and size, so they start hidden and do not cover each other.
    card->SetActive(false);
    return slide;
}

}  // namespace

GameOverScreen BuildGameOverScreen(Transform& character) {
    GameOverScreen built;
    GameObject* screen = character.gameObject().world().CreateGameObject("GameOverScreen", &character);
    screen->AddComponent<UiRect>();
    screen->AddComponent<Canvas>()->sortingOrder = kGameOverSortingOrder;
    // The cover takes every pointer: nothing of the controls below can be touched any more.
    AddImage(*screen, kCover, true);
    Label(screen->transform(), "Heading", "YOU DIED", 52.0f,
          {kTop, kTop, glm::vec2(0.0f, -28.0f), glm::vec2(800.0f, 70.0f)});

    // Only the slides are children of the container: it counts its children as its slides.
    GameObject* container = Stretched(screen->transform(), "Slides");
    // The title is left empty here because its label goes to the best-score logic; the other
    // card's title is fixed.
    Slide best = MakeSlide(container->transform(), "BestScoreSlide", "", "Wave reached", "Best wave");
    auto* bestLogic = best.object->AddComponent<UI_BestScore_Logic>();
    bestLogic->TitleText = best.title;
    bestLogic->LastScoreText = best.first;
    bestLogic->MaxScoreText = best.second;
    Slide points =
        MakeSlide(container->transform(), "UpgradePointsSlide", "Upgrade points", "This match", "Total");
    auto* pointsLogic = points.object->AddComponent<UI_UpgradePoints_Logic>();
    pointsLogic->UpgradePointsNewText = points.first;
    pointsLogic->UpgradePointsTotalText = points.second;
    // Added once both cards are in place, so a count of the children taken from here on finds two.
    auto* slides = container->AddComponent<UI_Slides_Logic>();

    const Placement next{kBottom, kBottom, glm::vec2(170.0f, 60.0f), glm::vec2(260.0f, 80.0f)};
    Button* nextButton = AddButton(screen->transform(), "NextButton", "NEXT", next, kNextColour, 30.0f);
    // The method is named by a string, which the compiler does not check against the class:
    // renaming the method means changing it here too.
    nextButton->onClick.AddCall(slides, "ShowNextSlide");
    auto* caption = nextButton->gameObject().AddComponent<NextCaption>();
    caption->slides = slides;
    // Relies on AddButton making the text label the button's first child; with another child ahead
    // of it, the caption would not be found.
    caption->caption = nextButton->transform().GetChild(0)->gameObject().GetComponent<Text>();
    const Placement back{kBottom, kBottom, glm::vec2(-170.0f, 60.0f), glm::vec2(260.0f, 80.0f)};
    Button* backButton = AddButton(screen->transform(), "BackButton", "BACK", back, kBackColour, 30.0f);
    backButton->onClick.AddCall(slides, "ShowPrevSlide");
    slides->BackButton = backButton;

    // The score of this match, shared with a picture of this screen.
    Button* share = AddButton(screen->transform(), "ShareButton", "SHARE SCORE",
                              {kTopRight, kTopRight, glm::vec2(-30.0f, -30.0f), glm::vec2(220.0f, 60.0f)},
                              kNextColour, 24.0f);
    share->onClick.AddCall(share->gameObject().AddComponent<Share>(), "ShareBestScore");

    // Hidden last, when all references and calls are in place, so the first showing finds a
    // complete screen.
    screen->SetActive(false);
    built.screen = screen;
    built.slides = slides;
    return built;
}

}  // namespace content
