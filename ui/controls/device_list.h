#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "ui/controls/mpanel.h"

namespace kestry::ui {

// The cards of the devices the program knows: one per online device, with
// the device picture, its connection mode, its battery gauge and its name,
// in one centred row. A click on a card selects the device and notifies
// code 2; the program then reads GetSelectDevice.
//
// The device worker calls the setters from its own thread: the records live
// under the list's lock, which drawing and input take too, and a setter only
// requests a repaint.
class CDeviceList : public MPanel {
public:
    struct Device {
        std::string name;
        int type = 0;       // the key of every setter
        int state = 0;      // 0 offline, > 0 online
        int mode = 0;       // 0 wired, other values wireless
        int battery = 100;  // percent
        int charging = 0;   // 1 = charging
        int version = 0;
        std::shared_ptr<const platform::Image> picture;
        platform::Rect card;  // dialog client coordinates, set while drawing (empty: no card)
    };

    // Horizontal distance per record used for scrolling.
    static constexpr int kCardPitch = 200;
    // Scroll-bar steps per wheel notch.
    static constexpr int kWheelSteps = 10;

    CDeviceList(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "CDeviceList"; }

    // ---- Records ----
    // Appends a record; the picture is read from the skin folder (a missing
    // one leaves it empty). Returns its index.
    int AddDevice(const std::string& name, int type, const std::string& pictureFile);
    void ClearList();
    // First record of the type: when it is online (state 1) and `mode` is not
    // wired, nothing changes (the cable wins); otherwise mode and state are set.
    void SetDeviceState(int type, int mode, int state);
    void SetAllDeviceState(int state);
    void SetDeviceVersion(int type, int version);
    void SetDeviceBattery(int type, int charging, int level);
    int GetDeviceState(int type) const;  // 0 when there is no such record
    int GetOnlineDevCount() const;
    // Selects the first online record of the type, else the first online
    // record, else nothing (-1).
    void SetSelectDevice(int type);
    // Type of the selected record (a negative selection counts as 0); 0 for an empty list.
    int GetSelectDevice() const;
    int GetSelectIndex() const;
    int GetHoverIndex() const;
    // A copy of the records (with the card rectangles of the last layout).
    std::vector<Device> Devices() const;

    // ---- Skin ----
    bool SetBatteryBkg(const std::string& file);
    bool SetBatteryIcon(const std::string& valueFile, const std::string& chargeFile);
    // Loaded and kept (two cells wide); the cards do not draw it.
    bool SetDevModeImage(const std::string& file);
    void SetDevModeDesc(const std::string& wiredText, const std::string& wirelessText);

    // ---- Scrolling (cards wider than the control: the horizontal bar) ----
    int GetScrollPos() const;
    int GetScrollRange() const;

    // ---- MControl ----
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlScroll(int type, bool down, platform::Point p) override;
    void SetControlRect(const platform::Rect& rect) override;

private:
    // The face at r (the control's rectangle, or its place in the render cache).
    void Render(platform::Painter& dc, const platform::Rect& r);
    // Places the cards of the online records (lock held).
    void LayoutLocked();
    // The record whose card contains p, or -1 (lock held; lays the cards out first).
    int HitLocked(platform::Point p);
    Device* FindLocked(int type);
    const Device* FindLocked(int type) const;
    void Repaint() { UpdateControl(true); }
    void SetCursorFor(bool overCard);

    mutable std::mutex m_lock;
    std::vector<Device> m_devices;
    int m_hover = -1;
    int m_select = 0;
    std::shared_ptr<const platform::Image> m_batteryBkg;
    std::shared_ptr<const platform::Image> m_batteryValue;
    std::shared_ptr<const platform::Image> m_charge;
    std::shared_ptr<const platform::Image> m_modeImage;
    std::string m_wiredText = "有线模式";
    std::string m_wirelessText = "无线模式";
};

}  // namespace kestry::ui
