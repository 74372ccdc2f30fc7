// A bookkeeping is never lost: opening writes nothing, a file that is no
// bookkeeping is refused, a damaged one is only read until the user has it
// repaired after a safety copy, a new bookkeeping replaces an old one only
// when asked and after a safety copy, and every saved change is backed up
// at the exit.
#include <random>
#include <unistd.h>

#include "AppFixture.h"

#include "banking/BankingKonto.h"
#include "cashbook/Buchung.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"
#include "shell/DataFileChoice.h"
#include "shell/OptionTvlDlg.h"
#include "store/OptionTable.h"
#include "store/Package.h"
#include "tests/dialogs/DialogChecks.h"

namespace {

/// A UTF-8 text of the test source as the program's Windows-1252 text.
CString Cp1252Of(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

std::vector<uint8_t> Bytes(const CString& path) { return ReadFileBytes(path.GetString()); }
void Write(const CString& path, const std::vector<uint8_t>& bytes) { WriteFileBytes(path.GetString(), bytes); }

std::vector<uint8_t> RandomBytes(size_t n)
{
    std::mt19937 random(815);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

bool InRecentList(const CString& path)
{
    for (const CString& entry : GetRecentFiles())
        if (entry == path)
            return true;
    return false;
}

/// The files of the backup folder whose name contains \p part.
CStringArray Backups(const char* part)
{
    CStringArray all, out;
    FindFiles(GetBackupFolder() + "*", all);
    for (const CString& name : all)
        if (name.Find(part) >= 0)
            out.Add(name);
    return out;
}

/// Renders the message box it runs in, checks that its text is drawn (with
/// a red heading when \p red) and presses \p button.
std::function<void(CDialog&)> RenderAndPress(const char* png, int button, CString* text, bool red = false)
{
    return [png, button, text, red](CDialog& d) {
        *text = dynamic_cast<CUniBoxDlg&>(d).m_text;
        EXPECT_TRUE(TestDriver::RenderToPng(&d, png));
        const QImage shown = TestDriver::Grab(&d);
        const CRect view = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_TEXT));
        EXPECT_GT(InkIn(shown, view, PixelAt(shown, view.right - 2, view.bottom - 2)), 100) << png;
        if (red) {
            EXPECT_TRUE(HasColourNear(shown, view, RGB(255, 0, 0), 90)) << png;
        }
        d.EndDialog(button);
    };
}

}  // namespace

class DataFileSafetyTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten().WriteGlobalInt("Fullscreen", 0);
        ASSERT_TRUE(Start());
        m_book = DataFolderFile("meinbuch.tvl");
        ASSERT_EQ(GetCurrentDataFile(), m_book);
    }
    void TearDown() override
    {
        AppTest::TearDown();
        GetMainStore().SetReadOnly(false);   // the next test starts with a writable store
    }
    /// A data file at \p path with one booking of \p betrag; \p m_book stays open.
    void MakeBook(const CString& path, int32_t betrag)
    {
        ASSERT_TRUE(CreateDefaultDataFile(path));
        CBuchung b;
        b.m_datum = CDatum{3, 2, 2025};
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = 8400;
        b.m_betrag = betrag;
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
        SetDataFileChanged(false);   // made by the test: no backup
        ASSERT_TRUE(Frame()->OpenFile(m_book));
        GetRecentFiles().RemoveAll();
    }
    std::vector<int32_t> Betraege()
    {
        std::vector<int32_t> out;
        CBuchung b;
        while (b.ReadNext())
            out.push_back(b.m_betrag);
        return out;
    }
    CString m_book;
};

// Files that are no bookkeeping are refused with the message, stay as they
// were byte for byte (no store log beside them either) and are not
// remembered; the open file stays open.
TEST_F(DataFileSafetyTest, AFileThatIsNoBookkeepingIsRefusedAndUnchanged)
{
    const CString package = m_folders.Path("paket.tvlx");
    ASSERT_TRUE(PackTvlx(m_book, package));
    std::vector<uint8_t> pdf(4000, 'x');
    const char kPdfStart[] = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    std::copy(kPdfStart, kPdfStart + sizeof kPdfStart - 1, pdf.begin());
    const std::vector<uint8_t> book = Bytes(m_book);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::string text = "Kassenbuch 2024\nMiete;800,00\n";
    const Case kCases[] = {
        {"leer.tvl", {}},                                                    // empty
        {"kaputt.tvl", std::vector<uint8_t>(text.begin(), text.end())},      // a text renamed
        {"zufall.tvl", RandomBytes(71 * 256 + 40)},                          // random bytes
        {"dokument.tvl", pdf},                                               // a PDF renamed
        {"paket.tvl", Bytes(package)},                                       // a package renamed
        {"abgeschnitten.tvl", std::vector<uint8_t>(book.begin(), book.begin() + 200)},  // cut in the header
    };
    for (const Case& c : kCases) {
        const CString path = m_folders.Path(c.name);
        Write(path, c.bytes);
        TestDriver::Reset();
        ChooseInOpenDlg(path);
        Command(32804);
        EXPECT_TRUE(BoxShown(136)) << c.name;
        EXPECT_EQ(GetCurrentDataFile(), m_book) << c.name;
        EXPECT_EQ(Bytes(path), c.bytes) << c.name;
        EXPECT_FALSE(FileExists(path + "-log.txt")) << c.name;
        EXPECT_FALSE(InRecentList(path)) << c.name;
        EXPECT_FALSE(IsDataFileReadOnly()) << c.name;
    }

    // A package that is no zip is refused when it is unpacked.
    const CString fake = m_folders.Path("zufall.tvlx");
    const std::vector<uint8_t> random = RandomBytes(3000);
    Write(fake, random);
    TestDriver::Reset();
    ChooseInOpenDlg(fake);
    TypeUnpackTarget(m_folders.Path("ziel.tvl"));
    Command(32804);
    EXPECT_TRUE(BoxShown(414));
    EXPECT_EQ(Bytes(fake), random);
    EXPECT_FALSE(FileExists(m_folders.Path("ziel.tvl")));
    EXPECT_EQ(GetCurrentDataFile(), m_book);

    // Nothing was saved into the open file either, and opening a sound
    // data file writes nothing to it.
    EXPECT_EQ(Bytes(m_book), book);
    const CString sound = m_folders.Path("verein.tvl");
    MakeBook(sound, 100);
    const std::vector<uint8_t> soundBytes = Bytes(sound);
    ChooseInOpenDlg(sound);
    Command(32804);
    EXPECT_EQ(GetCurrentDataFile(), sound);
    EXPECT_EQ(Bytes(sound), soundBytes);
    EXPECT_EQ(Bytes(m_book), book);
}

// At the start a file that is no bookkeeping gets the choice of another
// file; ending there leaves it as it was.
TEST_F(AppTest, TheStartRefusesAFileThatIsNoBookkeeping)
{
    const CString path = m_folders.Path("kaputt.tvl");
    const std::string text = "Dies ist keine Buchhaltung.\n";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    Write(path, bytes);
    TestDriver::PushMessageBoxAnswer(IDCANCEL);
    EXPECT_FALSE(Start("/open:\"" + path + "\""));
    EXPECT_TRUE(BoxShown(136));
    EXPECT_EQ(Bytes(path), bytes);
    EXPECT_FALSE(InRecentList(path));
    EXPECT_TRUE(CStammdaten().GetLastFiles().IsEmpty());
}

// A damaged data file: No opens it read-only, nothing reaches the file (a
// settings change is refused with a notice) and nothing is backed up at the
// exit; Yes writes the safety copy first, then repairs.
TEST_F(DataFileSafetyTest, ADamagedFileIsOnlyReadUntilRepairedAfterASafetyCopy)
{
    const CString damaged = m_folders.Path("schaden.tvl");
    MakeBook(damaged, 11900);
    std::vector<uint8_t> bytes = Bytes(damaged);
    std::vector<uint8_t> debris(256 + 100, 0);   // a torn block, then a cut one
    debris[0] = 2;
    debris[1] = 3;
    debris[2] = 5;
    debris[3] = 10;
    debris[7] = 0x0B;   // id 184549376: debris
    bytes.insert(bytes.end(), debris.begin(), debris.end());
    Write(damaged, bytes);

    CString question;
    ChooseInOpenDlg(damaged);
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_repair_question.png", IDNO, &question));
    Command(32804);
    // The torn block goes; the cut one only lost its zeros and stays.
    EXPECT_NE(question.Find(Cp1252Of("1 beschädigter Datenblock; er wird bei der Reparatur entfernt")), -1)
        << question;
    EXPECT_NE(question.Find(Cp1252Of("der letzte Datenblock ist unvollständig; er wird bei der Reparatur ergänzt")), -1)
        << question;
    EXPECT_EQ(GetCurrentDataFile(), damaged);
    EXPECT_TRUE(IsDataFileReadOnly());
    EXPECT_EQ(Frame()->GetWindowTextString(), Cp1252Of("schaden.tvl (schreibgeschützt)"));
    EXPECT_EQ(Betraege(), (std::vector<int32_t>{11900}));
    EXPECT_TRUE(InRecentList(damaged));

    // Saving the settings writes nothing; the user is told once.
    const CString waehrung = GetOptionTable().GetWaehrung();
    ASSERT_NE(waehrung, CString("USD"));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_TVL_WAEHRUNG, "USD");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    CString notice;
    const size_t shownBefore = TestDriver::Shown().size();
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_readonly_notice.png", IDOK, &notice));
    EditBookkeepingOptions(Frame());
    EXPECT_TRUE(TestDriver::WaitUntil([] { return BoxShown(30463); }));
    EXPECT_NE(notice.Find(Cp1252Of("schreibgeschützt")), -1) << notice;
    std::vector<CString> boxes;
    for (size_t i = shownBefore; i < TestDriver::Shown().size(); ++i)
        if (TestDriver::Shown()[i].kind == TestDriver::ModalKind::MessageBox)
            boxes.push_back(TestDriver::Shown()[i].text);
    EXPECT_EQ(boxes, std::vector<CString>{notice});   // once for all the values the dialog saved
    EXPECT_EQ(GetOptionTable().GetWaehrung(), waehrung);   // what the file holds
    EXPECT_EQ(Bytes(damaged), bytes);
    EXPECT_FALSE(IsDataFileChanged());
    EXPECT_EQ(Backups("schaden").GetSize(), 0);

    // Yes: the copy of the damaged bytes first, then the repair.
    ChooseInOpenDlg(damaged);
    TestDriver::PushMessageBoxAnswer(IDYES);
    CString repaired;
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_repaired.png", IDOK, &repaired));
    Command(32804);
    EXPECT_TRUE(BoxShown(30461));
    const CStringArray copies = Backups("schaden vor Reparatur");
    ASSERT_EQ(copies.GetSize(), 1);
    EXPECT_NE(repaired.Find(copies[0]), -1) << repaired;   // says where the copy is
    EXPECT_EQ(Bytes(GetBackupFolder() + copies[0]), bytes);
    EXPECT_EQ(CVarBase::CheckFile(damaged).state, CVarBase::FileCheck::State::Sound);
    EXPECT_FALSE(IsDataFileReadOnly());
    EXPECT_EQ(Frame()->GetWindowTextString(), "schaden.tvl");
    EXPECT_EQ(Betraege(), (std::vector<int32_t>{11900}));
}

// Declining the question, or a safety copy that cannot be written, leaves
// the damaged file as it was.
TEST_F(DataFileSafetyTest, NoRepairWithoutTheSafetyCopy)
{
    // A name so long that no copy "<name> vor Reparatur <time>.tvl" can exist.
    const CString damaged = m_folders.Path(CString('x', 225) + ".tvl");
    MakeBook(damaged, 500);
    std::vector<uint8_t> bytes = Bytes(damaged);
    bytes.resize(bytes.size() + 10, 0x41);   // ends inside a block
    Write(damaged, bytes);

    ChooseInOpenDlg(damaged);
    TestDriver::PushMessageBoxAnswer(IDYES);
    CString refused;
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_no_safety_copy.png", IDOK, &refused));
    Command(32804);
    EXPECT_TRUE(BoxShown(30462));
    EXPECT_NE(refused.Find("Sicherungskopie"), -1) << refused;
    EXPECT_EQ(Bytes(damaged), bytes);
    EXPECT_TRUE(IsDataFileReadOnly());
    EXPECT_EQ(Backups("xxx").GetSize(), 0);
}

// The new-file dialog proposes a free name; the open file is refused as the
// target; another file is replaced only after a German question, and its
// safety copy holds the old bookkeeping.
TEST_F(DataFileSafetyTest, ANewBookkeepingReplacesNothingSilently)
{
    const CString verein = DataFolderFile("verein.tvl");
    MakeBook(verein, 2500);
    const std::vector<uint8_t> old = Bytes(verein);
    const std::vector<uint8_t> open = Bytes(m_book);

    TestDriver::PushFileDialogAnswer("");
    NewFileInSaveDialog();
    std::vector<TestDriver::ModalEvent> dialogs;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::FileDialog)
            dialogs.push_back(e);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "meinbuch2.tvl");   // meinbuch.tvl is the open file

    // The open file: refused, whatever the answer.
    TestDriver::PushFileDialogAnswer(m_book);
    CString refused;
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_open_file_refused.png", IDOK, &refused));
    NewFileInSaveDialog();
    EXPECT_TRUE(BoxShown(30467));
    EXPECT_NE(refused.Find("'meinbuch.tvl' ist die ge"), -1) << refused;
    EXPECT_EQ(Bytes(m_book), open);
    EXPECT_EQ(GetCurrentDataFile(), m_book);

    // Another file: No keeps it; the question is the program's own.
    TestDriver::Reset();
    CString question;
    TestDriver::PushFileDialogAnswer(verein);
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_replace_question.png", IDNO, &question));
    NewFileInSaveDialog();
    EXPECT_NE(question.Find("'verein.tvl' gibt es bereits"), -1) << question;
    EXPECT_EQ(Bytes(verein), old);
    EXPECT_EQ(GetCurrentDataFile(), m_book);
    EXPECT_EQ(Backups("verein").GetSize(), 0);

    // Yes: the old file is kept as a recognisable copy, then replaced.
    TestDriver::PushFileDialogAnswer(verein);
    TestDriver::PushMessageBoxAnswer(IDYES);
    NewFileInSaveDialog();
    EXPECT_EQ(GetCurrentDataFile(), verein);
    EXPECT_EQ(Betraege(), (std::vector<int32_t>{}));
    const CStringArray copies = Backups("verein vor Ersetzen");
    ASSERT_EQ(copies.GetSize(), 1);
    EXPECT_EQ(Bytes(GetBackupFolder() + copies[0]), old);

    // Without a safety copy (the name leaves no room for one) nothing is replaced.
    const CString longName = DataFolderFile(CString('x', 225) + ".tvl");
    MakeBook(longName, 700);
    const std::vector<uint8_t> longBytes = Bytes(longName);
    TestDriver::PushFileDialogAnswer(longName);
    TestDriver::PushMessageBoxAnswer(IDYES);
    TestDriver::PushMessageBoxAnswer(IDOK);
    NewFileInSaveDialog();
    EXPECT_TRUE(BoxShown(30462));
    EXPECT_EQ(Bytes(longName), longBytes);
    EXPECT_EQ(GetCurrentDataFile(), m_book);
}

// "Save as" and "Save a copy" over an existing bookkeeping ask in German
// and keep a safety copy; the open file is never a copy's target.
TEST_F(DataFileSafetyTest, ACopyOverwritesABookkeepingOnlyWhenAskedAndKeepsIt)
{
    const CString verein = m_folders.Path("verein.tvl");
    MakeBook(verein, 2500);
    const std::vector<uint8_t> old = Bytes(verein);

    TestDriver::PushFileDialogAnswer(verein);
    TestDriver::PushMessageBoxAnswer(IDNO);
    Command(32818);
    EXPECT_TRUE(BoxShown(30468));
    EXPECT_EQ(Bytes(verein), old);
    EXPECT_EQ(GetCurrentDataFile(), m_book);

    TestDriver::PushFileDialogAnswer(verein);
    TestDriver::PushMessageBoxAnswer(IDYES);
    Command(32818);
    EXPECT_EQ(GetCurrentDataFile(), verein);
    EXPECT_EQ(Betraege(), (std::vector<int32_t>{}));   // the copy of meinbuch.tvl
    const CStringArray copies = Backups("verein vor Ersetzen");
    ASSERT_EQ(copies.GetSize(), 1);
    EXPECT_EQ(Bytes(GetBackupFolder() + copies[0]), old);

    const std::vector<uint8_t> open = Bytes(verein);
    TestDriver::Reset();
    TestDriver::PushFileDialogAnswer(verein);
    TestDriver::PushMessageBoxAnswer(IDOK);
    Command(32819);
    EXPECT_TRUE(BoxShown(30467));
    EXPECT_EQ(Bytes(verein), open);
}

// A settings change is a change of the file: the exit backs it up.
TEST_F(DataFileSafetyTest, TheExitBacksUpASettingsChange)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_TVL_WAEHRUNG, "CHF");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EditBookkeepingOptions(Frame());
    ASSERT_EQ(GetOptionTable().GetWaehrung(), CString("CHF"));
    EXPECT_TRUE(IsDataFileChanged());
    Stop();
    const CStringArray backups = Backups("meinbuch");
    ASSERT_EQ(backups.GetSize(), 1);
    EXPECT_EQ(Bytes(GetBackupFolder() + backups[0]), Bytes(m_book));
}

// A file too large for a bookkeeping (here 1 TiB, sparse) is refused with a
// German message that names it; the system's English text shows nowhere.
TEST_F(DataFileSafetyTest, AFileTooLargeIsRefusedInGermanNamingIt)
{
    const CString huge = m_folders.Path("riesig.tvl");
    MakeBook(huge, 100);
    const off_t size = off_t(1) << 40;
    ASSERT_EQ(::truncate(huge.GetString(), size), 0);
    const std::vector<uint8_t> book = Bytes(m_book);

    CString refused;
    ChooseInOpenDlg(huge);
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_too_large.png", IDOK, &refused));
    Command(32804);
    EXPECT_NE(refused.Find(huge), -1) << refused;
    EXPECT_NE(refused.Find(Cp1252Of("Die Datei ist zu groß.")), -1) << refused;
    EXPECT_EQ(refused.Find("File too large"), -1) << refused;
    EXPECT_EQ(GetCurrentDataFile(), m_book);
    EXPECT_FALSE(InRecentList(huge));
    EXPECT_EQ(CStoreFile::GetFileLength(huge), int64_t(size));
    EXPECT_EQ(Bytes(m_book), book);
}

// The repair question says what is damaged and what the repair does with
// it, in the right number; the report says what was done: a cut block that
// only lost its zeros is completed and kept, not "0 removed".
TEST_F(DataFileSafetyTest, TheRepairSaysWhatItFoundAndWhatItDid)
{
    // A torn block: status 2, fourth block of a run of five, an id of debris.
    std::vector<uint8_t> torn(256, 0);
    torn[0] = 2;
    torn[1] = 3;
    torn[2] = 5;
    torn[3] = 11;
    torn[7] = 0x0B;
    struct Case {
        const char* name;
        int tornBlocks;     // torn blocks added at the end
        bool cutPadding;    // the file loses the zeros at its end
        const char* asked;  // in the question
        const char* done;   // in the report
    };
    const Case kCases[] = {
        {"ende.tvl", 0, true, "der letzte Datenblock ist unvollständig; er wird bei der Reparatur ergänzt und behalten",
         "den unvollständigen letzten Datenblock ergänzt und behalten"},
        {"einer.tvl", 1, false, "1 beschädigter Datenblock; er wird bei der Reparatur entfernt",
         "1 beschädigten Datenblock entfernt"},
        {"zwei.tvl", 2, false, "2 beschädigte Datenblöcke; sie werden bei der Reparatur entfernt",
         "2 beschädigte Datenblöcke entfernt"},
    };
    int n = 0;
    for (const Case& c : kCases) {
        const CString path = m_folders.Path(c.name);
        MakeBook(path, 11900);
        std::vector<uint8_t> bytes = Bytes(path);
        for (int i = 0; i < c.tornBlocks; ++i)
            bytes.insert(bytes.end(), torn.begin(), torn.end());
        while (c.cutPadding && bytes.back() == 0 && bytes.size() % 256 != 1)
            bytes.pop_back();
        Write(path, bytes);

        ++n;
        const std::string question = "datafile_repair_asks_" + std::to_string(n) + ".png";
        const std::string report = "datafile_repair_did_" + std::to_string(n) + ".png";
        CString asked, done;
        ChooseInOpenDlg(path);
        TestDriver::PushMessageBoxAction(RenderAndPress(question.c_str(), IDYES, &asked, true));
        TestDriver::PushMessageBoxAction(RenderAndPress(report.c_str(), IDOK, &done));
        Command(32804);
        EXPECT_NE(asked.Find(Cp1252Of(c.asked)), -1) << c.name << ": " << asked;
        EXPECT_NE(done.Find(Cp1252Of(c.done)), -1) << c.name << ": " << done;
        EXPECT_EQ(done.Find(" 0 "), -1) << c.name << ": " << done;
        if (c.tornBlocks == 0) {
            EXPECT_EQ(asked.Find(Cp1252Of("beschädigte")), -1) << c.name << ": " << asked;
            EXPECT_EQ(done.Find("entfernt"), -1) << c.name << ": " << done;
        }
        EXPECT_EQ(GetCurrentDataFile(), path) << c.name;
        EXPECT_FALSE(IsDataFileReadOnly()) << c.name;
        EXPECT_EQ(CVarBase::CheckFile(path).state, CVarBase::FileCheck::State::Sound) << c.name;
        EXPECT_EQ(Betraege(), (std::vector<int32_t>{11900})) << c.name;
    }
}

// A bank account whose currency count passes its bytes cannot be read: the
// file is damaged, the question names the account, and the repair keeps it
// with what can be read, the bookings untouched.
TEST_F(DataFileSafetyTest, ABankAccountThatCannotBeReadIsNamedAndKept)
{
    const CString path = m_folders.Path("bank.tvl");
    MakeBook(path, 11900);
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_CSV;
    konto.SetBezeichnung("Girokonto");
    konto.m_waehrungen.Add("EUR");
    konto.m_buchungskonto = 1200;
    {
        CVarBase store(path);
        ASSERT_TRUE(store.InsertRecord(konto, true));
    }
    std::vector<uint8_t> bytes = Bytes(path);
    // Art, symbol, "Girokonto", date and time, then the currency count.
    const size_t count = size_t(konto.GetFirstBlock()) * 256 + 8 + 4 + 4 + 10 + 4 + 2;
    ASSERT_EQ(bytes[count], 1);
    bytes[count + 3] = 0x7F;
    Write(path, bytes);

    CString asked, done;
    ChooseInOpenDlg(path);
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_repair_asks_bank_account.png", IDYES, &asked, true));
    TestDriver::PushMessageBoxAction(RenderAndPress("datafile_repair_kept_bank_account.png", IDOK, &done));
    Command(32804);
    EXPECT_NE(asked.Find(Cp1252Of("Bankkonto 'Girokonto'")), -1) << asked;
    EXPECT_NE(asked.Find("nur teilweise lesbar"), -1) << asked;
    EXPECT_NE(done.Find(Cp1252Of("von Bankkonto 'Girokonto'")), -1) << done;
    EXPECT_NE(done.Find("alles Lesbare behalten"), -1) << done;
    const CStringArray copies = Backups("bank vor Reparatur");
    ASSERT_EQ(copies.GetSize(), 1);
    EXPECT_EQ(Bytes(GetBackupFolder() + copies[0]), bytes);   // the damaged record stays there as it was
    EXPECT_EQ(GetCurrentDataFile(), path);
    EXPECT_FALSE(IsDataFileReadOnly());

    std::vector<CString> names;
    CBankingKonto back;
    while (back.ReadNext()) {
        names.push_back(back.GetBezeichnung());
        EXPECT_EQ(back.GetId(), konto.GetId());
        EXPECT_EQ(back.m_art, CBankingKonto::ART_CSV);
        EXPECT_EQ(back.m_buchungskonto, 0);   // behind the damage: to be entered again
    }
    EXPECT_EQ(names, std::vector<CString>{"Girokonto"});
    EXPECT_EQ(Betraege(), (std::vector<int32_t>{11900}));
    EXPECT_EQ(CVarBase::CheckFile(path).state, CVarBase::FileCheck::State::Sound);
}
