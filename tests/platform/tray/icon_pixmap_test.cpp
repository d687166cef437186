#include "platform/tray/icon_pixmap.h"

#include <gtest/gtest.h>

#include "platform/gfx/colour.h"
#include "platform/gfx/surface.h"
#include "tests/platform/settings/scoped_env.h"

namespace kestry::platform {
namespace {

// Hosts take straight alpha in A, R, G, B byte order: a half-transparent
// red must arrive as 80 FF 00 00 at every size, not premultiplied.
TEST(TrayIconPixmaps, DecodesEachSizeAsStraightArgbBytes)
{
    testing::TempDir dir;
    const std::string path = dir.Path() + "/icon.png";
    Surface s(48, 48);
    s.Clear(Premultiply(Color::FromArgb(0x80, 0xFF, 0x00, 0x00)));
    ASSERT_TRUE(s.WritePng(path));

    const std::vector<IconPixmap> pixmaps = TrayIconPixmaps(path);
    ASSERT_EQ(pixmaps.size(), 3u);
    for (size_t i = 0; i < pixmaps.size(); ++i) {
        const IconPixmap& p = pixmaps[i];
        EXPECT_EQ(p.width, kTrayIconSizes[i]);
        EXPECT_EQ(p.height, kTrayIconSizes[i]);
        ASSERT_EQ(p.argb.size(), size_t(p.width) * p.height * 4);
        EXPECT_EQ(std::vector<uint8_t>(p.argb.begin(), p.argb.begin() + 4), (std::vector<uint8_t>{0x80, 0xFF, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(p.argb.end() - 4, p.argb.end()), (std::vector<uint8_t>{0x80, 0xFF, 0, 0}));
    }
}

// A missing or broken icon file still gives a visible icon.
TEST(TrayIconPixmaps, UnreadableFileGivesTheGenericIcon)
{
    testing::TempDir dir;
    for (const std::string& path : std::vector<std::string>{dir.Path() + "/missing.ico", std::string("/dev/null")}) {
        const std::vector<IconPixmap> pixmaps = TrayIconPixmaps(path);
        ASSERT_EQ(pixmaps.size(), 3u) << path;
        for (const IconPixmap& p : pixmaps) {
            ASSERT_EQ(p.argb.size(), size_t(p.width) * p.height * 4);
            size_t opaque = 0;
            for (size_t i = 0; i < p.argb.size(); i += 4) opaque += p.argb[i] == 0xFF;
            EXPECT_GT(opaque, p.argb.size() / 8) << path << " at " << p.width;
        }
    }
}

}  // namespace
}  // namespace kestry::platform
