/*
 * Checks two startup decisions. The first is whether the program turns DPI awareness on for a
 * given screen size and display scale. The second is how ParseAppOptions fills an AppOptions from
 * an argument list, or refuses it with an error message. The DPI rule is checked against a table
 * of cases. The option tests check the accepted forms, and check that each refused list gives an
 * error naming the option or value at fault.
 */
#include <gtest/gtest.h>

#include "app/startup/app_options.h"
#include "app/startup/dpi_rule.h"

namespace kestry::app {
namespace {

TEST(DpiRuleTest, AwareOnSmallScreensAndOnFullHdAboveOneHundredTwentyFivePercent)
{
    // One row per screen. At 1920x1080, 96, 110 and 120 dpi stay unaware, while 144 dpi and above
    // turn aware. 1366x768 and 1600x787 are aware even at 96 dpi. 2560x1440 and 1920x1200 stay
    // unaware at every dpi listed.
    struct Case {
        int width, height, dpi;
        bool aware;
    } cases[] = {
        {1920, 1080, 96, false}, {1920, 1080, 120, false}, {1920, 1080, 144, true},  {1920, 1080, 168, true},
        {1920, 1080, 192, true}, {1920, 1080, 110, false}, {1366, 768, 96, true},    {1366, 768, 144, true},
        {1600, 787, 96, true},   {2560, 1440, 96, false},  {2560, 1440, 192, false}, {1920, 1200, 144, false},
    };
    // The streamed text names the failing row, for example "1920x1080@120".
    for (const Case& c : cases)
        EXPECT_EQ(ShouldBeDpiAware(c.width, c.height, DisplayScaleFromDpi(c.dpi)), c.aware)
            << c.width << "x" << c.height << "@" << c.dpi;
}

TEST(AppOptionsTest, AutorunAnywhereAndTheSimulatedSetUps)
{
    AppOptions o;
    std::string error;
    // The arguments come in any order. The bare "x-autorunning" sets autorun with no dashes. The
    // value after "--simulate=" becomes simulateSetup and also sets simulate.
    ASSERT_TRUE(ParseAppOptions({"--simulate=receiver", "x-autorunning"}, o, error)) << error;
    EXPECT_TRUE(o.autorun);
    EXPECT_TRUE(o.simulate);
    EXPECT_EQ(o.simulateSetup, "receiver");
    EXPECT_FALSE(o.downloadServer);

    AppOptions d;
    // --download-server takes its value from the next argument, and --download-ca takes its value
    // after "=". Both forms are exercised here.
    ASSERT_TRUE(ParseAppOptions({"--download-server", "https://dl.example/", "--download-ca=/x/ca.pem"}, d, error));
    EXPECT_EQ(d.downloadServer, "https://dl.example/");
    EXPECT_EQ(d.downloadCaFile, "/x/ca.pem");
    // The same d is parsed again, so this empty value must replace the server set just above.
    ASSERT_TRUE(ParseAppOptions({"--download-server="}, d, error));
    EXPECT_EQ(d.downloadServer, "");  // given, and empty: the checks are off

    // Each refused list pairs with a fragment the error must contain: an unknown setup, an unknown
    // option, a --sim- option given without --simulate, or an option with no value after it.
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {{{"--simulate=usb"}, "usb"},
               {{"--frobnicate"}, "--frobnicate"},
               {{"--sim-log"}, "--simulate"},
               {{"--sim-control=/tmp/p"}, "--simulate"},
               {{"--simulate", "--sim-control"}, "--sim-control"},
               {{"--db"}, "--db"},
               {{"--download-server"}, "--download-server"},
               {{"--download-ca"}, "--download-ca"},
               {{"--sim-memory=/tmp/m"}, "--simulate"},
               {{"--simulate", "--sim-memory"}, "--sim-memory"}};
    for (const Bad& b : bad) {
        // A fresh AppOptions and error string each round keep one case's output from leaking into
        // the next.
        AppOptions x;
        std::string e;
        EXPECT_FALSE(ParseAppOptions(b.args, x, e));
        EXPECT_NE(e.find(b.says), std::string::npos) << e;
    }
}

}  // namespace
}  // namespace kestry::app
