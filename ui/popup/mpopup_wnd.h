#pragma once

#include <cstdint>

#include "ui/window/mdialog.h"

namespace kestry::ui {

// A small top-level window that a control opens next to itself (the base of
// drop-down lists): a dialog without caption or taskbar button that closes
// as soon as it loses the activation. Its owner deletes it.
class MPopupWnd : public MDialog {
public:
    MPopupWnd() = default;

    const char* GetClassNameW() const override { return "MPopupWnd"; }
    platform::WindowKind GetWindowKind() const override { return platform::WindowKind::PopupMenu; }
    LResult OnCreate(platform::CreateStruct* cs) override;
    // Losing the activation (a click elsewhere) closes the window.
    LResult OnNcActivate(bool active) override;

    // The object the pop-up reports to.
    void SetParent(MObject* parent) { m_parentObject = parent; }
    MObject* GetParent() const { return m_parentObject; }
    // The parent's OnBaseMessage(0, code, wParam, lParam); 0 without a parent.
    LResult SendMessageToParent(uint32_t code, WParam wParam = 0, LParam lParam = 0);
    // Posts WM_CLOSE.
    void CloseWindow();
    void SetScrollResID(uint32_t vertical, uint32_t horizontal) { m_pm.SetScrollResID(vertical, horizontal); }

protected:
    MObject* m_parentObject = nullptr;
    platform::ColorRef m_translucentKey{0xF1F1F1};
};

}  // namespace kestry::ui
