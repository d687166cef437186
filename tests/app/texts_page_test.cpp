// The texts tab driven like a user on the headless display: the list with
// its examples, renaming, new, delete, the content with its counter, and the
// keys page's choice of texts that follows it.
#include <gtest/gtest.h>

#include "app/main_window/device_main_dlg.h"
#include "app/main_window/main_window_messages.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/texts_page.h"
#include "device/device_window.h"
#include "platform/core/utf16.h"
#include "platform/window/keys.h"
#include "resources/language.h"
#include "store/config_store.h"
#include "tests/app/key_page_fixture.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"

namespace kestry::apptest {
namespace {

using namespace platform;
using namespace app;

// Builds on KeyPageTest for the window, the input helpers and the message pump. The helpers here
// find the texts page controls by id and read the store directly, so a test can compare what the
// page shows with what is stored.
class TextsPageTest : public KeyPageTest {
protected:
    void OpenTexts() { OpenOnTab("cable", kTabTexts); }
    ui::MacroList& List() { return *Control<ui::MacroList>(kIdTextList); }
    ui::MEdit& Content() { return *Control<ui::MEdit>(kIdTextContent); }
    std::string Counter() { return Control<ui::MText>(kIdTextCounter)->GetTitle(); }
    std::vector<store::TextRecord> Texts()
    {
        std::vector<store::TextRecord> texts;
        window->Store().ListTexts(texts);
        return texts;
    }
    std::string StoredContent(int id)
    {
        std::string content;
        window->Store().GetTextContent(id, content);
        return content;
    }
    // Gives a point 60 px right of the row's left edge and halfway down it. For a row spanning top
    // 40 to bottom 60, that is y = 50.
    Point RowPoint(int row)
    {
        const Rect r = List().GetItemRect(row);
        return {r.left + 60, r.top + r.Height() / 2};
    }
    void ChooseRow(int row) { ClickAt(RowPoint(row)); }
    // Renames a row in place: a double click opens the edit, a click elsewhere closes it.
    void Rename(int row, const std::string& name)
    {
        ChooseRow(row);
        DoubleClickAt(RowPoint(row));
        ASSERT_TRUE(List().IsEditVisible());
        // The 80 erases the old name before the new one is typed.
        Type(name, 80);
        ClickBackground();
        ASSERT_FALSE(List().IsEditVisible());
    }
    void TypeContent(const std::string& text, int erase = 0)
    {
        Click(&Content());
        Type(text, erase);
    }
    // A click at this point moves away from the in-place edit, which closes it and commits the
    // typed name.
    void ClickBackground() { ClickAt({1000, 722}); }
    // The refresh posts work to the window. RunPosted then runs that work and Pump delivers the
    // resulting messages, so the page is up to date before the test checks it.
    void RefreshFromWorker()
    {
        window->RefreshPages(device::kPageMacros);
        window->RunPosted();
        Pump();
    }
    // Reads the text for the id straight from language/2052.lan. The expected strings after a
    // switch to kLanguageChinese then do not depend on the current language.
    std::string Zh(int id) { return resources::LookupLanguageText(BinFolder() + "language/2052.lan", id); }
    void SwitchLanguage(int language)
    {
        resources::SetCurrentLanguage(language);
        window->PostMessageW(MSG_LANGUAGE_CHANGED, 0, 0);
        Pump();
    }
    // Puts English back, because the other tests compare against Text() and would fail after a
    // test that left Chinese selected.
    void TearDown() override { resources::SetCurrentLanguage(resources::kLanguageEnglish); }
};

// Two examples are seeded, with names 460/461 and contents 470/471. The counter shows the
// content's UTF-16 length over the 500 limit.
TEST_F(TextsPageTest, TheExamplesAreMadeOnceAndFollowTheLanguage)
{
    OpenTexts();
    std::vector<store::TextRecord> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].name, Text(460));
    EXPECT_EQ(texts[0].content, Text(470));
    EXPECT_EQ(texts[1].name, Text(461));
    EXPECT_EQ(texts[1].content, Text(471));
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().GetCurSel(), 0);
    EXPECT_EQ(List().GetItemData(1), texts[1].textId);
    EXPECT_EQ(Content().GetEditText(), Text(470));
    EXPECT_EQ(Counter(), std::to_string(Utf16Length(Text(470))) + "/500");
    Screenshot("texts");

    // Two refreshes in a row: seeding that ran on each refresh would leave more than two records.
    RefreshFromWorker();
    RefreshFromWorker();
    EXPECT_EQ(Texts().size(), 2u);

    // Shown in the other language; the store keeps what it holds.
    SwitchLanguage(resources::kLanguageChinese);
    EXPECT_EQ(List().GetItemText(0), Zh(460));
    EXPECT_EQ(List().GetItemText(1), Zh(461));
    EXPECT_EQ(Content().GetEditText(), Zh(470));
    // The store still holds the English example name while the list shows the translation.
    EXPECT_EQ(Texts()[0].name, "Example 1 - Blessing");
    EXPECT_EQ(Control<ui::MText>(kIdTextsTitle)->GetTitle(), Zh(450));
    Screenshot("texts-chinese");

    // A renamed example keeps its new name in every language.
    Rename(0, "Birthday");
    EXPECT_EQ(Texts()[0].name, "Birthday");
    SwitchLanguage(resources::kLanguageEnglish);
    EXPECT_EQ(List().GetItemText(0), "Birthday");
    EXPECT_EQ(List().GetItemText(1), Text(461));
}

// The Save button stores what the field shows, so after a language switch the example's content is
// stored in the translated form.
TEST_F(TextsPageTest, SaveStoresTheContentAsShown)
{
    OpenTexts();
    SwitchLanguage(resources::kLanguageChinese);
    ChooseRow(1);
    EXPECT_EQ(Content().GetEditText(), Zh(471));
    Click(kIdSaveText);
    EXPECT_EQ(StoredContent(Texts()[1].textId), Zh(471));

    TypeContent("!");
    EXPECT_EQ(Counter(), std::to_string(Utf16Length(Zh(471) + "!")) + "/500");
    Click(kIdSaveText);
    EXPECT_EQ(StoredContent(Texts()[1].textId), Zh(471) + "!");
}

// The name is changed in the store and picked up by a refresh. A rename to blanks must then fall
// back to that stored name.
TEST_F(TextsPageTest, AnEmptyRenameBringsBackTheStoredName)
{
    OpenTexts();
    // Renaming through the store, not the page, shows that the fallback comes from the store
    // rather than from the list.
    window->Store().RenameText(Texts()[1].textId, "Support");
    RefreshFromWorker();
    Rename(1, "   ");
    EXPECT_EQ(List().GetItemText(1), "Support");
    EXPECT_EQ(Texts()[1].name, "Support");
}

// With the first row deleted nothing is chosen: the field is empty, the counter reads 0/500, and
// the other text is untouched.
TEST_F(TextsPageTest, DeletingTheFirstRowLeavesNoneChosen)
{
    OpenTexts();
    const int second = Texts()[1].textId;
    ChooseRow(0);
    Click(kIdDeleteText);
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetCurSel(), -1);
    EXPECT_EQ(Content().GetEditText(), "");
    EXPECT_EQ(Counter(), "0/500");
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].textId, second);
    // Without a chosen row, Delete, Save and Clear change nothing.
    Click(kIdDeleteText);
    Click(kIdSaveText);
    Click(kIdClearText);
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(StoredContent(second), Text(471));

    // Deleting a later row chooses the one above it.
    Click(kIdNewText);
    Click(kIdDeleteText);
    EXPECT_EQ(List().GetCurSel(), 0);
    EXPECT_EQ(Content().GetEditText(), Text(471));
}

// The keys page's Mode list holds one entry per stored text while its kind is kKindText, and it
// follows additions and deletions made on the texts page.
TEST_F(TextsPageTest, NewClearAndTheKeysPageChoice)
{
    OpenTexts();
    // The keys page shows the choice of texts while its kind is "type text".
    window->TabBar()->SetSelectItem(kTabKeys);
    Pump();
    ChooseKind(kKindText);
    ASSERT_EQ(Mode().GetItemCount(), 2);
    window->TabBar()->SetSelectItem(kTabTexts);
    Pump();

    Click(kIdNewText);
    ASSERT_EQ(List().GetItemCount(), 3);
    // The new name is "3 " plus Text(455) here, with two texts already present.
    EXPECT_EQ(List().GetItemText(2), "3 " + Text(455));
    EXPECT_EQ(List().GetCurSel(), 2);
    EXPECT_EQ(Content().GetEditText(), "");
    EXPECT_EQ(Counter(), "0/500");
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[2].name, "3 " + Text(455));
    EXPECT_EQ(Mode().GetItemCount(), 3);
    EXPECT_EQ(Mode().GetItemText(2), "3 " + Text(455));

    // Clear stores the empty content at once.
    ChooseRow(0);
    Click(kIdClearText);
    EXPECT_EQ(Content().GetEditText(), "");
    EXPECT_EQ(StoredContent(Texts()[0].textId), "");
    EXPECT_EQ(Counter(), "0/500");

    // Deleting one of the three texts brings the keys page's list back to two entries.
    ChooseRow(1);
    Click(kIdDeleteText);
    EXPECT_EQ(Mode().GetItemCount(), 2);
}

// Keys 3 in both profiles point at the first text, and key 4 points at the second. Renaming the
// first text must rewrite only key 3's description in the current profile.
TEST_F(TextsPageTest, RenamingNamesTheCurrentProfilesButtonsOnly)
{
    OpenTexts();
    const int text = Texts()[0].textId;
    store::ProfileRecord other;
    other.name = "Other";
    const int otherProfile = window->Store().AddProfile(other);
    ASSERT_GT(otherProfile, 0);
    for (int profile : {Profile(), otherProfile}) {
        store::KeyAssignmentRecord r;
        r.profile = profile;
        r.keyCode = r.layoutValue = 3;
        r.macroType = kKindText;
        r.macroValue = text;
        r.macroDesc = Text(460);
        ASSERT_GT(window->Store().SetKeyAssignment(r), 0);
    }
    store::KeyAssignmentRecord unrelated;
    unrelated.profile = Profile();
    unrelated.keyCode = unrelated.layoutValue = 4;
    unrelated.macroType = kKindText;
    unrelated.macroValue = Texts()[1].textId;
    unrelated.macroDesc = Text(461);
    window->Store().SetKeyAssignment(unrelated);

    Rename(0, "Wishes");
    EXPECT_EQ(Texts()[0].name, "Wishes");
    EXPECT_EQ(Stored(3).macroDesc, "Wishes");
    EXPECT_EQ(Stored(4).macroDesc, Text(461));
    store::KeyAssignmentRecord r;
    ASSERT_TRUE(window->Store().GetKeyAssignment(otherProfile, 0, 3, r));
    EXPECT_EQ(r.macroDesc, Text(460));
    // The picture shows the new name at once.
    ui::MouseCtrl* mouse = Control<ui::MouseCtrl>(kIdMousePicture);
    // Only the item whose key value is 3 decides the result; if there are several, the last one
    // wins.
    bool shown = false;
    for (int i = 0; i < mouse->GetItemCount(); ++i)
        if (mouse->GetItemKeyValue(i) == 3) shown = mouse->GetItemText(i) == "Wishes";
    EXPECT_TRUE(shown);
}

TEST_F(TextsPageTest, TheContentIsLimitedAndCountedInUtf16Units)
{
    OpenTexts();
    ChooseRow(1);
    TypeContent("\xF0\x9F\x98\x80", 100);  // one character outside the basic plane: two units
    EXPECT_EQ(Counter(), "2/500");

    // The field already holds 2 units, and typing stops at the 500 limit, so 498 of the 600 x's
    // are taken.
    TypeContent(std::string(600, 'x'));
    EXPECT_EQ(Utf16Length(Content().GetEditText()), 500u);
    EXPECT_EQ(Counter(), "500/500");
    Click(kIdSaveText);
    EXPECT_EQ(Utf16Length(StoredContent(Texts()[1].textId)), 500u);

    // Erases 480 units and types a short message. These steps only set the page up for the
    // screenshots.
    TypeContent("", 480);
    Type("\nSee you soon.");
    Screenshot("texts-typing");
    DoubleClickAt(RowPoint(1));
    ASSERT_TRUE(List().IsEditVisible());
    Screenshot("texts-renaming");
}

// Covers three cases: an untouched field follows the store, an edited field keeps the user's text
// across refreshes, and the chosen row stays chosen throughout.
TEST_F(TextsPageTest, RefreshesKeepAChangedContentAndTheChosenText)
{
    OpenTexts();
    ChooseRow(1);
    const int id = Texts()[1].textId;
    // Untouched, the field follows the store.
    window->Store().SetTextContent(id, "From elsewhere");
    RefreshFromWorker();
    EXPECT_EQ(List().GetCurSel(), 1);
    EXPECT_EQ(Content().GetEditText(), "From elsewhere");

    TypeContent(" and mine");
    ClickBackground();
    window->Store().SetTextContent(id, "Changed again");
    RefreshFromWorker();
    EXPECT_EQ(List().GetCurSel(), 1);
    EXPECT_EQ(Content().GetEditText(), "From elsewhere and mine");
    // The device's refresh closes an open edit; the typed text stays in the field.
    TypeContent("!");
    // Forces the closing that a device refresh would cause while the edit still has focus.
    window->CloseTransientWindowsNow();
    RefreshFromWorker();
    EXPECT_EQ(Content().GetEditText(), "From elsewhere and mine!");
    Click(kIdSaveText);
    EXPECT_EQ(StoredContent(id), "From elsewhere and mine!");
}

TEST_F(TextsPageTest, TheCharacterMapButtonStartsTheDesktopsTool)
{
    OpenTexts();
    Click(kIdCharacterMap);
    // shell comes from the fixture and records each launch request; the last request must be the
    // "charmap" tool.
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_EQ(shell.calls.back().what, "tool");
    EXPECT_EQ(shell.calls.back().target, "charmap");
}

}  // namespace
}  // namespace kestry::apptest
