/*
 * Checks family resolution and text drawing: families are found, aliased or unknown, an embedded
 * font becomes a private family, drawn text leaves ink where alignment, clipping, wrapping and
 * ellipsis place it, line breaks fall between words or between characters, and drawing keeps
 * working while another thread adds a font. Ink returns the bounding box of every pixel with a
 * non-zero alpha byte, and most checks compare that box with the target rectangle rather than
 * exact pixels. FontRegistry is reached through its shared instance, so a private font added by
 * one test stays registered for the ones after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/embedded_resource.h"
#include "platform/gfx/font_registry.h"
#include "platform/gfx/text_renderer.h"

namespace kestry::platform {
namespace {

// Bounding box of the pixels with any alpha; empty when nothing was drawn.
Rect Ink(const Surface& s)
{
    // The box starts as the default Rect, which counts as empty, and each pixel whose top eight
    // bits are non-zero widens it by a 1x1 rectangle.
    Rect ink;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (s.Pixel(x, y) >> 24) ink = ink.Union(Rect::FromXywh(x, y, 1, 1));
        }
    }
    return ink;
}

const Color kWhite{0xFFFFFFFF};

TEST(FontRegistryTest, ResolvesInstalledAliasedAndUnknownFamilies)
{
    // Resolve decides the kind from the family alone, while the face actually used can also depend
    // on the text, so each case carries both.
    struct Case {
        const char* family;
        const char* text;
        FontResolution kind;
        // Several acceptable families let the check pass on whichever fallback face the machine
        // has installed.
        std::vector<std::string> drawnBy;  // any of these
    };
    const std::vector<std::string> cjkSans = {"Noto Sans CJK SC", "WenQuanYi Zen Hei"};
    const std::vector<std::string> cjkSerif = {"AR PL UKai CN", "Noto Serif CJK SC"};
    const Case cases[] = {
        {"Noto Sans", "Kestry", FontResolution::Found, {"Noto Sans"}},
        {"Liberation Mono", "Kestry", FontResolution::Found, {"Liberation Mono"}},
        {"Segoe UI", "Kestry", FontResolution::Alias, {"Noto Sans", "DejaVu Sans"}},
        {"Arial", "Kestry", FontResolution::Alias, {"Liberation Sans"}},
        // The CJK families open their CJK face only for text that needs it.
        {"楷体", "配置", FontResolution::Alias, cjkSerif},
        {"楷体", "Kestry Mouse", FontResolution::Alias, {"Noto Serif", "DejaVu Serif"}},
        {"黑体", "有线", FontResolution::Alias, cjkSans},
        {"黑体", "Kestry 鼠标", FontResolution::Alias, cjkSans},
        {"黑体", "Профиль 2", FontResolution::Alias, {"Noto Sans", "DejaVu Sans"}},
        {"黑体", "", FontResolution::Alias, {"Noto Sans", "DejaVu Sans"}},
        {"黑体", "\xff\xfe", FontResolution::Alias, cjkSans},  // not UTF-8: as before
        {"No Such Family 42", "Kestry", FontResolution::None, {""}},
    };
    // For each case the family's kind, the face the renderer uses and the registry's answer for
    // the same text must all agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.text);
        EXPECT_EQ(FontRegistry::Instance().Resolve(c.family).kind, c.kind);
        // An unknown family gives an empty name, which is why that case lists only the empty
        // string.
        const std::string drawn = TextRenderer::DrawnFamily({c.family, 14, 0}, c.text);
        EXPECT_NE(std::find(c.drawnBy.begin(), c.drawnBy.end(), drawn), c.drawnBy.end()) << drawn;
        // ResolveFor and the renderer must pick the same face for the same text, so measuring and
        // drawing use one font.
        EXPECT_EQ(FontRegistry::Instance().ResolveFor(c.family, c.text).family, drawn);
    }
}

TEST(FontRegistryTest, EmbeddedFontBecomesPrivateFont)
{
    // More than 1000 bytes shows the resource holds real font data rather than a stub.
    auto bytes = FindEmbeddedResource(kLibraryModule, 106, "ttf");
    ASSERT_GT(bytes.size(), 1000u);
    const std::string family = FontRegistry::Instance().AddPrivateResource(kLibraryModule, 106, "TTF");
    EXPECT_FALSE(family.empty());
    EXPECT_EQ(FontRegistry::Instance().Resolve(family).kind, FontResolution::Found);
    // Adding the same bytes again reuses the written file.
    EXPECT_EQ(FontRegistry::Instance().AddPrivate(bytes, "ptk-106.ttf"), family);
    // An id with no embedded resource yields an empty family name.
    EXPECT_TRUE(FontRegistry::Instance().AddPrivateResource(kLibraryModule, 999, "TTF").empty());
    auto files = FontRegistry::Instance().PrivateFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_NE(files.back().find("kestry-mouse"), std::string::npos);
    // The same id and type looked up in the program module finds nothing, so resources are kept
    // per module.
    EXPECT_TRUE(FindEmbeddedResource(kProgramModule, 106, "TTF").empty());  // modules stay apart

    Surface s(200, 40);
    EXPECT_TRUE(TextRenderer::Draw(s, {0, 0, 200, 40}, "Bubble", {family, 14, kFontBold}, kWhite));
    EXPECT_FALSE(Ink(s).IsEmpty());
}

TEST(TextRendererTest, LatinCyrillicAndChineseLeaveInk)
{
    for (const char* family : {"Segoe UI", "黑体", "楷体", "Arial"}) {
        for (const char* text : {"配置", "Профиль", "Kestry"}) {
            SCOPED_TRACE(std::string(family) + " " + text);
            Surface s(160, 40);
            EXPECT_TRUE(TextRenderer::Draw(s, {0, 0, 160, 40}, text, {family, 16, 0}, kWhite));
            const Rect ink = Ink(s);
            // Any real glyph run at 16 pixels exceeds these small sizes, which catches text that
            // drew only a stray pixel or nothing.
            EXPECT_GT(ink.Width(), 10);
            EXPECT_GT(ink.Height(), 5);
        }
    }
}

TEST(TextRendererTest, UnknownFamilyDrawsAndMeasuresNothing)
{
    Surface s(100, 30);
    EXPECT_FALSE(TextRenderer::Draw(s, {0, 0, 100, 30}, "Hello", {"No Such Family 42", 16, 0}, kWhite));
    EXPECT_TRUE(Ink(s).IsEmpty());
    // An unknown family measures as zero in both directions, matching the false result and empty
    // ink of Draw.
    EXPECT_EQ(TextRenderer::Measure("Hello", {"No Such Family 42", 16, 0}), (Size{0, 0}));
}

TEST(TextRendererTest, AlignmentPlacesInkInTheRectangle)
{
    const FontSpec font{"Segoe UI", 16, 0};
    const Rect box{0, 0, 300, 60};
    // Each format draws on a fresh surface, so the ink boxes do not mix.
    auto inkFor = [&](TextFormat f) {
        Surface s(300, 60);
        TextRenderer::Draw(s, box, "Align", font, kWhite, f);
        return Ink(s);
    };
    // A default TextFormat places ink at the top-left, as the checks on a show.
    TextFormat near, centre, far;
    centre.hAlign = HAlign::Center;
    centre.vAlign = VAlign::Center;
    far.hAlign = HAlign::Far;
    far.vAlign = VAlign::Bottom;
    const Rect a = inkFor(near), b = inkFor(centre), c = inkFor(far);
    EXPECT_LT(a.left, 5);
    EXPECT_LT(a.top, 15);
    // Tolerances allow for side bearings and for ascent and descent not being symmetric about the
    // text's centre.
    EXPECT_NEAR((b.left + b.right) / 2, 150, 4);
    EXPECT_NEAR((b.top + b.bottom) / 2, 30, 6);
    EXPECT_GT(c.right, 294);
    EXPECT_GT(c.bottom, 45);
    // Alignment moves the text but never changes its width, so all three boxes must be equally
    // wide.
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Width(), c.Width());
}

TEST(TextRendererTest, WrapEllipsisClipAndMeasure)
{
    const FontSpec font{"Segoe UI", 14, 0};
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const Size one = TextRenderer::Measure(text, font);
    // The third argument is a wrap width: over 200 pixels of text forced into 100 needs at least
    // three lines.
    const Size wrapped = TextRenderer::Measure(text, font, 100);
    EXPECT_GT(one.cx, 200);
    EXPECT_LE(wrapped.cx, 100);
    EXPECT_GE(wrapped.cy, 3 * one.cy);
    // A newline breaks the line even without a wrap width, giving exactly two line heights.
    EXPECT_EQ(TextRenderer::Measure("a\nb", font).cy, 2 * TextRenderer::LineHeight(font));
    // Trailing spaces count.
    EXPECT_GT(TextRenderer::Measure("ab  ", font).cx, TextRenderer::Measure("ab", font).cx);

    // Clipped single line: no ink outside the rectangle.
    Surface s(300, 40);
    // Clipping is on by default, so the ink stays inside x 10 to 80 even though the text is far
    // wider.
    TextRenderer::Draw(s, {10, 5, 80, 35}, text, font, kWhite);
    Rect ink = Ink(s);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 80);
    // Without clipping it runs on.
    Surface t(300, 40);
    TextFormat noClip;
    noClip.clip = false;
    TextRenderer::Draw(t, {10, 5, 80, 35}, text, font, kWhite, noClip);
    EXPECT_GT(Ink(t).right, 150);
    // Ellipsis keeps the text inside the width.
    Surface u(300, 40);
    TextFormat ellipsis;
    ellipsis.endEllipsis = true;
    // Ink wider than 40 pixels shows that the shortened text still has visible content, not just
    // an ellipsis.
    TextRenderer::Draw(u, {10, 5, 80, 35}, text, font, kWhite, ellipsis);
    ink = Ink(u);
    EXPECT_GT(ink.Width(), 40);
    EXPECT_LE(ink.right, 80);
}

TEST(TextRendererTest, LineStartsBreakBetweenWordsAndInsideOverlongWords)
{
    const FontSpec font{"Segoe UI", 16, 0};
    // Room for "hello " and a little more, not for "hello world".
    int width = TextRenderer::Measure("hello w", font).cx;
    EXPECT_EQ(TextRenderer::LineStarts("hello world", font, width), (std::vector<size_t>{6}));
    EXPECT_TRUE(TextRenderer::LineStarts("hello world", font, 1000).empty());
    // A word wider than the line is broken between characters, in UTF-8 byte offsets.
    const std::string word = "ÐÑÐ¾ÑÐ¸Ð»Ñ";  // seven two-byte letters
    // A width of two letters forces breaks inside the word; each offset must be even so it falls
    // between two-byte letters, must rise, and must stay inside the word.
    std::vector<size_t> starts = TextRenderer::LineStarts(word, font, TextRenderer::Measure("ÐÑ", font).cx);
    ASSERT_GE(starts.size(), 2u);
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i] % 2, 0u);
        EXPECT_GT(starts[i], i > 0 ? starts[i - 1] : 0);
        EXPECT_LT(starts[i], word.size());
    }
    // An unknown family has no metrics, so no breaks are produced.
    EXPECT_TRUE(TextRenderer::LineStarts("hello world", FontSpec{"No Such Family 42", 16, 0}, 10).empty());
}

TEST(TextRendererTest, ThreadsDrawWhileAFontIsAdded)
{
    // Four threads each draw ten times, so the counter is atomic.
    std::atomic<int> withInk{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                Surface s(120, 30);
                TextRenderer::Draw(s, {0, 0, 120, 30}, "配置 Профиль", {"黑体", 14, 0}, kWhite);
                if (!Ink(s).IsEmpty()) ++withInk;
            }
        });
    }
    // The font is added on the main thread while the others draw, and every one of the 4 x 10 = 40
    // draws must still leave ink.
    EXPECT_FALSE(FontRegistry::Instance().AddPrivateResource(kLibraryModule, 106, "TTF").empty());
    for (auto& th : threads) th.join();
    EXPECT_EQ(withInk.load(), 40);
}

TEST(TextRendererTest, DrawTextFlagsMap)
{
    // Each bit sets one field; clip stays on in f, so some bit in g's set is what turns it off.
    const TextFormat f = TextFormat::FromDrawTextFlags(0x1 | 0x4 | 0x20 | 0x8000);
    EXPECT_EQ(f.hAlign, HAlign::Center);
    EXPECT_EQ(f.vAlign, VAlign::Center);
    EXPECT_TRUE(f.singleLine);
    EXPECT_TRUE(f.endEllipsis);
    EXPECT_TRUE(f.clip);
    EXPECT_FALSE(f.wordWrap);
    const TextFormat g = TextFormat::FromDrawTextFlags(0x2 | 0x8 | 0x10 | 0x100);
    EXPECT_EQ(g.hAlign, HAlign::Far);
    EXPECT_EQ(g.vAlign, VAlign::Bottom);
    EXPECT_TRUE(g.wordWrap);
    EXPECT_FALSE(g.clip);
}

}  // namespace
}  // namespace kestry::platform
