// Reading a file in passes from one descriptor: a file cut, rewritten or
// extended after it was opened is told apart from one read whole, however
// the passes cut it into pieces; a file renamed over the path is not; a
// named pipe, a device or a folder is refused when it is opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Deadline.h"
#include "TestFolders.h"
#include "foundation/DateiLeser.h"

namespace {

/// One pass to its end in pieces of \p stueck bytes; its bytes.
std::string LeserPass(CDateiLeser& leser, size_t stueck)
{
    std::string out, piece(stueck, '\0');
    size_t n;
    while ((n = leser.Read(piece.data(), stueck)) > 0)
        out.append(piece.data(), n);
    return out;
}

/// Writes \p bytes to \p path, dated a day back: whatever writes it next
/// gives it another modification time, however coarse the clock.
void LeserSchreiben(const CString& path, const std::string& bytes)
{
    std::ofstream(path.GetString(), std::ios::binary) << bytes;
    std::filesystem::last_write_time(path.GetString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
}

}  // namespace

// Passes in pieces of any size, the last one short or none, agree on a
// file left alone; what changes it after it was opened, before or after a
// pass, is found once a pass has read to the end.
TEST(DateiLeser, TellsWhetherTheFileChangedSinceItWasOpened)
{
    TestFolders folders;
    const CString path = folders.Path("auszug.csv");
    std::string inhalt;
    for (int i = 0; i < 3000; ++i)
        inhalt += "01.03.2025;-1,00;Markt;Kauf " + std::to_string(i) + "\r\n";
    inhalt.resize(size_t(3) << 15);   // the last piece of a pass short, but of one piece of it all
    const std::string anders = std::string(inhalt).replace(70000, 5, "Kunde");
    struct Case {
        const char* what;
        void (*aendern)(const CString& path, const std::string& anders);
        bool unveraendert;
    };
    const Case kCases[] = {
        {"left alone", [](const CString&, const std::string&) {}, true},
        {"cut", [](const CString& p, const std::string&) { std::filesystem::resize_file(p.GetString(), 1000); }, false},
        {"extended by a byte", [](const CString& p, const std::string&) {
             std::ofstream(p.GetString(), std::ios::binary | std::ios::app) << "x";
         }, false},
        {"five bytes rewritten in place", [](const CString& p, const std::string& a) {
             std::fstream f(p.GetString(), std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(70000);
             f << a.substr(70000, 5);
         }, false},
        {"a new file renamed over it", [](const CString& p, const std::string& a) {
             LeserSchreiben(p + ".neu", a);
             std::filesystem::rename((p + ".neu").GetString(), p.GetString());
         }, true},
    };
    for (const Case& c : kCases) {
        // Changed before the first pass, between the passes and after them.
        for (int wann = 0; wann < 3; ++wann) {
            SCOPED_TRACE(std::string(c.what) + " after pass " + std::to_string(wann));
            LeserSchreiben(path, inhalt);
            CDateiLeser leser;
            ASSERT_TRUE(leser.Open(path));
            EXPECT_EQ(leser.GetGroesse(), inhalt.size());
            if (wann == 0)
                c.aendern(path, anders);
            const std::string erster = LeserPass(leser, 1000);
            if (wann == 1)
                c.aendern(path, anders);
            for (const size_t stueck : {size_t(7), size_t(1) << 16, inhalt.size()}) {
                leser.Rewind();
                const std::string weiterer = LeserPass(leser, stueck);
                EXPECT_EQ(weiterer.size(), leser.GetGelesen());
                if (c.unveraendert) {
                    EXPECT_TRUE(weiterer == inhalt) << stueck;   // the file that was opened
                }
            }
            if (wann == 2)
                c.aendern(path, anders);
            EXPECT_EQ(leser.IsUnveraendert(), c.unveraendert);
        }
    }
    // A file whose modification time alone changed was written meanwhile.
    LeserSchreiben(path, inhalt);
    CDateiLeser leser;
    ASSERT_TRUE(leser.Open(path));
    LeserPass(leser, 1000);
    EXPECT_TRUE(leser.IsUnveraendert());
    std::filesystem::last_write_time(path.GetString(), std::filesystem::last_write_time(path.GetString()) -
                                                           std::chrono::hours(1));
    EXPECT_FALSE(leser.IsUnveraendert());
    // Nothing is known before a pass has read to the end.
    ASSERT_TRUE(leser.Open(path));
    char piece[100];
    EXPECT_EQ(leser.Read(piece, sizeof piece), sizeof piece);
    EXPECT_FALSE(leser.IsUnveraendert());
    // An empty file read whole.
    LeserSchreiben(path, "");
    ASSERT_TRUE(leser.Open(path));
    EXPECT_EQ(leser.Read(piece, sizeof piece), 0u);
    EXPECT_TRUE(leser.IsUnveraendert());
}

// A file rewritten in place between two passes, as long as before and with
// its modification time put back to the nanosecond, is told by the bytes
// the passes read alone; the same bytes written again change nothing.
TEST(DateiLeser, ARewriteThatKeepsSizeAndTimeIsFoundByItsBytes)
{
    TestFolders folders;
    const CString path = folders.Path("auszug.csv");
    std::string inhalt;
    for (int i = 0; i < 3000; ++i)
        inhalt += "01.03.2025;-1,00;Markt;Kauf " + std::to_string(i) + "\r\n";
    const std::pair<const char*, bool> kCases[] = {{"Kunde", false}, {"Markt", true}};
    for (const auto& [neu, unveraendert] : kCases) {
        SCOPED_TRACE(neu);
        LeserSchreiben(path, inhalt);
        CDateiLeser leser;
        ASSERT_TRUE(leser.Open(path));
        EXPECT_EQ(LeserPass(leser, 1000), inhalt);
        struct stat vorher {};
        ASSERT_EQ(::stat(path.GetString(), &vorher), 0);
        const int fd = ::open(path.GetString(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const off_t at = off_t(inhalt.find("Markt", 70000));
        EXPECT_EQ(::pwrite(fd, neu, 5, at), 5);
        const timespec zeiten[2] = {{0, UTIME_OMIT}, vorher.st_mtim};
        EXPECT_EQ(::futimens(fd, zeiten), 0);
        ::close(fd);
        struct stat nachher {};
        ASSERT_EQ(::stat(path.GetString(), &nachher), 0);
        ASSERT_EQ(nachher.st_size, vorher.st_size);
        ASSERT_EQ(nachher.st_mtim.tv_sec, vorher.st_mtim.tv_sec);
        ASSERT_EQ(nachher.st_mtim.tv_nsec, vorher.st_mtim.tv_nsec);
        leser.Rewind();
        EXPECT_EQ(LeserPass(leser, 1 << 16).size(), inhalt.size());
        EXPECT_EQ(leser.IsUnveraendert(), unveraendert);
    }
}

// The hook sees every read with its pass and where it begins.
TEST(DateiLeser, TheHookSeesEachReadOfEachPass)
{
    TestFolders folders;
    const CString path = folders.Path("auszug.sta");
    LeserSchreiben(path, std::string(2500, 'x'));
    std::string gesehen;
    SetDateiLeserHook([&](const CString& p, int durchgang, uint64_t offset) {
        EXPECT_EQ(p, path);
        gesehen += std::to_string(durchgang) + ":" + std::to_string(offset) + " ";
    });
    CDateiLeser leser;
    ASSERT_TRUE(leser.Open(path));
    leser.Rewind();   // nothing read yet: still the first pass
    LeserPass(leser, 1000);
    leser.Rewind();
    LeserPass(leser, 2500);
    SetDateiLeserHook(nullptr);
    EXPECT_EQ(gesehen, "1:0 1:1000 1:2000 2:0 2:2500 ");
    EXPECT_TRUE(leser.IsUnveraendert());
}

// A named pipe without a writer, a link to an endless device, a device and
// a folder are refused when they are opened, at once; a missing file is
// one that cannot be opened.
TEST(DateiLeser, OnlyARegularFileIsOpened)
{
    TestFolders folders;
    const CString pipe = folders.Path("pipe.csv");
    ASSERT_EQ(::mkfifo(pipe.GetString(), 0600), 0);
    const CString endlos = folders.Path("endlos.csv");
    std::filesystem::create_symlink("/dev/zero", endlos.GetString());
    const CString ordner = folders.Path("ordner.csv");
    std::filesystem::create_directory(ordner.GetString());
    for (const CString& path : {pipe, endlos, CString("/dev/null"), ordner}) {
        CDateiLeser leser;
        bool offen = true;
        WithDeadline(60, path.GetString(), [&] { offen = leser.Open(path); });
        EXPECT_FALSE(offen) << path.GetString();
        EXPECT_TRUE(leser.IsKeineDatei()) << path.GetString();
        EXPECT_FALSE(leser.IsOpen()) << path.GetString();
    }
    CDateiLeser leser;
    EXPECT_FALSE(leser.Open(folders.Path("fehlt.csv")));
    EXPECT_FALSE(leser.IsKeineDatei());
    // A link to a regular file is that file.
    LeserSchreiben(folders.Path("echt.csv"), "a;b;c\r\n");
    std::filesystem::create_symlink(folders.Path("echt.csv").GetString(), folders.Path("link.csv").GetString());
    ASSERT_TRUE(leser.Open(folders.Path("link.csv")));
    EXPECT_EQ(leser.GetGroesse(), 7u);
}
