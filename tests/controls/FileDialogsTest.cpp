// The program's file dialogs as a user meets them: what each dialog offers
// (title, filter, starting folder, proposed name, default extension), what
// comes back after a choice or Cancel, and the program's own question
// before a save replaces a file. Documents and addresses handed to the
// desktop are only recorded in a headless run.
#include "controls/DesignTable.h"
#include "dialogs/HtmlMessageBox.h"
#include "foundation/FileDialogs.h"
#include "foundation/HtmlMessage.h"
#include "platform/Cp1252.h"
#include "platform/Dialog.h"
#include "platform/FileDialog.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class FileDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        m_old = SetHtmlMessageHandler(nullptr);
        InstallHtmlMessageBox();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = CString(Utf8ToCp1252(m_dir.path().toStdString() + "/"));
    }
    void TearDown() override
    {
        SetHtmlMessageHandler(m_old);
        ResetDesignTable();
        TestDriver::Reset();
    }
    /// Creates the file \p name in the test folder with \p content.
    CString MakeFile(const char* name, const char* content = "%PDF-1.4\n")
    {
        const CString path = m_folder + name;
        std::ofstream(std::filesystem::path(Cp1252ToUtf8(path.view())), std::ios::binary) << content;
        return path;
    }
    /// The file dialogs shown since the start of the test.
    static std::vector<TestDriver::ModalEvent> FileDialogs()
    {
        std::vector<TestDriver::ModalEvent> out;
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            if (e.kind == TestDriver::ModalKind::FileDialog)
                out.push_back(e);
        return out;
    }
    static std::vector<CString> MessageTexts()
    {
        std::vector<CString> out;
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            if (e.kind == TestDriver::ModalKind::MessageBox)
                out.push_back(e.text);
        return out;
    }

    QTemporaryDir m_dir;
    CString m_folder;
    HtmlMessageHandler m_old;
};

// Every ready-made dialog offers its own filter, folder, proposed name and
// default extension, and hands back what the user chose.
TEST_F(FileDialogsTest, EachDialogOffersItsFilterAndReturnsTheChoice)
{
    const CString chosen = m_folder + "Beleg M\xE4rz.pdf";   // "Beleg März.pdf"
    struct Case {
        const char* what;
        std::function<CString()> run;   ///< the chosen path, "" for none
        FileDialogMode mode;
        CString filter, folder, proposed, defaultExt;
    };
    const Case cases[] = {
        {"ChooseOpenFile", [&] {
             CString name = "alt.txt", path;
             return ChooseOpenFile("Textdateien (*.txt)|*.txt||", m_folder, name, path) ? path : CString();
         },
         FileDialogMode::Open, "Textdateien (*.txt)|*.txt||", m_folder, "alt.txt", ""},
        {"ChoosePdfFile", [&] {
             CString name, path;
             return ChoosePdfFile(m_folder, name, path) ? path : CString();
         },
         FileDialogMode::Open, "Pdf-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*||", m_folder, "", ""},
        {"ChooseImageFile", [&] {   // no start folder
             CString name = "logo.jpg", path;
             return ChooseImageFile(name, path) ? path : CString();
         },
         FileDialogMode::Open, "Grafikdateien (*.jpg;*.gif)|*.jpg;*.gif|Alle Dateien (*.*)|*.*||", "", "logo.jpg", ""},
        {"ChooseOpenFileForExtensions pdf", [] { return ChooseOpenFileForExtensions("pdf"); },
         FileDialogMode::Open, "pdf-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*||", "", "*.pdf", ""},
        {"ChooseOpenFileForExtensions *.csv,.txt", [] { return ChooseOpenFileForExtensions("*.csv,,.txt"); },
         FileDialogMode::Open,
         "csv-Dateien (*.csv)|*.csv|txt-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*||", "", "*.csv", ""},
        {"ChooseOpenFileForExtensions empty", [] { return ChooseOpenFileForExtensions(""); },
         FileDialogMode::Open, "Alle Dateien (*.*)|*.*||", "", "*.*", ""},
        {"ChooseSaveFile", [&] {   // the dots of the extension are dropped
             CString name = "summen.csv", path;
             return ChooseSaveFile("CSV-Dateien (*.csv)|*.csv||", m_folder, ".csv", name, path) ? path : CString();
         },
         FileDialogMode::Save, "CSV-Dateien (*.csv)|*.csv||", m_folder, "summen.csv", "csv"},
        {"ChooseSaveFileForType journal.CSV", [] { return ChooseSaveFileForType("journal.CSV"); },
         FileDialogMode::Save, "CSV-Dateien (*.csv)|*.csv|Alle Dateien (*.*)|*.*||", "", "journal.CSV", "csv"},
        {"ChooseSaveFileForType liste.txt", [] { return ChooseSaveFileForType("liste.txt"); },
         FileDialogMode::Save, "Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*||", "", "liste.txt", "txt"},
        {"ChooseSaveFileForType bericht.pdf", [] { return ChooseSaveFileForType("bericht.pdf"); },
         FileDialogMode::Save, "Alle Dateien (*.*)|*.*||", "", "bericht.pdf", "pdf"},
        {"ChooseSaveFileLike", [&] { return ChooseSaveFileLike(m_folder + "beleg.pdf"); },
         FileDialogMode::Save, "Alle Dateien (*.*)|*.*||", m_folder, "beleg.pdf", "pdf"},
        {"ChooseFolder", [] { return ChooseFolder(); }, FileDialogMode::Folder, "", "", "", ""},
    };
    const std::filesystem::path cwd = std::filesystem::current_path();
    for (const Case& c : cases) {
        for (const bool cancel : {false, true}) {
            TestDriver::Reset();
            TestDriver::PushFileDialogAnswer(cancel ? CString() : chosen);
            EXPECT_EQ(c.run(), cancel ? CString() : chosen) << c.what << (cancel ? " cancelled" : "");
            const std::vector<TestDriver::ModalEvent> shown = FileDialogs();
            ASSERT_EQ(shown.size(), 1u) << c.what;
            const TestDriver::ModalEvent& e = shown.front();
            EXPECT_EQ(e.fileMode, int(c.mode)) << c.what;
            EXPECT_EQ(e.filter, c.filter) << c.what;
            EXPECT_EQ(e.folder, c.folder) << c.what;
            EXPECT_EQ(e.caption, c.proposed) << c.what;
            EXPECT_EQ(e.defaultExt, c.defaultExt) << c.what;
            EXPECT_FALSE(e.confirmOverwrite) << c.what;   // never Qt's English question
            EXPECT_EQ(e.text, c.mode == FileDialogMode::Folder ? CString("W\xE4hlen Sie den Ordner...") : CString())
                << c.what;
            EXPECT_TRUE(MessageTexts().empty()) << c.what;   // the chosen file does not exist
            EXPECT_EQ(std::filesystem::current_path(), cwd) << c.what;
            EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.what;
        }
    }
}

// Name and path come back split; Cancel leaves both as they were.
TEST_F(FileDialogsTest, OpenGivesNameAndPath)
{
    CString name = "vorher.pdf", path = "/alt/vorher.pdf";
    TestDriver::PushFileDialogAnswer("");
    EXPECT_FALSE(ChooseOpenFile("", m_folder, name, path));
    EXPECT_EQ(name, "vorher.pdf");
    EXPECT_EQ(path, "/alt/vorher.pdf");

    const CString file = MakeFile("Quittung \x80 12.pdf");   // the euro sign
    TestDriver::PushFileDialogAnswer(file);
    EXPECT_TRUE(ChooseOpenFile("", m_folder, name, path));
    EXPECT_EQ(name, "Quittung \x80 12.pdf");
    EXPECT_EQ(path, file);
}

// A name Windows-1252 cannot hold is refused with the program's message
// and the dialog opens again.
TEST_F(FileDialogsTest, UnusableNameIsRefused)
{
    const CString good = MakeFile("gut.pdf");
    TestDriver::PushFileDialogAnswerUtf8(m_dir.path().toStdString() + "/\xE6\x97\xA5\xE6\x9C\xAC.pdf");
    TestDriver::PushMessageBoxAnswer(IDOK);
    TestDriver::PushFileDialogAnswer(good);
    CString name, path;
    EXPECT_TRUE(ChoosePdfFile(m_folder, name, path));
    EXPECT_EQ(path, good);
    EXPECT_EQ(FileDialogs().size(), 2u);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts().front().Find("Name nicht verwendbar"), -1);
}

// Saving over an existing file: the program asks in German; No opens the
// dialog again on that name, Yes takes it. ChooseSaveFileLike never asks.
TEST_F(FileDialogsTest, SaveAsksBeforeReplacing)
{
    const CString existing = MakeFile("journal.csv", "alt");
    const CString other = m_folder + "journal2.csv";

    // The question offers Ja and Nein; Enter answers Nein, the default.
    CString labels;
    TestDriver::PushFileDialogAnswer(existing);
    TestDriver::PushMessageBoxAction([&](CDialog& d) {
        labels = d.GetDlgItem(IDC_UNIBOX_BUTTON1)->GetWindowTextString() + "|" +
                 d.GetDlgItem(IDC_UNIBOX_BUTTON2)->GetWindowTextString();
        QDir().mkpath(QStringLiteral("png"));
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/file_replace_question.png"));
        TestDriver::PressKey(VK_RETURN);
    });
    TestDriver::PushFileDialogAnswer(other);
    CString name = "journal.csv", path;
    EXPECT_TRUE(ChooseSaveFile("", "", "csv", name, path));
    EXPECT_EQ(path, other);
    EXPECT_EQ(name, "journal2.csv");
    EXPECT_EQ(labels, "Ja|Nein");
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts().front(),
              "<h1>Datei ersetzen?</h1><br><br>Die Datei 'journal.csv' gibt es bereits. Soll sie ersetzt werden?");
    const std::vector<TestDriver::ModalEvent> dialogs = FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].caption, "journal.csv");   // asked again on the same name
    EXPECT_EQ(dialogs[1].folder, m_folder);

    TestDriver::Reset();
    TestDriver::PushFileDialogAnswer(existing);
    TestDriver::PushMessageBoxAnswer(IDYES);
    EXPECT_EQ(ChooseSaveFileForType("journal.csv"), existing);
    EXPECT_EQ(MessageTexts().size(), 1u);

    TestDriver::Reset();
    TestDriver::PushFileDialogAnswer(existing);
    EXPECT_EQ(ChooseSaveFileLike(existing), existing);
    EXPECT_TRUE(MessageTexts().empty());

    // A box closed without an answer is no Yes: nothing is replaced.
    TestDriver::Reset();
    TestDriver::PushFileDialogAnswer(existing);
    TestDriver::PushMessageBoxAnswer(IDCANCEL);
    TestDriver::PushFileDialogAnswer("");
    EXPECT_FALSE(ChooseSaveFile("", "", "csv", name, path));
    EXPECT_EQ(path, other);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Documents, folders and web addresses go to the desktop (recorded here);
// a program, a launcher or an unknown scheme never does.
TEST_F(FileDialogsTest, OpenWithShellHandsOverDocumentsOnly)
{
    const CString pdf = MakeFile("Beleg \xC4.pdf");
    const CString script = MakeFile("run.pdf", "#!/bin/sh\necho x\n");
    const CString launcher = MakeFile("start.desktop", "[Desktop Entry]\n");
    struct Case {
        CString target;
        bool ok;
        CString recorded;
    };
    const Case cases[] = {
        {pdf, true, "file://" + pdf},
        {m_folder, true, "file://" + m_folder},
        {"https://www.example.com/hilfe", true, "https://www.example.com/hilfe"},
        {" www.example.com", true, "https://www.example.com"},
        {"mailto:info@example.com", true, "mailto:info@example.com"},
        {m_folder + "fehlt.pdf", false, ""},
        {script, false, ""},
        {launcher, false, ""},
        {"javascript:alert(1)", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        TestDriver::Reset();
        EXPECT_EQ(OpenWithShell(c.target), c.ok) << c.target.GetString();
        const std::vector<CString> want = c.ok ? std::vector<CString>{c.recorded} : std::vector<CString>{};
        EXPECT_EQ(TestDriver::OpenedUrls(), want) << c.target.GetString();
        EXPECT_TRUE(TestDriver::StartedPrograms().empty());
    }
}

}  // namespace
