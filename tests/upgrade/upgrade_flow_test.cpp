/*
 * Tests UpgradeFlow, the handling of upgrade results and firmware buttons, against FakeFlowHost,
 * which records every message box, queued task, burn command line and change of the upgrading
 * flag, and answers boxes from a script. Texts come back as "T" plus the id, so expectations name
 * text ids directly. The fixture seeds UpgradeState with latest versions 1.1.0, 1.2.8 and 2.1.4
 * and makes the repair script exit 0 by default; per-case flows share that state and repair object
 * with the fixture's flow. Results arrive as (kind, result) pairs, where kinds 1, 2 and 3 are
 * software, mouse and receiver as kKindSoftware, kKindMouse and kKindReceiver are used here.
 */
#include "upgrade/upgrade_flow.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/process/fake_process.h"
#include "tests/support/test_http.h"

namespace kestry::upgrade {
namespace {

// Compared field by field through the defaulted ==; the stream operator lets gtest print a
// mismatching box.
struct Box {
    std::string message, title;
    int kind;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Box& b)
{
    return o << "{" << b.message << " | " << b.title << " | " << b.kind << "}";
}

// The main window as the flow sees it: boxes answered from a script.
struct FakeFlowHost : IUpgradeFlowHost {
    // The box counts as open while whileOpen runs, so results that arrive inside it see
    // IsMessageBoxOpen() true.
    int ShowMessageBox(const std::string& message, const std::string& title, int kind) override
    {
        boxes.push_back({message, title, kind});
        ++open;
        // std::exchange clears the hook before calling it, so it fires for the first box only and
        // a box shown from inside it does not call it again.
        if (auto f = std::exchange(whileOpen, nullptr)) f();
        --open;
        if (answers.empty()) return 1;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    // foreignBox makes the flow believe some other box is open, independent of its own.
    bool IsMessageBoxOpen() override { return open > 0 || foreignBox; }
    // Records whether the upgrading flag was set at the moment of the burn; the report returned
    // defaults to Succeeded.
    BurnReport RunUpgradeDialog(const std::string& commandLine) override
    {
        commands.push_back(commandLine);
        upgradingDuringBurn = upgrading;
        return burn;
    }
    std::string LanguageText(int id) override { return "T" + std::to_string(id); }
    int CurrentDeviceMode() override { return mode; }
    int CurrentDeviceType() override { return type; }
    // present holds one product id; 0 means no device matches.
    bool IsDevicePresent(int productId) override { return present == productId; }
    void QueueTask(int code) override { queued.push_back(code); }
    // false makes the flow believe other work is already waiting in the task list.
    bool TaskListEmpty() override { return listEmpty; }
    void SetUpgrading(bool u) override
    {
        upgrading = u;
        upgradingChanges.push_back(u);
    }

    std::vector<Box> boxes;
    std::deque<int> answers;  // 1 confirm, 2 cancel; empty: confirm
    std::function<void()> whileOpen;
    int open = 0;
    bool foreignBox = false;
    std::vector<std::string> commands;
    BurnReport burn{BurnOutcome::Succeeded, 0, {}};
    int mode = 0, type = 102, present = kMouseProductId;
    std::vector<int> queued;
    bool listEmpty = true;
    bool upgrading = false, upgradingDuringBurn = false;
    std::vector<bool> upgradingChanges;
};

// The question text: text 582, ":v", the latest version, ", " and text 583.
const std::string kQuestionMouse = "T582:v1.2.8, T583";
const std::string kQuestionReceiver = "T582:v2.1.4, T583";
constexpr char kRepair[] = "/km//DfuRepair.sh";

class UpgradeFlowTest : public ::testing::Test {
protected:
    UpgradeFlowTest()
    {
        state.SetLatest(kKindSoftware, "1.1.0");
        state.SetLatest(kKindMouse, "1.2.8");
        state.SetLatest(kKindReceiver, "2.1.4");
        RepairExits(0);
    }
    // The script prints one line and ends with the given code; with code 5 the refusal message
    // becomes text 963, a newline and that line with "(exit status 5)".
    void RepairExits(int code) { launcher.SetScript(kRepair, {{"DfuRepair: done\n"}, {true, true, code, 0}}); }

    testing::TempFolder folder;
    FakeFlowHost host;
    UpgradeState state;
    platform::FakeLauncher launcher;
    // Declared after launcher, host and state, and flow after repair, because members are built in
    // declaration order and these hold references to the earlier ones.
    RepairScript repair{launcher, "/km/"};
    UpgradeFlow flow{host, state, repair, {true, "/km/"}};
};

// Answers 1 confirm and 2 cancel. A confirmed mouse or receiver question queues 29 or 30; a
// receiver result queues 26 whatever the answer, and a confirmed software question queues 28.
TEST_F(UpgradeFlowTest, ResultsGiveTheirQuestionOrMessage)
{
    const struct {
        int kind, result;
        std::deque<int> answers;
        std::vector<Box> boxes;
        std::vector<int> queued;
    } cases[] = {
        {2, 0, {}, {{"T580", "T551", 0}}, {}},
        {3, 0, {}, {{"T580", "T552", 0}}, {}},
        {2, 2, {}, {{"T960", "T551", 0}}, {}},
        {3, 2, {}, {{"T960", "T552", 0}}, {}},
        {2, 10, {1}, {{kQuestionMouse, "T551", 4}}, {29}},
        {2, 10, {2}, {{kQuestionMouse, "T551", 4}}, {}},
        {2, 1, {1}, {{kQuestionMouse, "T551", 4}}, {29}},
        {3, 1, {1}, {{kQuestionReceiver, "T552", 4}}, {30}},
        {3, 1, {2}, {{kQuestionReceiver, "T552", 4}}, {26}},
        {3, 10, {1}, {{kQuestionReceiver, "T552", 4}}, {30}},
        {3, 10, {2}, {{kQuestionReceiver, "T552", 4}}, {26}},
        {1, 1, {1}, {{"T582:v1.1.0, T583", "T581", 4}}, {28}},
        {1, 1, {2}, {{"T582:v1.1.0, T583", "T581", 4}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.kind) + ", " + ::testing::PrintToString(c.result));
        // A fresh host and flow per case, so ask flags and recorded boxes from one case cannot
        // silence or pollute the next.
        FakeFlowHost h;
        h.answers = c.answers;
        UpgradeFlow f(h, state, repair, {true, "/km/"});
        f.OnUpgradeResult(c.kind, c.result);
        EXPECT_EQ(h.boxes, c.boxes);
        EXPECT_EQ(h.queued, c.queued);
    }
}

TEST_F(UpgradeFlowTest, AskFlagsSilenceLaterAutomaticQuestions)
{
    // Software: asked once per run, whatever the answer.
    host.answers = {2};
    // Declined, then the same result again: the second is not asked.
    flow.OnUpgradeResult(1, 1);
    flow.OnUpgradeResult(1, 1);
    EXPECT_EQ(host.boxes.size(), 1u);

    // Mouse: declining the automatic question silences it; a requested check still asks.
    host = {};
    // host was reset with host = {} but is the same object the fixture's flow refers to, so the
    // flow's ask flags carry over while the records start empty.
    host.answers = {2};
    flow.OnUpgradeResult(2, 1);
    EXPECT_FALSE(flow.AskFlag(kKindMouse));
    flow.OnUpgradeResult(2, 1);
    EXPECT_EQ(host.boxes.size(), 1u);
    // Result 10 asks even though the automatic question is silenced.
    flow.OnUpgradeResult(2, 10);
    EXPECT_EQ(host.boxes.size(), 2u);

    // Receiver: declined once, no further automatic question; the mouse check follows each time.
    host = {};
    host.answers = {2};
    flow.OnUpgradeResult(3, 1);
    flow.OnUpgradeResult(3, 1);
    EXPECT_EQ(host.boxes.size(), 1u);
    // Each receiver result still queues the mouse check 26, asked or not.
    EXPECT_EQ(host.queued, (std::vector<int>{26, 26}));
}

TEST_F(UpgradeFlowTest, MouseThroughTheReceiverGetsTheWiredNoticeAndIsAskedAgain)
{
    // In mode 1 the confirmed question is followed by the wired-connection notice instead of a
    // queued download, and the ask flag stays set so the next result asks again, giving four
    // boxes.
    host.mode = 1;
    flow.OnUpgradeResult(2, 1);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1], (Box{kWiredConnectionNotice, "T551", 0}));
    EXPECT_TRUE(host.queued.empty());
    EXPECT_TRUE(flow.AskFlag(kKindMouse));
    flow.OnUpgradeResult(2, 1);
    EXPECT_EQ(host.boxes.size(), 4u);
    EXPECT_EQ(host.boxes[2].message, kQuestionMouse);
}

TEST_F(UpgradeFlowTest, ResultsWhileABoxIsOpenWaitForItToClose)
{
    // Inside the first box: a requested answer, a finished download's twin and an automatic finding arrive.
    host.whileOpen = [&] {
        // Held while the first box is open; afterwards the repeated (3, 0) is shown once and the
        // automatic (2, 1) is dropped, leaving two boxes and nothing pending.
        flow.OnUpgradeResult(3, 0);
        flow.OnUpgradeResult(3, 0);  // the same result once only
        flow.OnUpgradeResult(2, 1);  // automatic: may go
        EXPECT_EQ(host.boxes.size(), 1u);
    };
    flow.OnUpgradeResult(2, 0);
    EXPECT_EQ(host.boxes, (std::vector<Box>{{"T580", "T551", 0}, {"T580", "T552", 0}}));
    EXPECT_EQ(flow.PendingResults(), 0u);

    // A box of another part of the program: kept until the window says it closed.
    host.foreignBox = true;
    // Kept pending while the other box is open; HandlePending after it closes shows the question,
    // which is confirmed by default and queues 29.
    flow.OnUpgradeResult(2, 10);
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(flow.PendingResults(), 1u);
    host.foreignBox = false;
    flow.HandlePending();
    EXPECT_EQ(host.boxes.back().message, kQuestionMouse);
    EXPECT_EQ(host.queued, (std::vector<int>{29}));
}

TEST_F(UpgradeFlowTest, BurnOfADownloadedPackage)
{
    const std::string mouse = folder.Write("temp/mouse_1.2.8_fota.fwimg", "image");
    state.SetPackagePath(kKindMouse, mouse);
    // A finished mouse download: the repair script runs first as the one launcher start, then the
    // notice, the burn with upgrading set, and the finished message.
    flow.OnUpgradeResult(2, 100);
    ASSERT_EQ(launcher.Starts().size(), 1u);
    EXPECT_EQ(launcher.Starts()[0].argv, (std::vector<std::string>{kRepair}));
    // The notice before, the finished message after.
    EXPECT_EQ(host.boxes, (std::vector<Box>{{"T596", "T587", 0}, {"T612", "T587", 0}}));
    EXPECT_EQ(host.commands, (std::vector<std::string>{*FormatBurnCommandLine(kKindMouse, "/km/", mouse)}));
    EXPECT_TRUE(host.upgradingDuringBurn);
    EXPECT_EQ(host.upgradingChanges, (std::vector<bool>{true, false}));
    // The restarted mouse is read again, so its new version is shown and checked.
    EXPECT_EQ(host.queued, (std::vector<int>{2}));

    // The receiver: its own product id, the refresh, then the mouse check.
    host = {};
    // The receiver burn names its product id on the command line and queues the refresh 2 and then
    // the mouse check 26.
    host.present = kReceiverProductId;
    state.SetPackagePath(kKindReceiver, folder.Write("temp/dongle_2.1.4_fota.fwimg", "image"));
    flow.OnUpgradeResult(3, 100);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_NE(host.commands[0].find("-pid:0x0102"), std::string::npos);
    EXPECT_EQ(host.queued, (std::vector<int>{2, 26}));
}

// Each case resets the host, the package path and the repair exit, then applies its change; every
// failure ends with a box titled 587.
TEST_F(UpgradeFlowTest, BurnThatCannotHappenSaysWhy)
{
    const std::string package = folder.Write("temp/mouse_1.2.8_fota.fwimg", "image");
    const struct {
        const char* what;
        std::function<void(FakeFlowHost&)> setUp;
        int repairExit;
        std::string lastBox;
        bool upgradingSet;
    } cases[] = {
        {"package gone", [&](FakeFlowHost&) { state.SetPackagePath(kKindMouse, package + ".gone"); }, 0, "T966", false},
        {"repair refused", {}, 5, "T963\nDfuRepair: done (exit status 5)", false},
        {"device gone", [](FakeFlowHost& h) { h.present = 0; }, 0, "T964", true},
        {"other device type", [](FakeFlowHost& h) { h.type = 0; }, 0, "T965", true},
        {"no device in update mode", [](FakeFlowHost& h) { h.burn.outcome = BurnOutcome::NoDevice; }, 0, "T962", true},
        {"tool failed", [](FakeFlowHost& h) { h.burn.outcome = BurnOutcome::Failed; }, 0, "T961", true},
        {"tool missing",
         [](FakeFlowHost& h) {
             h.burn.outcome = BurnOutcome::NotStarted;
             h.burn.startError = 2;
         },
         0, std::string(kBurnErrorPrefix) + " 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = {};
        state.SetPackagePath(kKindMouse, package);
        RepairExits(c.repairExit);
        if (c.setUp) c.setUp(host);
        flow.OnUpgradeResult(2, 100);
        ASSERT_FALSE(host.boxes.empty());
        EXPECT_EQ(host.boxes.back().message, c.lastBox);
        EXPECT_EQ(host.boxes.back().title, "T587");
        // Package and repair failures stop before the upgrading flag is set; refresh task 2 is
        // expected only when the dialog ran and the tool started.
        const std::vector<bool> changes = c.upgradingSet ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(host.upgradingChanges, changes);
        // A burn that ran, whatever its outcome, is followed by a fresh look at the device.
        EXPECT_EQ(host.queued, host.commands.empty() || host.burn.outcome == BurnOutcome::NotStarted
                                   ? std::vector<int>{}
                                   : std::vector<int>{2});
    }

    // The notice closed from outside (a device change): nothing is burnt.
    host = {};
    RepairExits(0);
    state.SetPackagePath(kKindMouse, package);
    // Declining the notice ends the flow before the burn and before any change of the upgrading
    // flag.
    host.answers = {2};
    flow.OnUpgradeResult(2, 100);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_TRUE(host.upgradingChanges.empty());
}

// Each case has its own launcher, so repairs counts only that case's starts; 245 goes ahead only
// in mode 1 and 241 in any other mode, and the repair runs whenever the check goes ahead, even
// when no task is queued.
TEST_F(UpgradeFlowTest, FirmwareButtons)
{
    const struct {
        int id, mode;
        bool listEmpty;
        std::vector<Box> boxes;
        std::vector<int> queued;
        size_t repairs;
    } cases[] = {
        {241, 0, true, {}, {24}, 1},
        {241, -1, true, {}, {24}, 1},
        {241, 1, true, {{"T590", "T551", 0}}, {}, 0},
        {245, 1, true, {}, {25}, 1},
        {245, 0, true, {{"T591", "T552", 0}}, {}, 0},
        {245, 1, false, {}, {}, 1},  // other work waits in the list: no check queued
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.id) + " mode " + ::testing::PrintToString(c.mode));
        platform::FakeLauncher l;
        l.SetScript(kRepair, {{}, {true, true, 0, 0}});
        RepairScript r(l, "/km/");
        FakeFlowHost h;
        h.mode = c.mode;
        h.listEmpty = c.listEmpty;
        UpgradeFlow f(h, state, r, {true, "/km/"});
        EXPECT_TRUE(f.OnFirmwareButton(c.id));
        EXPECT_EQ(h.boxes, c.boxes);
        EXPECT_EQ(h.queued, c.queued);
        EXPECT_EQ(l.Starts().size(), c.repairs);
    }
    // An id the flow does not handle returns false.
    EXPECT_FALSE(flow.OnFirmwareButton(242));

    // With the first config field false, button 241 is still handled but only shows message 967
    // titled 672 and queues nothing.
    UpgradeFlow off(host, state, repair, {false, "/km/"});
    EXPECT_TRUE(off.OnFirmwareButton(241));
    EXPECT_EQ(host.boxes, (std::vector<Box>{{"T967", "T672", 0}}));
    EXPECT_TRUE(host.queued.empty());
}

}  // namespace
}  // namespace kestry::upgrade
