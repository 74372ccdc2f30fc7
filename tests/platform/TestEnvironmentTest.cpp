#include "TestEnvironment.h"

#include "platform/App.h"
#include "platform/Gdi.h"
#include "platform/TestDriver.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStyleHints>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool Inside(const std::string& path, const std::string& root)
{
    return path.rfind(root + "/", 0) == 0;
}

// The test main has moved everything a program writes for its user into
// the run's throw-away folder, for this process and the ones it starts.
TEST(TestEnvironment, UserFoldersLieInTheThrowAwayFolder)
{
    const std::string root = TestEnvironment::Root();
    ASSERT_FALSE(root.empty());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                             "XDG_CONFIG_DIRS", "TARVELIO_HOME", "TARVELIO_LOCAL_DIR", "TMPDIR", "TEST_TMPDIR",
                             "FONTCONFIG_FILE"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_TRUE(Inside(value, root)) << name << "=" << value;
    }
    // Qt finds them there too (the runtime folder without a warning).
    for (auto location : {QStandardPaths::HomeLocation, QStandardPaths::GenericDataLocation,
                          QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation,
                          QStandardPaths::RuntimeLocation, QStandardPaths::TempLocation})
        EXPECT_TRUE(Inside(QStandardPaths::writableLocation(location).toStdString(), root)) << int(location);
    struct stat st {};
    ASSERT_EQ(::stat(std::getenv("XDG_RUNTIME_DIR"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The machine's language and time zone show nowhere.
TEST(TestEnvironment, LanguageAndTimeZoneAreFixed)
{
    EXPECT_STREQ(std::getenv("LANG"), "C.UTF-8");
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
    for (const char* name : {"LC_ALL", "LANGUAGE", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES"})
        EXPECT_EQ(std::getenv(name), nullptr) << name;
}

/// Throw-away folders of test programs in \p folder.
std::vector<std::string> TestFoldersIn(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind("tvtest-", 0) == 0)
            out.push_back(entry.path().string());
    return out;
}

/// Undefined behaviour the sanitizers end a program for.
int OverflowingSum()
{
    volatile int big = std::numeric_limits<int>::max();
    return big + 1;
}

// A test program that a sanitizer ends on a finding takes its throw-away
// folder with it: the folder would otherwise fail the check of the user's
// folders after the run, one failure more than the finding itself.
TEST(TestEnvironment, ASanitizerFindingLeavesNoFolderBehind)
{
    if (!TestEnvironment::kSanitized)
        GTEST_SKIP() << "only a sanitizer build ends a program on a finding";
    // The child starts anew as a test program: its folder lies in ours.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string tmp = TestEnvironment::Root() + "/tmp";
    ASSERT_TRUE(TestFoldersIn(tmp).empty());
    EXPECT_DEATH((void)OverflowingSum(), "signed integer overflow");
    EXPECT_EQ(TestFoldersIn(tmp), std::vector<std::string>{});
}

// Text is measured with the fonts the program maps its faces to and with
// no other, whatever else the machine has installed.
TEST(TestEnvironment, FontsAreOnlyTheOnesTheProgramMapsTo)
{
    QStringList families = QFontDatabase::families();
    for (const char* generic : {"Sans Serif", "Serif", "Monospace"})   // Qt's own names for fontconfig's aliases
        families.removeAll(QString::fromLatin1(generic));
    QStringList want;
    for (const char* family : TestEnvironment::kFontFamilies)
        want << QString::fromLatin1(family);
    families.sort();
    want.sort();
    EXPECT_EQ(families, want);

    struct Case { const char* asked; const char* shown; };
    const Case kCases[] = {
        {"Liberation Sans", "Liberation Sans"},   // present, not a look-alike
        {"DejaVu Sans", "DejaVu Sans"},
        {"Liberation Sans Narrow", "Liberation Sans Narrow"},
        {"Helvetica", "Liberation Sans"},         // a PDF file's standard font
        {"Times", "Liberation Serif"},
        {"Courier", "Liberation Mono"},
        {"Nimbus Sans", "DejaVu Sans"},           // installed on some machines, never used
        {"Sans Serif", "DejaVu Sans"},            // the default font
        {"Monospace", "Liberation Mono"}};
    for (const Case& c : kCases)
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.asked))).family().toStdString(), c.shown) << c.asked;
    for (const char* face : {"MS Shell Dlg", "Tahoma", "Verdana", "Courier New", "Times New Roman", "Arial Narrow"})
        EXPECT_TRUE(want.contains(QString::fromLatin1(MapFontFace(face).GetString()))) << face;
}

/// A window that records its mouse and key messages.
class CInputProbe : public CWnd
{
public:
    std::vector<CString> log;
    bool destroyOnKey = false;

    void OnLButtonDown(UINT, CPoint) { log.push_back("down"); }
    void OnLButtonDblClk(UINT, CPoint) { log.push_back("double"); }
    void OnKeyDown(UINT, UINT, UINT)
    {
        log.push_back("key");
        if (destroyOnKey)
            DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInputProbe, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

struct DriverInput : testing::Test {
    CInputProbe probe;
    void SetUp() override
    {
        ASSERT_TRUE(probe.CreateEx(0, nullptr, "Probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100),
                                   nullptr, 0));
    }
};

// Two clicks on the same spot, however quickly, are two clicks: only
// DoubleClickAt makes a double click. The interval is fixed, not the
// platform's.
TEST_F(DriverInput, OnlyADoubleClickIsADoubleClick)
{
    EXPECT_EQ(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 500);
    TestDriver::ClickAt(&probe, CPoint(20, 20));
    TestDriver::ClickAt(&probe, CPoint(20, 20));
    EXPECT_EQ(probe.log, (std::vector<CString>{"down", "down"}));
    probe.log.clear();
    TestDriver::DoubleClickAt(&probe, CPoint(20, 20));
    TestDriver::ClickAt(&probe, CPoint(20, 20));
    EXPECT_EQ(probe.log, (std::vector<CString>{"down", "double", "down"}));
}

// A key whose window went on the key press is not held afterwards, and no
// modifier or button is held when a test starts.
TEST_F(DriverInput, NoKeyStaysHeld)
{
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    probe.destroyOnKey = true;
    TestDriver::PressKey(VK_F5, false, false, false, &probe);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !probe.GetSafeHwnd(); }));
    EXPECT_EQ(probe.log, std::vector<CString>{"key"});
    EXPECT_FALSE(probe.GetSafeHwnd());
    EXPECT_GE(GetKeyState(VK_F5), 0);
}

}  // namespace
