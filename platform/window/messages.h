/*
 * Defines the numbers that the window system and its users share: message ids, mouse key bits,
 * tracking flags, hit-test and activation codes, window and edit styles, show and position
 * commands. It also provides helpers that pack two 16-bit halves into a WParam or LParam and read
 * them back. The constants carry no behaviour of their own; code compares them or ORs them
 * together, so changing a value here changes what every sender and receiver agrees on. Mouse
 * positions travel packed by MakeLParam and are read back with SignedLo and SignedHi, so negative
 * coordinates survive the round trip.
 */
#pragma once

// Every message id, flag and code the window system and its users exchange.
// The values follow the classic desktop numbering, so that style arithmetic,
// WM_USER-relative ids and the +0x2000 reflection offset keep their meaning;
// the program's own message numbers are kept exactly as they are.

#include <cstdint>

namespace kestry::platform {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// ---- Window messages ----
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr uint32_t WM_SETICON = 0x0080;
inline constexpr uint32_t WM_NCCREATE = 0x0081;
inline constexpr uint32_t WM_NCDESTROY = 0x0082;
inline constexpr uint32_t WM_NCCALCSIZE = 0x0083;
inline constexpr uint32_t WM_NCHITTEST = 0x0084;
inline constexpr uint32_t WM_NCPAINT = 0x0085;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_INPUT = 0x00FF;  // a packet of the global input capture waits
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
inline constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
inline constexpr uint32_t WM_MOUSEHOVER = 0x02A1;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_PRINT = 0x0317;
// Program-defined ids counted from this value stay clear of the system ids listed above;
// MSG_CLOSE_REQUEST is one of them.
inline constexpr uint32_t WM_USER = 0x0400;

// Reflected notifications: a parent sends a child's notification back to the
// child as message + kReflectOffset.
inline constexpr uint32_t kReflectOffset = 0x2000;

// ---- The program's own messages (all posted) ----
inline constexpr uint32_t MSG_TRAY_OR_PROGRESS = 0x069A;
inline constexpr uint32_t MSG_EXIT_REQUEST = 0x069B;
inline constexpr uint32_t MSG_UPGRADE_RESULT = 0x069C;
inline constexpr uint32_t MSG_PROFILE_RESULT = 0x06A9;
inline constexpr uint32_t MSG_MACRO_MENU_COMMAND = 0x06AD;
inline constexpr uint32_t MSG_UPDATE_CHECK_RESULT = 0x0721;
inline constexpr uint32_t MSG_LANGUAGE_CHANGED = 0x07E6;
inline constexpr uint32_t MSG_CLOSE_REQUEST = 0x0442;  // WM_USER + 66

// ---- Mouse key state bits in the wParam of mouse messages ----
inline constexpr WParam MK_LBUTTON = 0x0001;
// The MK_ bits are ORed together; MouseKeys in window_loop.cpp builds them from the held buttons
// plus Shift and Ctrl, so the left button held with Shift gives 0x0005.
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
inline constexpr WParam MK_MBUTTON = 0x0010;
// One wheel notch. The window loop sends one WM_MOUSEWHEEL per notch, with +WHEEL_DELTA or
// -WHEEL_DELTA in the high word of wParam, so three notches down become three messages each
// carrying -120.
inline constexpr int WHEEL_DELTA = 120;

// ---- Mouse tracking ----
inline constexpr uint32_t TME_HOVER = 0x0001;
inline constexpr uint32_t TME_LEAVE = 0x0002;
// TME_CANCEL is the top bit, so it can be ORed with TME_HOVER or TME_LEAVE without touching them.
inline constexpr uint32_t TME_CANCEL = 0x80000000;
// This is the hover wait: the hover deadline is now plus the hover time, and it starts again
// whenever the cursor strays more than two pixels from its anchor.
inline constexpr uint32_t HOVER_DEFAULT = 400;  // ms

// ---- Hit-test codes ----
inline constexpr WParam HTCLIENT = 1;
inline constexpr WParam HTCAPTION = 2;

// ---- Activation ----
inline constexpr WParam WA_INACTIVE = 0;
inline constexpr WParam WA_ACTIVE = 1;
inline constexpr WParam WA_CLICKACTIVE = 2;

// ---- Window styles ----
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
// Style bits are ORed together. WS_OVERLAPPED is zero, so it adds nothing to a mask and cannot be
// detected with a bitwise AND.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
// WS_CAPTION is two bits, so testing for a caption needs (style & WS_CAPTION) == WS_CAPTION rather
// than a nonzero result.
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;

// Extended styles go in their own word (WindowDesc::exStyle in the tooltip), so their values may
// overlap ordinary style bits.
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_LAYERED = 0x00080000;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;

// ---- Edit styles ----
inline constexpr uint32_t ES_LEFT = 0x0000;
// ES_LEFT is zero, so left alignment means that neither ES_CENTER nor ES_RIGHT is set.
inline constexpr uint32_t ES_CENTER = 0x0001;
inline constexpr uint32_t ES_RIGHT = 0x0002;
inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_NUMBER = 0x2000;

// Edit notification codes (high word of WM_COMMAND's wParam).
inline constexpr uint32_t EN_SETFOCUS = 0x0100;
inline constexpr uint32_t EN_KILLFOCUS = 0x0200;
inline constexpr uint32_t EN_CHANGE = 0x0300;
inline constexpr uint32_t EN_MAXTEXT = 0x0501;

// ---- ShowWindow commands ----
inline constexpr int SW_HIDE = 0;
// The tooltip appears with SW_SHOWNA, which shows it without taking activation, and disappears
// with SW_HIDE.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// ---- SetWindowPos flags ----
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
// These flags are ORed. The drag code moves a window with SWP_NOSIZE | SWP_NOZORDER |
// SWP_NOACTIVATE, which is 0x0015, so the width, height and stacking arguments are ignored.
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// WM_SIZE types.
inline constexpr WParam SIZE_RESTORED = 0;
// WM_SIZE carries one of these in wParam. For a restore, lParam holds the new width and height
// packed by MakeLParam; the minimize case sends 0 for lParam.
inline constexpr WParam SIZE_MINIMIZED = 1;
inline constexpr WParam SIZE_MAXIMIZED = 2;

// WM_SETICON sizes.
inline constexpr WParam ICON_SMALL = 0;
inline constexpr WParam ICON_BIG = 1;

// ---- Parameter packing ----
inline constexpr LParam MakeLParam(int lo, int hi)
{
    // Each half is cut to 16 bits first, so MakeLParam(-5, 10) gives 0x000AFFFB. Negative
    // coordinates keep their bit pattern and come back only through SignedLo and SignedHi, and the
    // upper half of a 64-bit LParam stays zero.
    return static_cast<LParam>(static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}
inline constexpr WParam MakeWParam(int lo, int hi)
{
    // The value passes through uint32_t so the same 32-bit pattern lands in the unsigned WParam;
    // MakeWParam(1, -120) gives 0xFF880001.
    return static_cast<WParam>(static_cast<uint32_t>(MakeLParam(lo, hi)));
}
inline constexpr int LoWord(uintptr_t v)
{
    // The result is unsigned: LoWord(0x000AFFFB) is 65531, not -5, so coordinates must be read
    // with SignedLo.
    return static_cast<int>(v & 0xFFFF);
}
inline constexpr int HiWord(uintptr_t v)
{
    // The mask after the shift drops any bits above 32 of a 64-bit value.
    return static_cast<int>((v >> 16) & 0xFFFF);
}
// Signed halves, as mouse coordinates and the wheel delta are read.
inline constexpr int SignedLo(uintptr_t v)
{
    // Casting to int16_t reads 0xFFFB back as -5.
    return static_cast<int16_t>(v & 0xFFFF);
}
inline constexpr int SignedHi(uintptr_t v)
{
    // SignedHi(0xFF880001) is -120, the delta of one wheel notch down.
    return static_cast<int16_t>((v >> 16) & 0xFFFF);
}

}  // namespace kestry::platform
