/*
 * Takes data files through their life on real files: activation, password, recent list,
 * conversion, lock dates, the changed mark and read-only opening. CreateDataFile makes its file
 * the current one, so an option set right after it lands in that file, and creating or activating
 * another file is how a test closes the first. OpenDataFile takes the path by reference and can
 * change it, so the tests pass a variable and look at it afterwards. The fixture stands in for the
 * user: m_prompts holds the passwords to enter and the files asked for, m_answer the reply to a
 * message, and m_messages what was shown.
 */
#include "store/DataFile.h"

#include <functional>

#include "LifecycleFixture.h"
#include "foundation/IniFile.h"
#include "foundation/Money.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Stammdaten.h"
#include "store/DataFileCreate.h"
#include "store/EuLand.h"
#include "store/FilePassword.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"
#include "store/ProgramServices.h"
#include "foundation/Registry.h"

using DataFile = LifecycleTest;

TEST_F(DataFile, ActivationLoadsWhatDerivesFromTheFile)
{
    // The first file gets values other than the defaults, then a second file is opened and the
    // first again. What is seen after the return must therefore come from the file and not from
    // memory.
    const CString path = Book("buch.tvl");
    CreateDataFile(path, KP_SKR03, 1, "", 1900);
    // There is one option table for the program. The reference stays good when the file changes
    // and then reads and writes the file open at that time.
    COptionTable& options = GetOptionTable();
    options.SetString(OPT_WAEHRUNG, "CHF");
    options.SetString(OPT_DEZIMALZEICHEN, ".");
    options.SetInt(OPT_SCHRIFTGROESSE, 10);
    options.SetInt(OPT_LINIENFARBE, 2);
    options.SetString(OPT_DRUCKKOPF, "Muster GmbH");

    CreateDataFile(Book("andere.tvl"), KP_LEER, 1, "", 1900);
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 2);
    EXPECT_EQ(GetDruckSchriftgroesse(), 8);           // option 23 absent
    EXPECT_EQ(GetDruckLinienfarbe(), 0xE6E6E6u);

    // Set by hand, so that activation has a mark to clear.
    SetDataFileChanged(true);
    EXPECT_EQ(ActivateDataFile(path), 1);
    EXPECT_FALSE(IsDataFileChanged());
    EXPECT_EQ(GetCurrentDataFile(), path);
    EXPECT_EQ(GetCurrentDataFileBase(), "buch");
    EXPECT_EQ(GetDocumentsFolder(), path + ".files/");
    EXPECT_TRUE(FolderExists(path + ".files"));
    EXPECT_EQ(GetDocumentsPath("a.pdf"), path + ".files/a.pdf");
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 33);
    EXPECT_EQ(GetKontenVerzeichnis().GetAt(0).m_nummer, 1000);  // sorted
    EXPECT_EQ(GetEuLandArray().GetSize(), EuLandArray::kCountries);
    EXPECT_EQ(GetWaehrung(), "CHF");
    EXPECT_EQ(GetDecimalMark(), ".");
    EXPECT_EQ(GetDruckSchriftgroesse(), 10);
    // The option holds an index, not a colour: 2 gives 0, which is black, while a missing option
    // and the unknown 7 below both give the light grey E6E6E6.
    EXPECT_EQ(GetDruckLinienfarbe(), 0u);
    EXPECT_EQ(GetPrintHeaderText(), "Muster GmbH");

    options.SetInt(OPT_LINIENFARBE, 7);
    ActivateDataFile(path);
    EXPECT_EQ(GetDruckLinienfarbe(), 0xE6E6E6u);  // unknown index
    options.SetString(OPT_DEZIMALZEICHEN, ",");
    // Decimal mark and currency are kept for the whole program; they are put back so that the
    // values of this file do not stay behind.
    GetDecimalMark(",");
    GetWaehrung("EUR");
}

TEST_F(DataFile, PasswordRightWrongAndRemoved)
{
    const CString path = Book("geheim.tvl");
    CreateDataFile(path, KP_LEER, 1, "", 1900);
    // Goes into the file just created. Creating the second file then closes this one, so its
    // password is read from a file that is not open.
    GetOptionTable().SetString(OPT_KENNWORT, "Sesam Offen");
    const CString other = Book("offen.tvl");
    CreateDataFile(other, KP_LEER, 1, "", 1900);

    EXPECT_EQ(ReadDataFilePassword(path), "sesam offen");  // stored in lower case
    EXPECT_EQ(ReadDataFilePassword(other), "");
    // A missing file gives the same empty answer as one without a password, and asking must not
    // create it.
    EXPECT_EQ(ReadDataFilePassword(Book("missing.tvl")), "");
    EXPECT_FALSE(FileExists(Book("missing.tvl")));

    // Wrong twice, then cancel: the other file stays open.
    m_prompts.passwords = {"falsch", "sesam"};
    CString chosen = path;
    // Two answers are waiting, so the third question finds none and counts as cancel: three
    // questions, but two messages, as a cancel shows none. The start of the password alone,
    // "sesam", is refused like any wrong one.
    EXPECT_FALSE(OpenDataFile(chosen, true));
    EXPECT_EQ(GetCurrentDataFile(), other);
    EXPECT_EQ(m_prompts.askedFiles.size(), 3u);
    EXPECT_EQ(m_prompts.askedFiles[0], "geheim.tvl");
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(Shown(140));

    // Right, in capitals.
    m_prompts.passwords = {"SESAM OFFEN"};
    EXPECT_TRUE(OpenDataFile(chosen, true));
    EXPECT_EQ(GetCurrentDataFile(), path);
    EXPECT_EQ(GetRecentFiles()[0], path);

    // The password never reaches a message.
    for (const CString& m : m_messages) {
        // Lower case catches both spellings: the stored "sesam offen" and the "SESAM OFFEN" typed
        // above.
        CString lower(m);
        lower.MakeLower();
        EXPECT_EQ(lower.Find("sesam"), -1);
    }

    // Removed: no question at all.
    GetOptionTable().SetString(OPT_KENNWORT, "");
    // The file whose password was just removed is the open one; another has to be current for the
    // next call to open it anew.
    ActivateDataFile(other);
    m_prompts.askedFiles.clear();
    EXPECT_TRUE(OpenDataFile(chosen, true));
    EXPECT_TRUE(m_prompts.askedFiles.empty());

    // Opening without asking (the copy of "save as") skips the question.
    GetOptionTable().SetString(OPT_KENNWORT, "x");
    ActivateDataFile(other);
    EXPECT_TRUE(OpenDataFile(chosen, false));
    EXPECT_TRUE(m_prompts.askedFiles.empty());
}

// Opening reads the whole file once for its password; the open file takes
// that index instead of reading the file all again. After a password
// dialog (time enough for others to write) it builds its own.
TEST_F(DataFile, OpeningReadsTheFileOnceForPasswordAndIndex)
{
    const CString path = Book("offen.tvl");
    CreateDataFile(path, KP_LEER, 1, "", 1900);
    const CString locked = Book("geheim.tvl");
    CreateDataFile(locked, KP_LEER, 1, "", 1900);
    GetOptionTable().SetString(OPT_KENNWORT, "sesam");

    CString chosen = path;
    // The second store reads the file for its password. With no dialog in between, its index goes
    // over to the main store, and the lost index of the second store is the proof.
    ASSERT_TRUE(OpenDataFile(chosen, true));
    EXPECT_EQ(GetCurrentDataFile(), path);
    EXPECT_FALSE(GetSecondStore().IsIndexValid());   // taken by the main store
    EXPECT_TRUE(GetMainStore().IsIndexValid());
    // The default comes back, so the table belongs to the file without a password and not to the
    // locked one open before.
    EXPECT_EQ(GetOptionTable().GetString(OPT_KENNWORT, "?"), "?");

    m_prompts.passwords = {"sesam"};
    chosen = locked;
    ASSERT_TRUE(OpenDataFile(chosen, true));
    EXPECT_EQ(GetCurrentDataFile(), locked);
    EXPECT_TRUE(GetSecondStore().IsIndexValid());    // kept: the main store read the file itself
    // The stored password shows that the table now belongs to the locked file.
    EXPECT_EQ(GetOptionTable().GetString(OPT_KENNWORT, "?"), "sesam");
}

TEST_F(DataFile, TheLastPasswordRecordCounts)
{
    const CString path = Book("zwei.tvl");
    CreateDataFile(path, KP_LEER, 1, "", 1900);
    // Two records with the same option id go straight into the store, past the option table, to
    // give a file in which the option is there twice.
    COptionItem first(OPT_KENNWORT, "erstes");
    COptionItem second(OPT_KENNWORT, "zweites");
    ASSERT_TRUE(GetMainStore().InsertRecord(first, true));
    ASSERT_TRUE(GetMainStore().InsertRecord(second, true));
    EXPECT_EQ(ReadDataFilePassword(path), "zweites");

    // The two entries are compared without regard to case, as the password is stored in lower
    // case. Two empty entries agree as well: an empty password means none.
    EXPECT_TRUE(CheckNewPasswordEntries("Neu", "nEU"));
    EXPECT_TRUE(CheckNewPasswordEntries("", ""));
    EXPECT_FALSE(CheckNewPasswordEntries("eins", "zwei"));
    EXPECT_TRUE(Shown(287));
}

TEST_F(DataFile, RecentFilesInDataIni)
{
    const CString ini = GetDataFile("data.ini");
    // Each added file goes to the top, so the names are added backwards: a.tvl comes last and is
    // index 0 and LastFile1, e.tvl ends at index 4 and LastFile5.
    for (const char* name : {"e.tvl", "d.tvl", "c.tvl", "b.tvl", "a.tvl"})
        AddRecentFile(Book(name));
    CMyStringArray& recent = GetRecentFiles();
    ASSERT_EQ(recent.GetSize(), 5);
    EXPECT_EQ(recent[0], Book("a.tvl"));
    EXPECT_EQ(ReadIniString("TESTPC", "LastFile1", "", ini), Book("a.tvl"));
    EXPECT_EQ(ReadIniString("TESTPC", "LastFile5", "", ini), Book("e.tvl"));

    // At the top already: data.ini is not written.
    WriteIniString("TESTPC", "LastFile1", "marker", ini);
    // The marker stands only in data.ini, so a write of the list would replace it. A.TVL counts as
    // a.tvl: paths are compared without regard to case.
    AddRecentFile(Book("A.TVL"));
    EXPECT_EQ(ReadIniString("TESTPC", "LastFile1", "", ini), "marker");

    // From index 3 to the top.
    AddRecentFile(Book("d.tvl"));
    // From a, b, c, d, e the list becomes d, a, b, c, e: those above the old place move down by
    // one, and e keeps its place.
    EXPECT_EQ(recent[0], Book("d.tvl"));
    EXPECT_EQ(recent[1], Book("a.tvl"));
    EXPECT_EQ(recent[4], Book("e.tvl"));
    EXPECT_EQ(recent.GetSize(), 5);

    AddRecentFile(Book("f.tvl"));  // the list in memory keeps six
    EXPECT_EQ(recent.GetSize(), 6);
    // The list is now f, d, a, b, c, e, so the fifth key holds c.
    EXPECT_EQ(ReadIniString("TESTPC", "LastFile5", "", ini), Book("c.tvl"));

    // Emptied first, so that what is counted below comes from data.ini alone. The keys then hold
    // f, d, nothing, F and c, which leaves f, d and c.
    recent.RemoveAll();
    WriteIniString("TESTPC", "LastFile3", "", ini);
    WriteIniString("TESTPC", "LastFile4", Book("F.TVL"), ini);
    LoadRecentFiles();
    EXPECT_EQ(recent.GetSize(), 3);  // empty and repeated entries skipped
}

TEST_F(DataFile, OpeningChecksTheFileFirst)
{
    // The check opens the file for reading and writing and so creates a missing one with no
    // content. It does not create folders, so a path in a missing folder fails.
    EXPECT_TRUE(CanOpenReadWrite(Book("neu.tvl")));  // created empty
    EXPECT_TRUE(FileExists(Book("neu.tvl")));
    EXPECT_EQ(GetFileSize(Book("neu.tvl")), 0);
    EXPECT_FALSE(CanOpenReadWrite(m_folders.Path("no/such/x.tvl")));

    // The result is the path to go on with, or "" when there is none. An empty file passes; a path
    // that cannot be opened also shows message 131, before the empty choice is tried.
    EXPECT_EQ(PrepareChosenDataFile(Book("neu.tvl")), Book("neu.tvl"));
    EXPECT_EQ(PrepareChosenDataFile(m_folders.Path("no/such/x.tvl")), "");
    EXPECT_TRUE(Shown(131));
    EXPECT_EQ(PrepareChosenDataFile(""), "");
}

TEST_F(DataFile, ConversionRefusesWhatIsNoOldFile)
{
    const CString open = Book("offen.tvl");
    CreateDataFile(open, KP_SKR03, 1, "", 1900);
    const CString notOld = Book("quelle.tvl");
    CreateDataFile(notOld, KP_LEER, 1, "", 1900);
    // The source must be closed and another file open, to show that a refused conversion does not
    // change the current file.
    ActivateDataFile(open);
    const int64_t size = GetFileSize(notOld);

    CString path = notOld;
    EXPECT_FALSE(ConvertOldDataFile(path, false));
    EXPECT_EQ(path, notOld);
    EXPECT_EQ(GetFileSize(notOld), size);  // the source is untouched
    EXPECT_EQ(GetCurrentDataFile(), open);

    // A first-generation file while this build has no converter: nothing
    // is created and the open file stays open.
    ASSERT_TRUE(WriteFileAtomic(Book("alt.WMR"), "old data\r\n"));
    path = Book("alt.WMR");
    EXPECT_FALSE(OpenDataFile(path, true));
    EXPECT_EQ(GetCurrentDataFile(), open);
    EXPECT_FALSE(FileExists(Book("alt.tvl")));
    EXPECT_TRUE(Shown(185));

    // With a converter: the new name is made unique, the old file renamed.
    ASSERT_TRUE(WriteFileAtomic(Book("alt.tvl"), ""));
    // The converter writes into the main store, so the new file must already be the open one when
    // it runs. Its single account is the one counted below. The name alt.tvl is taken by the empty
    // file, so the new one is alt2.tvl, and the caller learns this through the path.
    SetOldFileConverter([](const CString&) {
        CKonto k;
        k.m_nummer = 1000;
        return GetMainStore().InsertRecord(k, true);
    });
    m_answer = 1;
    path = Book("alt.WMR");
    EXPECT_TRUE(OpenDataFile(path, true));
    EXPECT_EQ(path, Book("alt2.tvl"));
    EXPECT_EQ(GetCurrentDataFile(), Book("alt2.tvl"));
    EXPECT_TRUE(FileExists(Book("alt.WMR.old")));
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 1);

    // A cancelled conversion deletes the new file and reopens the old one.
    ASSERT_TRUE(WriteFileAtomic(Book("b.wmr"), "old"));
    // Returning false is how a converter reports a cancel.
    SetOldFileConverter([](const CString&) { return false; });
    path = Book("b.wmr");
    EXPECT_FALSE(OpenDataFile(path, true));
    EXPECT_FALSE(FileExists(Book("b.tvl")));
    EXPECT_EQ(GetCurrentDataFile(), Book("alt2.tvl"));
    // The converter is set for the whole program; without this, later tests would not meet the
    // state without one.
    SetOldFileConverter(nullptr);
}

TEST_F(DataFile, NamesAndLockDates)
{
    // Umlauts are written as two letters and the accent of the e is dropped. Spaces, the ampersand
    // and hyphens go, while the underscore stays. A name of hyphens alone leaves nothing, so a
    // caller has to expect "".
    EXPECT_EQ(MakeFileName("M\xFCller & S\xF6hne 2024"), "MuellerSoehne2024");
    EXPECT_EQ(MakeFileName("--"), "");
    EXPECT_EQ(MakeFileName("Caf\xE9_\xC4"), "Cafe_Ae");
    EXPECT_EQ(GetDefaultDataFolder("x.tvl"), GetDataFile("x.tvl"));

    // This chart has 1000 as its cash account, so below a booking counts as cash when either of
    // its two accounts is 1000.
    CreateDataFile(Book("lock.tvl"), KP_SKR03, 1, "", 1900);
    COptionTable& options = GetOptionTable();
    EXPECT_FALSE(GetFestschreibDatumFuerBuchung(1200, 8400).IsSet());
    options.SetFestschreibDatum(CDatum(31, 3, 2024));
    EXPECT_FALSE(GetFestschreibDatumFuerBuchung(1200, 8400).IsSet());  // option 26 is 0
    options.SetInt(OPT_FESTSCHREIBEN, 1);
    EXPECT_EQ(GetFestschreibDatumFuerBuchung(1200, 8400), CDatum(31, 3, 2024));
    options.SetInt(OPT_KASSE_FESTSCHREIB_AB, 20240101);
    options.SetInt(OPT_KASSE_FESTSCHREIB_BIS, 20240415);
    EXPECT_EQ(GetFestschreibDatumFuerBuchung(1000, 8400), CDatum(15, 4, 2024));  // the later one
    EXPECT_EQ(GetFestschreibDatumFuerBuchung(1200, 8400), CDatum(31, 3, 2024));
    // Now the cash date, 15 February, is before the general one, 31 March, and the later still
    // wins. The accounts are swapped to show that their order does not matter.
    options.SetInt(OPT_KASSE_FESTSCHREIB_BIS, 20240215);
    EXPECT_EQ(GetFestschreibDatumFuerBuchung(8400, 1000), CDatum(31, 3, 2024));
    // Option 26 switches off only the general date; the cash date goes on applying to cash
    // bookings.
    options.SetInt(OPT_FESTSCHREIBEN, 0);
    EXPECT_EQ(GetFestschreibDatumFuerBuchung(8400, 1000), CDatum(15, 2, 2024));
}

TEST_F(DataFile, ProgramServicesReachTheRegistryAndTheMessageBox)
{
    ConnectProgramServices();
    GetLanguageServices().writeProfileInt("Language", 2);
    EXPECT_EQ(ReadRegistryString("HKEY_CURRENT_USER/Software/Pelmarot/Tarvelio10/Tarvelio10", "Language"), "2");
    // The value comes back as a number although the registry holds it as text; a name never
    // written gives the caller's default, the 7 in the next line.
    EXPECT_EQ(GetLanguageServices().getProfileInt("Language", 0), 2);
    EXPECT_EQ(GetLanguageServices().getProfileInt("DateFormat", 7), 7);
    EXPECT_EQ(GetLanguageServices().settingsFile("settings.ini"), GetSettingsFile("settings.ini"));

    // The folder does not exist, so opening fails and the error takes the way through the file
    // error handler to the message.
    CVarBase store(m_folders.Path("no/such/folder/x.tvl"));
    EXPECT_FALSE(store.Open());
    EXPECT_TRUE(Shown(29022));
    // The handler is shared by all stores, so it is taken off again before other tests run.
    CVarBase::SetFileErrorHandler(nullptr);
}

// Every write of the open file marks it changed, whatever writes it; reading
// does not. A file open read-only is not marked and stays as it was.
TEST_F(DataFile, EveryWriteOfTheOpenFileMarksItChanged)
{
    const CString path = Book("buch.tvl");
    CreateDataFile(path, KP_LEER, 1, "", 1900);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool changed;
    };
    const Case kCases[] = {
        {"reading", [] { Konten(); GetOptionTable().Load(); }, false},
        {"currency", [] { GetOptionTable().SetString(OPT_WAEHRUNG, "CHF"); }, true},
        {"adviser mail", [] { GetOptionTable().SetString(OPT_BERATER_MAIL, "b@example.org"); }, true},
        {"new account", [] { CKonto k; k.m_nummer = 4711; GetMainStore().InsertRecord(k, true); }, true},
    };
    for (const Case& c : kCases) {
        // Cleared before each row, or a row would pass on the mark left by the one before.
        SetDataFileChanged(false);
        c.act();
        EXPECT_EQ(IsDataFileChanged(), c.changed) << c.what;
    }

    // The whole content is compared, since a write of equal length would not show in the size.
    const std::vector<uint8_t> before = ReadFileBytes(path.GetString());
    SetDataFileChanged(false);
    ActivateDataFile(path, true);
    EXPECT_TRUE(IsDataFileReadOnly());
    // The write has to report failure, not just leave the file alone, so that the caller learns
    // that nothing was stored.
    EXPECT_FALSE(GetOptionTable().SetString(OPT_WAEHRUNG, "USD"));
    EXPECT_FALSE(IsDataFileChanged());
    EXPECT_EQ(ReadFileBytes(path.GetString()), before);
    // Read-only belongs to this activation and not to the file: activated without the flag, the
    // same file can be written again.
    ActivateDataFile(path);
    EXPECT_FALSE(IsDataFileReadOnly());
}

// Opening refuses what is no data file (message 136, not remembered) and
// opens a damaged one read-only when the repair is declined.
TEST_F(DataFile, OpeningRefusesForeignFilesAndReadsDamagedOnes)
{
    const CString text = Book("kaputt.tvl");
    WriteFileBytes(text.GetString(), {'T', 'e', 'x', 't', '\n'});
    CString path = text;
    EXPECT_FALSE(OpenDataFile(path, true));
    EXPECT_TRUE(Shown(136));
    EXPECT_EQ(GetRecentFiles().GetSize(), 0);
    EXPECT_EQ(ReadFileBytes(text.GetString()), (std::vector<uint8_t>{'T', 'e', 'x', 't', '\n'}));

    const CString damaged = Book("schaden.tvl");
    CreateDataFile(damaged, KP_LEER, 1, "", 1900);
    // The file is closed before its bytes are changed from outside.
    ActivateDataFile(Book("andere.tvl"));
    std::vector<uint8_t> bytes = ReadFileBytes(damaged.GetString());
    // The 20 bytes are put behind the sound content, so the two accounts of the empty chart can
    // still be read.
    bytes.resize(bytes.size() + 20, 0x55);
    WriteFileBytes(damaged.GetString(), bytes);
    // Without this, a message from the first half of the test could not be told from one of this
    // opening.
    m_messages.clear();
    m_answer = IDNO;
    path = damaged;
    EXPECT_TRUE(OpenDataFile(path, true));
    EXPECT_TRUE(Shown(30460));
    EXPECT_TRUE(IsDataFileReadOnly());
    EXPECT_EQ(GetCurrentDataFile(), damaged);
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 2);   // what is sound is read
    // With the repair declined, not even the added bytes may be removed from the file.
    EXPECT_EQ(ReadFileBytes(damaged.GetString()), bytes);
    ActivateDataFile(Book("andere.tvl"));
}
