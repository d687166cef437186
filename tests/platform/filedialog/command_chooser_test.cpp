// zenity and kdialog as choosers, with stand-ins first on $PATH and the portal switched off.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/display/headless_display.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/window/window_system.h"
#include "tests/platform/filedialog/chooser_test_support.h"

namespace kestry::platform::testing {
namespace {

// Builds the save request shared by these tests: one XML filter, a folder and a file name. zenity
// gets the folder and name joined into a single --filename argument, and kdialog gets the same
// joined path as the argument after --getsavefilename.
FileDialogRequest ExportRequest()
{
    FileDialogRequest r;
    r.mode = FileDialogMode::Save;
    r.title = "Export profile";
    r.filters = {{"Macro (*.xml)", {"*.xml"}, {}}};
    r.folder = "/home/user/Documents";
    r.fileName = "Profile 1.xml";
    return r;
}

// Each test gets a fresh temporary bin directory that holds stub zenity and kdialog scripts, and
// PATH is set to that directory alone, so no chooser installed on the machine can be found. Args
// reads back the lines of the file that STUB_ARGS names, which the tests compare with the expected
// command line.
class CommandChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteStubChooser(bin_.Path(), "zenity");
        WriteStubChooser(bin_.Path(), "kdialog");
    }
    std::vector<std::string> Args() { return ReadLines(args_); }

    // Members are initialised in declaration order, so bin_ must come first: path_, args_ and
    // argsFile_ are all built from its paths.
    TempDir bin_;
    ScopedEnv path_{"PATH", bin_.Path()};
    std::string args_ = bin_.File("args.txt");
    ScopedEnv argsFile_{"STUB_ARGS", args_};
    // With KM_NO_PORTAL set to "1", the desktop dialog reports the portal as switched off, as the
    // last test's error text shows, and goes on to the command choosers.
    ScopedEnv noPortal_{"KM_NO_PORTAL", "1"};
    // One CancelSignal is shared by every Choose call in a test; only the cancelling test ever
    // triggers it.
    CancelSignal cancel_;
};

// A nonzero parent adds --modal and --attach with the parent written in hex. Each filter becomes
// one --file-filter in the form "label | pattern".
TEST_F(CommandChooserTest, ZenityGetsTheRequestAsArgumentsAndItsOutputIsThePath)
{
    ScopedEnv out("STUB_OUT", "/home/user/my profile.xml");
    FileDialogResult r = MakeZenityChooser()->Choose(ExportRequest(), 0x3a00007, cancel_);
    EXPECT_TRUE(r.IsChosen()) << r.error;
    EXPECT_EQ(r.path, "/home/user/my profile.xml");
    EXPECT_EQ(Args(),
              (std::vector<std::string>{"--file-selection", "--save", "--title=Export profile",
                                        "--filename=/home/user/Documents/Profile 1.xml",
                                        "--file-filter=Macro (*.xml) | *.xml", "--modal", "--attach=0x3a00007"}));

    // A request with only filters set gives just --file-selection plus one --file-filter per
    // filter. A filter with MIME types but no patterns is written with the pattern *, and parent 0
    // adds neither --modal nor --attach.
    FileDialogRequest open;
    open.filters = {{"MouseKey (*.xml)", {"*.xml"}, {}}, {"Programs", {}, {"application/x-executable"}}};
    ASSERT_TRUE(MakeZenityChooser()->Choose(open, 0, cancel_).IsChosen());
    EXPECT_EQ(Args(), (std::vector<std::string>{"--file-selection", "--file-filter=MouseKey (*.xml) | *.xml",
                                                "--file-filter=Programs | *"}));
}

// Each row pairs a stub exit status and stderr text with the expected outcome and error. Status 1
// means cancel unless stderr says the display cannot be opened; a harmless Gtk-Message does not
// count. Any other nonzero status fails, with stderr appended to the error. Status 0 with nothing
// printed also counts as cancel.
TEST_F(CommandChooserTest, ExitStatusesMeanCancelOrFailure)
{
    struct Case {
        const char* status;
        const char* err;
        FileDialogOutcome outcome;
        const char* error;
    } cases[] = {
        {"1", "", FileDialogOutcome::Cancelled, ""},
        {"1", "Gtk-Message: GtkDialog mapped without a transient parent", FileDialogOutcome::Cancelled, ""},
        {"1", "(zenity:12): Gtk-WARNING **: cannot open display: :9", FileDialogOutcome::Failed,
         "zenity cannot open the display"},
        {"5", "timed out", FileDialogOutcome::Failed, "zenity failed: timed out"},
        {"0", "", FileDialogOutcome::Cancelled, ""},  // nothing printed
    };
    for (const Case& c : cases) {
        // These are declared inside the loop, so each case's values live only for that iteration.
        ScopedEnv status("STUB_STATUS", c.status), err("STUB_ERR", c.err);
        FileDialogResult r = MakeZenityChooser()->Choose(ExportRequest(), 0, cancel_);
        EXPECT_EQ(r.outcome, c.outcome) << c.status << " " << c.err;
        EXPECT_EQ(r.error, c.error);
    }
}

// The stub refuses --attach, so the chooser has to run zenity a second time with no parent. Args
// reflects that second run, which must leave out --modal as well.
TEST_F(CommandChooserTest, AZenityWithoutAttachIsAskedAgainWithoutAParent)
{
    ScopedEnv refuse("STUB_REFUSE_ATTACH", "1"), out("STUB_OUT", "/tmp/p.xml");
    FileDialogResult r = MakeZenityChooser()->Choose(ExportRequest(), 0x42, cancel_);
    EXPECT_EQ(r.path, "/tmp/p.xml") << r.error;
    const auto args = Args();
    EXPECT_EQ(std::find(args.begin(), args.end(), "--modal"), args.end());
}

// The args file appears only once the stub has started, so the canceller cancels while the
// STUB_WAIT stub is blocked. Choose must return Cancelled instead of waiting for the stub. The
// join comes before the check so the thread has finished.
TEST_F(CommandChooserTest, CancellingEndsAChooserThatWaitsForTheUser)
{
    ScopedEnv wait("STUB_WAIT", "1");
    std::thread canceller([&] {
        while (!std::filesystem::exists(args_)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel_.Cancel();
    });
    FileDialogResult r = MakeZenityChooser()->Choose(ExportRequest(), 0, cancel_);
    canceller.join();
    EXPECT_EQ(r.outcome, FileDialogOutcome::Cancelled);
}

// kdialog takes its title and parent as separate arguments, with the parent in decimal. Each
// filter is passed as "pattern|label", and a filter with only MIME types is passed as its MIME
// types joined by spaces.
TEST_F(CommandChooserTest, KdialogGetsItsOwnArguments)
{
    ScopedEnv out("STUB_OUT", "/home/user/p.xml");
    FileDialogRequest request = ExportRequest();
    request.filters.push_back({"Programs", {}, {"application/x-executable", "application/x-desktop"}});
    FileDialogResult r = MakeKdialogChooser()->Choose(request, 4660, cancel_);
    EXPECT_EQ(r.path, "/home/user/p.xml") << r.error;
    EXPECT_EQ(Args(), (std::vector<std::string>{"--title", "Export profile", "--attach", "4660", "--getsavefilename",
                                                "/home/user/Documents/Profile 1.xml", "*.xml|Macro (*.xml)",
                                                "application/x-executable application/x-desktop"}));
}

// This inner ScopedEnv replaces the fixture's PATH with an empty directory for the rest of the
// test body.
TEST_F(CommandChooserTest, AMissingProgramIsUnavailable)
{
    TempDir empty;
    ScopedEnv path("PATH", empty.Path());
    EXPECT_EQ(MakeZenityChooser()->Choose(ExportRequest(), 0, cancel_).outcome, FileDialogOutcome::Unavailable);
    EXPECT_EQ(MakeKdialogChooser()->Choose(ExportRequest(), 0, cancel_).error, "not installed");
}

// The program's dialog: portal switched off, zenity first on $PATH, modal on a window.
TEST_F(CommandChooserTest, TheDesktopDialogFallsBackFromThePortalToZenityThenKdialog)
{
    // A HeadlessSession driven by a FakeClock supplies a window system without a real display.
    FakeClock clock;
    HeadlessSession session{clock};
    auto dialog = MakeDesktopFileDialog(*session.ws);
    ScopedEnv out("STUB_OUT", "/home/user/chosen.xml");
    FileDialogResult r = dialog->Run(kNoWindow, ExportRequest());
    EXPECT_EQ(r.path, "/home/user/chosen.xml") << r.error;
    EXPECT_EQ(Args().front(), "--file-selection");

    // With the zenity stub gone, the dialog falls through to kdialog. Args()[2] is
    // --getsavefilename only because no --attach pair comes before it when there is no owner
    // window.
    std::filesystem::remove(bin_.File("zenity"));
    r = dialog->Run(kNoWindow, ExportRequest());
    EXPECT_EQ(r.path, "/home/user/chosen.xml") << r.error;
    EXPECT_EQ(Args()[2], "--getsavefilename");

    // With both stubs gone, every chooser is Unavailable. The error joins each chooser's name and
    // reason with "; ", in the order they were tried.
    std::filesystem::remove(bin_.File("kdialog"));
    r = dialog->Run(kNoWindow, ExportRequest());
    EXPECT_EQ(r.outcome, FileDialogOutcome::Unavailable);
    EXPECT_EQ(r.error, "desktop portal: switched off by KM_NO_PORTAL; zenity: not installed; kdialog: not installed");
}

}  // namespace
}  // namespace kestry::platform::testing
