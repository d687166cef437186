// The pages' export and import flows: dialogs, questions before replacing, and the messages.

#include "store/file_transfer.h"

#include "platform/filedialog/file_dialog.h"
#include "store/profiles.h"
#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

// Records questions and messages; answers questions as told.
class RecordingPrompt : public IUserPrompt {
public:
    // Keeps "title: text" for each question and returns the preset answer.
    bool AskYesNo(platform::Hwnd owner, const std::string& title, const std::string& text) override
    {
        questions.push_back(title + ": " + text);
        owners.push_back(owner);
        return answer;
    }
    void Tell(platform::Hwnd owner, const std::string& title, const std::string& text) override
    {
        messages.push_back(title + ": " + text);
        owners.push_back(owner);
    }
    // Yes by default, so replacing an existing file goes ahead unless a test says no.
    bool answer = true;
    std::vector<std::string> questions, messages;
    // The owners of questions and messages, in one list in call order.
    std::vector<platform::Hwnd> owners;
};

// Only three texts are given here. kTextNotice, "提示", becomes the title prefix of every recorded
// question and message.
std::string Texts(int id)
{
    switch (id) {
        case kTextProfile:
            return "Profile";
        case kTextNotice:
            return "提示";
        case kTextNotProfileFile:
            return "%s 不是配置文件。";
        default:
            return "";  // the others come from the built-in texts
    }
}

class FileTransferTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The fixture expects CheckProfiles to return 1 on the fresh store before any transfer
        // runs.
        ASSERT_EQ(CheckProfiles(store_, Texts), 1);
    }
    // Sorted, so the comparison does not depend on directory order.
    std::vector<std::string> FolderEntries()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    platform::FakeFileDialog dialog_;
    RecordingPrompt prompt_;
    // Owner 42 is checked against both the dialog calls and the prompt calls.
    FileTransferContext context_{42, dialog_, prompt_, Texts};
};

TEST_F(FileTransferTest, ExportAsksForAPathAndBeforeReplacingAFile)
{
    const std::string path = folder_.File("mine");  // used as typed: no extension is added
    // Each Choose queues one dialog answer, and each transfer uses one.
    dialog_.Choose(path);
    EXPECT_EQ(ExportProfileToFile(context_, store_, 2, false), TransferOutcome::Done);
    ASSERT_EQ(dialog_.calls.size(), 1u);
    EXPECT_EQ(dialog_.calls[0].owner, 42u);
    EXPECT_EQ(dialog_.calls[0].request.mode, platform::FileDialogMode::Save);
    EXPECT_EQ(dialog_.calls[0].request.title, "Export");
    EXPECT_EQ(dialog_.calls[0].request.filters[0].label, "Macro (*.xml)");
    EXPECT_EQ(dialog_.calls[0].request.filters[0].patterns, (std::vector<std::string>{"*.xml"}));
    // The export names the profile with the "Profile" prefix from Texts plus its number.
    EXPECT_NE(ReadBytes(path).find("name=\"Profile 2\""), std::string::npos);
    EXPECT_TRUE(prompt_.questions.empty());

    // An existing file: kept when the user says no, replaced when yes.
    WriteBytes(path, "the user's notes");
    // Saying no to replacing gives Cancelled and leaves the existing bytes untouched.
    prompt_.answer = false;
    dialog_.Choose(path);
    EXPECT_EQ(ExportProfileToFile(context_, store_, 1, false), TransferOutcome::Cancelled);
    EXPECT_EQ(ReadBytes(path), "the user's notes");
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0], "提示: " + path + " already exists. Do you want to replace it?");
    EXPECT_EQ(prompt_.owners[0], 42u);

    prompt_.answer = true;
    dialog_.Choose(path);
    EXPECT_EQ(ExportProfileToFile(context_, store_, 1, false), TransferOutcome::Done);
    EXPECT_NE(ReadBytes(path).find("name=\"Profile 1\""), std::string::npos);
    // Only the export and the database remain, so the replace left no other file in the folder.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"mine", "test_datav3.db"}));  // no temporary file left
    EXPECT_TRUE(prompt_.messages.empty());

    // No answer is queued, which counts as a cancelled dialog.
    EXPECT_EQ(ExportProfileToFile(context_, store_, 1, false), TransferOutcome::Cancelled);  // dialog cancelled
}

TEST_F(FileTransferTest, AFailedSaveSaysWhy)
{
    const std::string path = folder_.File("no such folder/p.xml");
    // Two answers: a path under a missing folder for the profile export, then the folder itself
    // for the macro export.
    dialog_.Choose(path).Choose(folder_.Path());
    EXPECT_EQ(ExportProfileToFile(context_, store_, 1, false), TransferOutcome::Failed);
    EXPECT_EQ(ExportMacroToFile(context_, store_, store_.AddMacro("m"), "m"), TransferOutcome::Failed);
    ASSERT_EQ(prompt_.messages.size(), 2u);
    // Only the start is compared, because the text after "cannot write" is not fixed here.
    EXPECT_EQ(prompt_.messages[0].rfind("提示: " + path + " could not be saved: cannot write", 0), 0u)
        << prompt_.messages[0];
    EXPECT_EQ(prompt_.messages[1], "提示: " + folder_.Path() + " could not be saved: it is a folder");
}

TEST_F(FileTransferTest, ImportsSayWhyAFileCannotBeUsedAndChangeNothing)
{
    // An assignment made beforehand, so the counts at the end show that failed imports changed
    // nothing.
    KeyAssignmentRecord key;
    key.profile = 1;
    key.macroType = 1;
    key.macroValue = 3;
    ASSERT_NE(store_.SetKeyAssignment(key), 0);
    // Writes the bytes and returns the full path for the case table.
    auto file = [&](const char* name, const char* bytes) {
        WriteBytes(folder_.File(name), bytes);
        return folder_.File(name);
    };
    struct Case {
        std::string path;
        bool profile;
        std::string message;
    } cases[] = {
        {folder_.File("gone.xml"), true, "提示: " + folder_.File("gone.xml") + " could not be opened: no such file"},
        {file("broken.xml", "<profile>\n<keyitems>\n</profile>"), true,
         "提示: " + folder_.File("broken.xml") + " is not a well-formed XML file (line 3)."},
        {file("macro.xml", "<macro />"), true, "提示: " + folder_.File("macro.xml") + " 不是配置文件。"},
        {file("profile.xml", "<profile><profileinfo><keyitems /></profileinfo></profile>"), false,
         "提示: " + folder_.File("profile.xml") + " is not a macro file."},
    };
    for (const Case& c : cases) {
        prompt_.messages.clear();
        dialog_.Choose(c.path);
        // Starts at -1 so the call is seen to reset it.
        int id = -1;
        EXPECT_EQ(
            c.profile ? ImportProfileFromFile(context_, store_, 1, false) : ImportMacroFromFile(context_, store_, &id),
            TransferOutcome::Failed);
        EXPECT_EQ(prompt_.messages, (std::vector<std::string>{c.message}));
    }
    // One assignment and no macros remain after all four failures.
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_key_macro_data"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_macro_data"), (std::vector<std::string>{"0"}));
    // Call 0 is the first profile import and call 3 is the macro import.
    EXPECT_EQ(dialog_.calls[0].request.filters[0].label, "MouseKey (*.xml)");
    EXPECT_EQ(dialog_.calls[3].request.filters[0].label, "Macros (*.xml)");
    EXPECT_EQ(dialog_.calls[3].request.mode, platform::FileDialogMode::Open);
    EXPECT_EQ(dialog_.calls[3].request.title, "Import");
}

TEST_F(FileTransferTest, MacroExportAndImportGoThroughTheDialogs)
{
    const int macro = store_.AddMacro("Macro 1");
    const std::string path = folder_.File("m.xml");
    // Queues the same path for the export and then the import.
    dialog_.Choose(path).Choose(path);
    EXPECT_EQ(ExportMacroToFile(context_, store_, macro, "宏 1"), TransferOutcome::Done);
    EXPECT_EQ(dialog_.calls[0].request.filters[0].label, "Profile (*.xml)");
    int imported = 0;
    EXPECT_EQ(ImportMacroFromFile(context_, store_, &imported), TransferOutcome::Done);
    EXPECT_EQ(QueryRows(path_, ("SELECT name FROM t_macro_data WHERE macro_id = " + std::to_string(imported)).c_str()),
              (std::vector<std::string>{"宏 1 导入"}));
    // No answer is queued, so the import is cancelled and the out value becomes 0.
    EXPECT_EQ(ImportMacroFromFile(context_, store_, &imported), TransferOutcome::Cancelled);
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(FileTransferTest, WithoutAFileChooserTheUserIsTold)
{
    // One dialog result says no chooser exists and the next says it failed. Each message includes
    // the detail it was given.
    dialog_.answers.push_back(platform::FileDialogResult::NotAvailable("zenity: not installed"));
    dialog_.answers.push_back(platform::FileDialogResult::Fail("zenity cannot open the display"));
    EXPECT_EQ(ImportProfileFromFile(context_, store_, 1, false), TransferOutcome::Failed);
    EXPECT_EQ(ExportProfileToFile(context_, store_, 1, false), TransferOutcome::Failed);
    EXPECT_EQ(prompt_.messages,
              (std::vector<std::string>{"提示: No file chooser is available: zenity: not installed",
                                        "提示: The file chooser failed: zenity cannot open the display"}));
}

}  // namespace
}  // namespace kestry::store::testing
