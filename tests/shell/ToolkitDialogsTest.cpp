#include "PostedMessages.h"
#include "ShellFixture.h"

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "platform/FileDialog.h"
#include "platform/QtBridge.h"
#include "shell/InstallWaehlenDlg.h"
#include "shell/OpenDlgs.h"
#include "resources/resource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTreeView>

#include <fstream>

// The toolkit's own file dialog, really shown over one of the program's
// dialogs: it speaks German, it is wide enough to read, and its keys stay
// its own.
namespace {

class ToolkitDialogsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SetToolkitLanguage("de"));
        m_folder = m_folders.Path("books/zettora");
        CreateFolder(m_folder);
        std::ofstream(std::string((m_folder + "/zettora4.exe").GetString())) << "x";
    }
    void TearDown() override
    {
        SetToolkitLanguage("en");
        ShellTest::TearDown();
    }

    /// The install-folder dialog with the folder set by hand, as the receipt
    /// options open it; \p inside runs in its loop.
    INT_PTR RunInstallDialog(const std::function<void(CDialog&)>& inside)
    {
        CInstallWaehlenDlg dlg(&m_frame);
        dlg.m_programFile = "zettora4.exe";
        dlg.m_manual = 1;
        dlg.m_folder = m_folder;
        TestDriver::PushDialogAnswer(inside);
        return dlg.DoModal();
    }

    CString m_folder;
};

/// The file dialog's row for \p name once the folder is read; invalid when it
/// does not come.
QModelIndex RowOf(QTreeView& tree, const QString& name)
{
    QModelIndex found;
    TestDriver::WaitUntil([&] {
        const QAbstractItemModel* model = tree.model();
        for (int r = 0; model && r < model->rowCount(tree.rootIndex()); ++r) {
            const QModelIndex i = model->index(r, 0, tree.rootIndex());
            if (i.data().toString() == name)
                found = i;
        }
        return found.isValid();
    });
    return found;
}

}  // namespace

// Qt's translation is loaded for the program's language: the file dialog's
// labels and headings are German, and every column of a file's row shows its
// text whole. The German language setting brings it, English takes it away.
TEST_F(ToolkitDialogsTest, FileDialogSpeaksGermanAndIsReadable)
{
    // The interface language brings Qt's translation along: Dutch, then German.
    SetToolkitLanguage("en");
    const CString languageFile = m_folders.Path("lang_test_de.ini");
    std::ofstream(std::string(m_folders.Path("lang_test_nl.ini").GetString())) << "item=Datei\tBestand\n";
    ApplyChosenLanguage(languageFile, 1, 0);
    EXPECT_EQ(GetSprachIndex(), 1);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Zoeken in:"));
    ApplyChosenLanguage(languageFile, 0, 0);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Suchen in:"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QString::fromUtf8("Datei&name:"));

    QString lookIn, fileName, title;
    QStringList cut;
    const INT_PTR result = RunInstallDialog([&](CDialog& d) {
        TestDriver::PushFileDialogShown([&](QWidget& fd) {
            title = fd.windowTitle();
            if (auto* label = fd.findChild<QLabel*>(QStringLiteral("lookInLabel")))
                lookIn = label->text();
            if (auto* label = fd.findChild<QLabel*>(QStringLiteral("fileNameLabel")))
                fileName = label->text();
            auto* tree = fd.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_TRUE(tree && tree->isVisible());
            const QModelIndex row = RowOf(*tree, QStringLiteral("zettora4.exe"));
            ASSERT_TRUE(row.isValid());
            // The columns are fitted once the folder is read.
            auto cutColumns = [tree, row] {
                QStringList list;
                const QHeaderView* header = tree->header();
                for (int c = 0; c < header->count(); ++c) {
                    if (header->isSectionHidden(c))
                        continue;
                    const QString heading = header->model()->headerData(c, Qt::Horizontal).toString();
                    const QString text = row.sibling(row.row(), c).data().toString();
                    const int need = std::max(header->fontMetrics().horizontalAdvance(heading),
                                              tree->fontMetrics().horizontalAdvance(text));
                    // What the list's items keep free at each side, and the icon.
                    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
                    const int room = header->sectionSize(c) - 2 * margin - (c == 0 ? tree->iconSize().width() + 2 * margin : 0);
                    if (need > room)
                        list << heading + ": " + text;
                }
                return list;
            };
            TestDriver::WaitUntil([&] { return cutColumns().isEmpty(); });
            cut = cutColumns();
            const QImage picture = fd.grab().toImage();
            EXPECT_TRUE(picture.save(QStringLiteral("file_dialog_de.png")));
            static_cast<QDialog&>(fd).reject();
        });
        TestDriver::Click(d.GetDlgItem(IDC_INSTALL_CHOOSE));
        EXPECT_TRUE(TestDriver::WaitUntil([] { return !QApplication::activeModalWidget() ||
                                                      !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
        ASSERT_TRUE(WaitForPostedMessages());
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(lookIn, QString::fromUtf8("Suchen in:"));
    EXPECT_EQ(fileName, QString::fromUtf8("Datei&name:"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();

    // English has no translation: Qt's own texts.
    ApplyChosenLanguage("", 2, 0);
    EXPECT_EQ(GetSprachIndex(), 0);   // no language file: the interface stays German, and so does Qt
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Suchen in:"));
    SetToolkitLanguage("en");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Look in:"));
}

// Esc and Enter pressed in the file dialog act on it alone: the program's
// dialog behind it stays open. Esc cancels the choice, Enter takes the typed
// file, whose folder the program's dialog then shows.
TEST_F(ToolkitDialogsTest, KeysGoToTheTopmostDialogOnly)
{
    struct Case {
        int key;
        CString typed;
        bool chosen;
    };
    for (const Case& c : {Case{VK_ESCAPE, "", false}, Case{VK_RETURN, m_folder + "/zettora4.exe", true}}) {
        SCOPED_TRACE(c.key);
        bool fileDialogRan = false;
        bool fileDialogStayed = false;
        bool parentOpenAfter = false;
        CString shownFolder;
        const INT_PTR result = RunInstallDialog([&](CDialog& d) {
            d.SetDlgItemText(IDC_INSTALL_FOLDER, m_folders.Path("books"));
            TestDriver::PushFileDialogShown([&](QWidget& fd) {
                const bool focused = TestDriver::WaitUntil([&fd] {
                    return QApplication::focusWidget() && fd.isAncestorOf(QApplication::focusWidget());
                });
                EXPECT_TRUE(focused) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
                if (!c.typed.IsEmpty())
                    TestDriver::TypeText(nullptr, c.typed);
                TestDriver::PressKey(c.key);
                // Never left waiting: a dialog the key did not close is closed here.
                if (!TestDriver::WaitUntil([&fd] { return !fd.isVisible(); })) {
                    fileDialogStayed = true;
                    static_cast<QDialog&>(fd).reject();
                }
                fileDialogRan = true;
            });
            TestDriver::Click(d.GetDlgItem(IDC_INSTALL_CHOOSE));
            EXPECT_TRUE(TestDriver::WaitUntil([&fileDialogRan] { return fileDialogRan; }));
            ASSERT_TRUE(WaitForPostedMessages());
            parentOpenAfter = d.IsWindowVisible() != FALSE;
            shownFolder = d.GetDlgItem(IDC_INSTALL_FOLDER)->GetWindowTextString();
            d.PostMessage(WM_COMMAND, IDOK);
        });
        EXPECT_FALSE(fileDialogStayed);
        EXPECT_TRUE(parentOpenAfter);
        EXPECT_EQ(result, IDOK);
        if (c.chosen)
            EXPECT_EQ(AddBackslash(shownFolder), AddBackslash(m_folder));
        else
            EXPECT_EQ(shownFolder, m_folders.Path("books"));
        TestDriver::Reset();
    }
}

// Where a package is unpacked is chosen in the program's save dialog, which
// leaves the question about an existing file to the program, in its own
// words (the toolkit's question is not asked).
TEST_F(ToolkitDialogsTest, PackageTargetIsChosenInTheProgramsSaveDialog)
{
    const CString target = m_folders.Path("books/neu.tvl");
    COpenTvlXDlg dlg(&m_frame);
    dlg.m_paket = m_folders.Path("books/Buch.tvlx");
    TestDriver::PushDialogAnswer([&target](CDialog& d) {
        TestDriver::PushFileDialogAnswer(target);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TVLX_ORDNER, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_TVLX_ORDNER)->GetSafeHwnd()));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_ziel, target);
    std::vector<TestDriver::ModalEvent> files;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::FileDialog)
            files.push_back(e);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileMode, int(FileDialogMode::Save));
    EXPECT_EQ(files[0].caption, CString("buch.tvl"));
    EXPECT_EQ(files[0].defaultExt, CString("tvl"));
    EXPECT_FALSE(files[0].confirmOverwrite);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}
