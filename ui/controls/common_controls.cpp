// The factory makers of the common controls: panels and pages, buttons,
// texts, pictures and areas.

#include "ui/controls/area.h"
#include "ui/controls/check_button.h"
#include "ui/controls/color_button.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/gif_picture.h"
#include "ui/controls/help_button.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mpanel.h"
#include "ui/controls/mpicture.h"
#include "ui/controls/mtext.h"
#include "ui/controls/spin_button.h"
#include "ui/controls/switch_button.h"

namespace kestry::ui {
namespace {

// Classes constructed from (parent, id, rect, title, visible, enabled).
template <typename T>
std::unique_ptr<MControl> MakeTitled(const ControlArgs& a)
{
    // Forwards all six arguments in this order, so T must have a constructor taking parent, id,
    // rect, title, visible and enabled, or the instantiation fails to compile. MakeControl copies
    // the caller's title into the arguments only when the class row takes a title. Rows such as
    // MButton2 or CColorButton therefore reach their constructor without the caller's title, even
    // though they use this maker.
    return std::make_unique<T>(a.parent, a.id, a.rect, a.title, a.visible, a.enabled);
}

// Classes without a title.
template <typename T>
std::unique_ptr<MControl> MakeUntitled(const ControlArgs& a)
{
    // Drops the title and needs a constructor taking parent, id, rect, visible and enabled.
    // Visible and enabled arrive as MakeControl computed them. A CArea or MTabLayout, whose rows
    // use the Always1 rule, is always built enabled; an MPicture, whose row uses Argument, gets
    // the caller's flag.
    return std::make_unique<T>(a.parent, a.id, a.rect, a.visible, a.enabled);
}

// clang-format off
const ControlMakerRegistration kRegistrations[] = {
    {"CArea",           MakeUntitled<CArea>},
    {"CRoundArea",      MakeUntitled<CRoundArea>},
    {"MText",           MakeTitled<MText>},
    {"MPicture",        MakeUntitled<MPicture>},
    {"CPhotoFrame",     MakeUntitled<CPhotoFrame>},
    {"CSliderPicture",  MakeUntitled<CSliderPicture>},
    {"CGifPicture",     MakeUntitled<CGifPicture>},
    {"MButton",         MakeTitled<MButton>},
    {"CImageButton",    MakeTitled<CImageButton>},
    {"CTextButton",     MakeTitled<CTextButton>},
    {"CCheckButton",    MakeTitled<CCheckButton>},
    {"CRadioButton",    MakeTitled<CRadioButton>},
    {"CSelectButton",   MakeTitled<CSelectButton>},
    {"TextCheckButton", MakeTitled<TextCheckButton>},
    {"CColorButton",    MakeTitled<CColorButton>},
    {"ColorButtonEx",   MakeTitled<ColorButtonEx>},
    {"MSpinButton",     MakeUntitled<MSpinButton>},
    {"CSpinButton",     MakeUntitled<CSpinButton>},
    {"CSwitchButton",   MakeUntitled<CSwitchButton>},
    {"CIconButton",     MakeTitled<CIconButton>},
    {"CTimerButton",    MakeTitled<CTimerButton>},
    {"CHelpButton",     MakeTitled<CHelpButton>},
    {"UpgradeButton",   MakeTitled<UpgradeButton>},
    {"DownloadButton",  MakeTitled<DownloadButton>},
    {"LongPressButton", MakeTitled<LongPressButton>},
    {"MButton2",        MakeTitled<MButton2>},
    {"MButton3",        MakeTitled<MButton3>},
    {"MTabLayout",      MakeUntitled<MTabLayout>},
};
// clang-format on

}  // namespace
}  // namespace kestry::ui
