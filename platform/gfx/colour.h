#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gfx/surface.h"

namespace kestry::platform {

// A GDI-style colour: 0x00BBGGRR, red in the low byte, no alpha.
struct ColorRef {
    uint32_t value = 0;

    static constexpr ColorRef FromRgb(uint8_t r, uint8_t g, uint8_t b)
    {
        return ColorRef{uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16)};
    }
    constexpr uint8_t R() const { return uint8_t(value); }
    constexpr uint8_t G() const { return uint8_t(value >> 8); }
    constexpr uint8_t B() const { return uint8_t(value >> 16); }
    friend constexpr bool operator==(ColorRef, ColorRef) = default;
};

// A straight (not premultiplied) colour with alpha: 0xAARRGGBB, blue in the
// low byte, as image-library colours are written.
struct Color {
    uint32_t value = 0;

    static constexpr Color FromArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        return Color{(uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)};
    }
    constexpr uint8_t A() const { return uint8_t(value >> 24); }
    constexpr uint8_t R() const { return uint8_t(value >> 16); }
    constexpr uint8_t G() const { return uint8_t(value >> 8); }
    constexpr uint8_t B() const { return uint8_t(value); }
    constexpr Color WithAlpha(uint8_t a) const { return Color{(value & 0x00FFFFFFu) | (uint32_t(a) << 24)}; }
    friend constexpr bool operator==(Color, Color) = default;
};

// Conversions between the two colour kinds. ToColor gives the colour the
// given alpha (255 = opaque); ToColorRef drops the alpha.
constexpr Color ToColor(ColorRef c, uint8_t alpha = 255)
{
    return Color::FromArgb(alpha, c.R(), c.G(), c.B());
}
constexpr ColorRef ToColorRef(Color c)
{
    return ColorRef::FromRgb(c.R(), c.G(), c.B());
}

// x * a / 255, rounded to nearest: the exact 8-bit product that blending uses.
constexpr uint8_t MulDiv255(uint32_t x, uint32_t a)
{
    uint32_t t = x * a + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// The premultiplied pixel of a straight colour, as a Surface stores it.
constexpr Argb Premultiply(Color c)
{
    uint32_t a = c.A();
    return (a << 24) | (uint32_t(MulDiv255(c.R(), a)) << 16) | (uint32_t(MulDiv255(c.G(), a)) << 8) |
           uint32_t(MulDiv255(c.B(), a));
}

// The straight colour of a premultiplied pixel (rounded; alpha 0 gives 0).
constexpr Color Unpremultiply(Argb p)
{
    uint32_t a = p >> 24;
    if (a == 0) return Color{0};
    auto un = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
    return Color::FromArgb(uint8_t(a), un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
}

// Black text on a layered buffer is given a colour of 0x000001 so that it
// survives alpha repair; pure black becomes (0, 0, 1).
constexpr Color CheckAlphaColor(Color c)
{
    return (c.value & 0x00FFFFFFu) == 0 ? Color{c.value | 1u} : c;
}

}  // namespace kestry::platform
