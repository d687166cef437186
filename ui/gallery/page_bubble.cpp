// The "bubble" page: help boxes that show the bubble below themselves while
// the mouse is over them (the bubble belongs to the box that showed it).

#include "ui/gallery/gallery_controls.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/popup/mair_bladder.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

// A "?" box that shows its own text as the manager's bubble while the pointer is inside it. The
// bubble is shown and hidden under this box's id, so each box hides only the bubble it showed.
class HelpBox : public Box {
public:
    HelpBox(MObject* parent, uint32_t id, const Rect& r, std::string text, int mode)
        : Box(parent, id, r, "?", Color{0xFF3A5A8C}), text_(std::move(text)), mode_(mode)
    {
    }
    int OnControlMouseMove(uint32_t keys, Point p) override
    {
        Box::OnControlMouseMove(keys, p);
        auto* dialog = dynamic_cast<MDialog*>(m_parent);
        // With no dialog parent or no manager there is nowhere to place the bubble, so the move is
        // ignored.
        if (!dialog || !m_manager) return 0;
        if (PtInRect(p)) {
            // Only the first move inside sets the text and shows the bubble. Later moves inside
            // change nothing, so the bubble is not set again on every pixel of motion.
            if (!shown_) {
                m_manager->SetAirBladderMsg(text_, dialog->GetAirBladderPoint(this, 1), 1, mode_);
                m_manager->ShowAirBladder(1, m_id);
                shown_ = true;
            }
        } else if (shown_) {
            // Leaving the box hides the bubble once and clears shown_, so the next entry shows it
            // again.
            m_manager->ShowAirBladder(0, m_id);
            shown_ = false;
        }
        return 0;
    }

private:
    std::string text_;
    int mode_;
    bool shown_ = false;
};

void Build(GalleryDialog& d)
{
    d.Add<Caption>(&d, Rect{20, 8, 620, 36}, "Ptk gallery \xE2\x80\x94 bubble", 15, Color{0xFFFFFFFF}, true);
    d.Add<Caption>(&d, Rect{20, 40, 620, 70}, "Hover a ? box: its bubble appears below it and hides after 5 s.", 12,
                   Color{0xFFB3B3B3});
    d.Add<HelpBox>(&d, 1, Rect::FromXywh(80, 100, 40, 40),
                   "Polling rate: how often the mouse\nreports its movement (125 to 1000 Hz).", 3);
    d.Add<HelpBox>(&d, 2, Rect::FromXywh(400, 100, 40, 40), "Lift-off distance", 3);
}

// Client point (100, 120) lies inside the first box (80..120 by 100..140), so the headless
// screenshot shows that box's bubble.
void Script(GalleryScript& s)
{
    s.MoveTo({100, 120});
    s.Wait(50);
}

const GalleryPageRegistrar kRegistrar(GalleryPage{"bubble", "the help bubble of a control", 640, 420, &Build, &Script,
                                                  nullptr, nullptr});

}  // namespace
}  // namespace kestry::ui::gallery
