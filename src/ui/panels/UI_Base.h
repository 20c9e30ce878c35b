#pragma once

#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"

// Base of every panel whose content is refreshed, possibly by awaited work, before it is shown.
// A panel starts dirty; the first successful refresh clears that for good, and a dynamic panel
// refreshes on every show.
class UI_Base : public platform::Component {
public:
    using OnUIUpdated = platform::EventList<>;

    OnUIUpdated OnUIOpened;  // raised whenever the panel's object becomes active
    OnUIUpdated OnUIClosed;  // and whenever it becomes inactive
    bool bIsDynamic = false;

    // Refreshes when needed, then shows. Nobody awaits it: a failed refresh is logged and the panel
    // stays hidden, and so does a panel hidden while its refresh ran.
    void UpdateAndShowUI();
    void SetUIVisibility(bool bNewVisibility);
    void ShowUI();
    void HideUI();

    bool IsDirty() const { return _bIsDirty; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Fills the panel's content.
    virtual platform::Task<void> UpdateUI() = 0;

private:
    platform::Task<void> UpdateAndShowAsync();

    bool _bIsDirty = true;
    int hides_ = 0;  // a show whose refresh outlasts a hide does not show
};
