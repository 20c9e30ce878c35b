#include "ui/panels/UI_Base.h"

#include "platform/async/Owned.h"

using namespace platform;

void UI_Base::UpdateAndShowUI() {
    FireAndForget(StartAsOwner(*this, [this] { return UpdateAndShowAsync(); }));
}

Task<void> UI_Base::UpdateAndShowAsync() {
    const int hidesBefore = hides_;
    if (bIsDynamic || _bIsDirty) {
        co_await UpdateUI();
        _bIsDirty = false;
    }
    // Hidden while the refresh ran: the panel was left and stays so.
    if (hides_ != hidesBefore) co_return;
    ShowUI();
}

void UI_Base::SetUIVisibility(bool bNewVisibility) {
    if (bNewVisibility) {
        UpdateAndShowUI();
    } else {
        HideUI();
    }
}

void UI_Base::ShowUI() { gameObject().SetActive(true); }
void UI_Base::HideUI() {
    ++hides_;  // a refresh still under way no longer shows the panel when it ends
    gameObject().SetActive(false);
}

void UI_Base::OnEnable() {
    if (OnUIOpened.HasSubscribers()) OnUIOpened.Raise();
}

void UI_Base::OnDisable() {
    if (OnUIClosed.HasSubscribers()) OnUIClosed.Raise();
}
