/*
 * Tests ReadDeviceFile, which reads a device XML into a DeviceLayout: the picture named by
 * image_file, and each key under mouse_key with its label looked up through the callback passed
 * in. SplitRect turns a key's "x1#x2#y" text into numbers. A successful read replaces the keys, a
 * picture listed after the keys hides them, and a failed read leaves the layout unchanged.
 */
#include "resources/device_file_reader.h"

#include <gtest/gtest.h>

#include "tests/resources/resources_test_util.h"

namespace kestry::resources {
namespace {

using testing::TempDir;

// Serves as the label lookup, turning id 901 into "text 901", so a test can see which number the
// reader passed.
std::string Label(int id)
{
    return "text " + std::to_string(id);
}

// One part is y alone, two parts are x1 and y, three are x1, x2 and y; a fourth part is ignored
// and non-numeric parts read as 0.
TEST(DeviceFileReader, SplitsRectLikeTheFilesExpect)
{
    struct Case {
        const char* text;
        int x1, x2, y;
    } cases[] = {
        {"80#200#120", 80, 200, 120}, {"5", 0, 0, 5},     {"3#7", 3, 0, 7}, {"", 0, 0, 0},
        {"1#2#3#4", 1, 2, 3},         {"a#b#c", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyRect r = SplitRect(c.text);
        EXPECT_EQ(r.x1, c.x1);
        EXPECT_EQ(r.x2, c.x2);
        EXPECT_EQ(r.y, c.y);
    }
}

TEST(DeviceFileReader, ReadsPictureAndKeysWithLabels)
{
    TempDir dir;
    const std::string path = dir.Write("device/km01.xml", R"(<mouse>
  <image_file mouse_img="km01_keys.png"/>
  <mouse_key>
    <key name="901" key_value="0" direction="0" rect="80#200#120" func_type="1" func_value="1" func_desc="150"/>
    <key name="906" key_value="7" direction="1" func_type="1" func_value="11" func_desc="907"/>
  </mouse_key>
</mouse>)");
    DeviceLayout layout;
    ASSERT_TRUE(ReadDeviceFile(path, Label, layout));
    EXPECT_TRUE(layout.hasImage);
    // The mouse_img name is given back under a "device/" folder.
    EXPECT_EQ(layout.mouseImage, "device/km01_keys.png");
    ASSERT_TRUE(layout.hasKeys);
    ASSERT_EQ(layout.keys.size(), 2u);
    const DeviceKey& first = layout.keys[0];
    EXPECT_EQ(first.nameId, "901");
    // The label comes from Label called with the name number 901, while funcDesc keeps the raw
    // text "150" without any lookup.
    EXPECT_EQ(first.label, "text 901");
    EXPECT_EQ(first.keyValue, 0);
    EXPECT_EQ(first.rect.x2, 200);
    EXPECT_EQ(first.funcDesc, "150");
    const DeviceKey& dpi = layout.keys[1];
    EXPECT_EQ(dpi.keyValue, 7);
    EXPECT_EQ(dpi.direction, 1);
    EXPECT_EQ(dpi.rect.x1 + dpi.rect.x2 + dpi.rect.y, 0);  // no rect: drawn at (0, 0)-(0, 0)
    EXPECT_EQ(dpi.funcValue, 11);

    // Reading again replaces the keys instead of adding to them.
    ASSERT_TRUE(ReadDeviceFile(path, Label, layout));
    EXPECT_EQ(layout.keys.size(), 2u);
}

TEST(DeviceFileReader, PictureAfterTheKeysHidesTheKeys)
{
    TempDir dir;
    const std::string path =
        dir.Write("d.xml", "<mouse><mouse_key><key name='1'/></mouse_key><image_file mouse_img='p.png'/></mouse>");
    DeviceLayout layout;
    ASSERT_TRUE(ReadDeviceFile(path, Label, layout));
    EXPECT_TRUE(layout.hasImage);
    EXPECT_FALSE(layout.hasKeys);
}

TEST(DeviceFileReader, BadFilesLeaveTheLayoutAsItWas)
{
    TempDir dir;
    DeviceLayout layout;
    // Three keys are pre-filled so that any clearing by a failed read would show.
    layout.keys.resize(3);
    // A missing ".xml" file, a mouse_key left unclosed, and a root other than mouse.
    for (const std::string& path : {dir.Path() + ".xml", dir.Write("bad.xml", "<mouse><mouse_key></mouse>"),
                                    dir.Write("other.xml", "<config><mouse_key/></config>")}) {
        SCOPED_TRACE(path);
        xml::XmlError error;
        EXPECT_FALSE(ReadDeviceFile(path, Label, layout, &error));
        EXPECT_FALSE(error.reason.empty());
        EXPECT_EQ(layout.keys.size(), 3u);
    }
}

}  // namespace
}  // namespace kestry::resources
