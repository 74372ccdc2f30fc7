// The installed program: this build is installed with "cmake --install"
// into a prefix of its own below the build folder, and the program there is
// started with "/modules" (every module loaded as its first use would) and
// the loader's own log (LD_DEBUG=libs), without a display, as an
// installation is checked over ssh.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

/// The environment of a program started over ssh: no display, and no Qt
/// platform named.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

/// Every entry below \p folder with its type, mode, size and bytes, a line
/// each: what a run made or changed there shows.
std::string Snapshot(const QString& folder)
{
    QStringList lines;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        QString line = QDir(folder).relativeFilePath(entry.filePath()) + (entry.isDir() ? "/ " : " ") +
                       QString::number(int(entry.permissions()), 16) + ' ' + QString::number(entry.size());
        if (QFile file(entry.filePath()); entry.isFile() && file.open(QIODevice::ReadOnly))
            line += ' ' + QString::fromLatin1(file.readAll().toHex());
        lines << line;
    }
    lines.sort();
    return lines.join('\n').toStdString();
}

/// Points the user's folders (HOME and the XDG folders) into \p home, as
/// for a user whose folders are all there.
void PutHomeIn(QProcessEnvironment& env, const QString& home)
{
    env.remove(QStringLiteral("TARVELIO_HOME"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
}

struct InstalledRun {
    std::map<std::string, std::string> reported;   ///< "/modules": file each part came from (cleaned)
    QString errors;                                ///< standard error: the messages and the loader's log
    int status = -1;                               ///< exit status; -1 when it did not end normally
    std::string made;                              ///< what the run left in the user's empty home
};

/// The modules with the heading of the message that names a missing one.
struct InstalledModule {
    const char* file;
    const char* heading;
};
const InstalledModule kInstalledModules[] = {
    {"tarvelio-pdf.so", "PDF-Dateien können nicht gelesen werden"},
    {"tarvelio-pdfedit.so", "PDF-Dateien können nicht geschrieben werden"},
    {"tarvelio-net.so", "Keine Verbindung zum Internet möglich"},
    {"tarvelio-mime.so", "E-Mails können nicht verarbeitet werden"},
    {"tarvelio-websocket.so", "Clouddrive kann nicht verbunden werden"},
};

/// The files the installation ships below share/tarvelio, every one of
/// which the program reads.
const char* const kShippedFiles[] = {"lang_tarvel10_com.ini", "fints_institute.csv", "finhelp.txt",
                                     "sRGB.icc",              "gdpdu-01-08-2002.dtd", "manual/manual_de.pdf",
                                     "manual/update_de.txt"};

/// A prefix below the build folder with this build installed in it.
class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_prefix = QFileInfo(m_folder.path()).canonicalFilePath();
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DESTDIR"));
        install.setProcessEnvironment(env);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(TV_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(TV_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
        ASSERT_TRUE(install.waitForFinished(300000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    }

    std::string Path(const std::string& name) const { return (m_prefix + '/').toStdString() + name; }

    /// Starts the installed program with "/modules", for a user whose home
    /// \p home is, else one whose home is empty, as root's may be where an
    /// install script runs it.
    InstalledRun Run(const QString& home = QString()) const
    {
        QTemporaryDir work;   // the current folder, as a user's would be
        QTemporaryDir empty;
        QProcess program;
        QProcessEnvironment env = WithoutDisplay();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        env.remove(QStringLiteral("TARVELIO_INSTALL_DIR"));
        PutHomeIn(env, home.isEmpty() ? empty.path() : home);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.start(QString::fromStdString(Path("bin/tarvelio")), {QStringLiteral("/modules")});
        InstalledRun run;
        if (!program.waitForFinished(120000))
            return run;
        if (program.exitStatus() == QProcess::NormalExit)
            run.status = program.exitCode();
        for (const QString& line : QString::fromUtf8(program.readAllStandardOutput()).split('\n')) {
            if (const int colon = line.indexOf(QStringLiteral(": ")); colon > 0)
                run.reported[line.left(colon).toStdString()] = QDir::cleanPath(line.mid(colon + 2)).toStdString();
        }
        run.errors = QString::fromUtf8(program.readAllStandardError());
        run.made = Snapshot(empty.path());
        return run;
    }

    /// What in \p run names a folder of the build tree outside the prefix,
    /// one per line: a part reported, a search path of the loader (also a
    /// run path of the program or a module), a library tried or loaded.
    std::string BuildTreeNamed(const InstalledRun& run) const
    {
        static const QRegularExpression loaderLine(QStringLiteral("^\\s*\\d+:\\s"));
        QStringList lines;
        for (const auto& [part, file] : run.reported)
            lines << QString::fromStdString(part + ": " + file);
        for (const QString& line : run.errors.split('\n'))
            if (loaderLine.match(line).hasMatch())
                lines << line;
        std::string named;
        for (const QString& line : lines)
            if (QString(line).remove(m_prefix).contains(QStringLiteral(TV_BUILD_DIR)))
                named += line.toStdString() + '\n';
        return named;
    }

    QTemporaryDir m_folder{QStringLiteral(TV_BUILD_DIR "/installed-XXXXXX")};
    QString m_prefix;
};

// The prefix holds the whole program: the program, its modules, the
// scanning program and every file it ships; the program there loads each
// module from beside itself and reads the shipped files from the prefix.
TEST_F(InstalledProgram, HoldsTheWholeProgramAndUsesOnlyIt)
{
    for (const char* file : {"bin/tarvelio", "bin/tarvelio-scan"})
        EXPECT_TRUE(QFileInfo(QString::fromStdString(Path(file))).isExecutable()) << file;
    for (const InstalledModule& module : kInstalledModules)
        EXPECT_TRUE(QFile::exists(QString::fromStdString(Path(std::string("bin/") + module.file)))) << module.file;
    for (const char* file : kShippedFiles)
        EXPECT_TRUE(QFile::exists(QString::fromStdString(Path(std::string("share/tarvelio/") + file)))) << file;
    for (const char* file : {"SOURCE-gdpdu.txt", "SOURCE-sRGB.txt", "LICENSE-Apache-2.0.txt"})
        EXPECT_TRUE(QFile::exists(QString::fromStdString(Path(std::string("share/doc/tarvelio/") + file)))) << file;

    InstalledRun run = Run();
    for (const InstalledModule& module : kInstalledModules)
        EXPECT_EQ(run.reported[module.file], Path(std::string("bin/") + module.file));
    EXPECT_EQ(run.reported["tarvelio-scan"], Path("bin/tarvelio-scan"));
    EXPECT_EQ(run.reported["share"], Path("share/tarvelio"));
    EXPECT_EQ(BuildTreeNamed(run), "");
    EXPECT_EQ(run.status, 0) << "a whole installation";
}

// The program of this build checks its modules without a display too: it
// names each part and ends with status 0 before any window.
TEST(BuiltProgram, ChecksItsModulesWithoutADisplay)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QProcess program;
    program.setProcessEnvironment(WithoutDisplay());
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(TV_PROGRAM_PATH), {QStringLiteral("/modules")});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    const QString named = QString::fromUtf8(program.readAllStandardOutput());
    for (const InstalledModule& module : kInstalledModules)
        EXPECT_TRUE(named.contains(QString::fromLatin1(module.file) + ": /")) << module.file << "\n"
                                                                               << named.toStdString();
    EXPECT_TRUE(named.contains(QStringLiteral("tarvelio-scan: /"))) << named.toStdString();
}

// The program refuses to start where its user or config folder has a name
// Windows-1252 cannot hold; a check of its modules there fails as the start
// does, with the message on standard error. A folder named with letters it
// can hold is checked as anywhere. The check makes nothing either way.
TEST(BuiltProgram, ChecksItsModulesOnlyWhereItCanStart)
{
    struct Case {
        const char* what;
        const char* variable;   // names the folder
        const char* name;       // the folder's name (UTF-8)
        int status;
    };
    const Case kCases[] = {
        {"a user folder it can name", "TARVELIO_HOME", "M\xC3\xBCller", 0},
        {"a user folder it cannot name", "TARVELIO_HOME", "Micha\xC5\x82", 1},
        {"a config folder it cannot name", "XDG_CONFIG_HOME", "Micha\xC5\x82", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const QString folder = work.path() + '/' + QString::fromUtf8(c.name) + QStringLiteral("/tv");
        QProcess program;
        QProcessEnvironment env = WithoutDisplay();
        PutHomeIn(env, work.path() + QStringLiteral("/home"));
        env.insert(QString::fromLatin1(c.variable), folder);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.start(QStringLiteral(TV_PROGRAM_PATH), {QStringLiteral("/modules")});
        ASSERT_TRUE(program.waitForFinished(120000));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        const QString named = QString::fromUtf8(program.readAllStandardOutput());
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), c.status) << errors.toStdString();
        EXPECT_EQ(Snapshot(work.path()), "") << "nothing made";
        if (c.status == 0) {
            EXPECT_TRUE(named.contains(QStringLiteral("tarvelio-scan: /"))) << named.toStdString();
            continue;
        }
        // The message that refuses the start, naming the folder.
        EXPECT_TRUE(errors.contains(QStringLiteral("Name nicht verwendbar"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(work.path() + QStringLiteral("/Micha?/"))) << errors.toStdString();
        EXPECT_TRUE(named.isEmpty()) << named.toStdString();
    }
}

// A check of the installation writes nothing into the home of whoever runs
// it, as an install script does as root: in an empty home it makes neither
// the user folder with its subfolders nor the registry profile, and a
// user's home with both stays as it was. What it tells is the same in both.
TEST_F(InstalledProgram, WritesNothingIntoTheHomeOfWhoeverRunsIt)
{
    const InstalledRun empty = Run();
    EXPECT_EQ(empty.made, "");
    EXPECT_EQ(empty.status, 0);

    // The folders and the profile as a first start leaves them, before the
    // profile holds the date format and the folder started from.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* folder : {"daten", "tmp", "backup"})
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".local/share/Tarvelio/") + folder));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config/Pelmarot")));
    QFile profile(home.path() + QStringLiteral("/.config/Pelmarot/registry.ini"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("[Software\\Pelmarot\\Tarvelio10\\Tarvelio10]\r\nLanguage=\"0\"\r\n");
    profile.close();
    const std::string before = Snapshot(home.path());
    const InstalledRun user = Run(home.path());
    EXPECT_EQ(Snapshot(home.path()), before);
    EXPECT_EQ(user.reported, empty.reported);
    EXPECT_EQ(user.status, 0);
}

// A part missing from the prefix is named to the user, and nothing is taken
// from the build tree instead, though the build that made the program lies
// around it.
TEST_F(InstalledProgram, NamesAMissingPartAndTakesNothingFromTheBuild)
{
    for (const InstalledModule& module : kInstalledModules) {
        const QString file = QString::fromStdString(Path(std::string("bin/") + module.file));
        ASSERT_TRUE(QFile::rename(file, file + ".away"));
        InstalledRun run = Run();
        ASSERT_TRUE(QFile::rename(file + ".away", file));
        EXPECT_EQ(run.reported[module.file], "-");
        EXPECT_EQ(run.status, 1) << module.file << ": an install script must tell";
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(module.heading))) << module.file;
        EXPECT_TRUE(run.errors.contains(file + ':')) << module.file << ": the message names the file";
        for (const InstalledModule& other : kInstalledModules) {
            if (&other == &module)
                continue;
            EXPECT_EQ(run.reported[other.file], Path(std::string("bin/") + other.file)) << "without " << module.file;
        }
        EXPECT_EQ(BuildTreeNamed(run), "") << "without " << module.file;
    }

    const QString scan = QString::fromStdString(Path("bin/tarvelio-scan"));
    ASSERT_TRUE(QFile::remove(scan));
    InstalledRun run = Run();
    EXPECT_NE(run.reported["tarvelio-scan"].substr(0, 1), "/") << run.reported["tarvelio-scan"];
    EXPECT_EQ(run.status, 1) << "without the scanning program";
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8("Papierbelege können nicht gescannt werden")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(scan + '\n')) << "the message names the program";
    EXPECT_EQ(BuildTreeNamed(run), "");

    // Without its shipped files the program does not read the source tree's,
    // and names each file it misses where the installation keeps it, in
    // share/tarvelio, though it looks for it beside itself then.
    ASSERT_TRUE(QDir(QString::fromStdString(Path("share"))).removeRecursively());
    run = Run();
    EXPECT_EQ(run.reported["share"], Path("share/tarvelio"));
    EXPECT_EQ(run.status, 1) << "without its shipped files";
    for (const char* file : kShippedFiles) {
        EXPECT_TRUE(run.errors.contains(QString::fromStdString(Path(std::string("share/tarvelio/") + file)) + '\n'))
            << file << "\n" << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QString::fromStdString(Path(std::string("bin/") + file)))) << file;
    }
    EXPECT_EQ(run.made, "");
}

// Each file the installation ships is one the check looks for: without it,
// or with it empty or unreadable, the check names it with what the user
// cannot do without it, and ends with status 1. The other parts are found.
TEST_F(InstalledProgram, NamesEachMissingShippedFile)
{
    const QString share = QString::fromStdString(Path("share/tarvelio"));
    QStringList shipped;
    for (QDirIterator it(share, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        shipped << QDir(share).relativeFilePath(it.next());
    shipped.sort();
    QStringList named;
    for (const char* file : kShippedFiles)
        named << QString::fromLatin1(file);
    named.sort();
    EXPECT_EQ(shipped.join(", ").toStdString(), named.join(", ").toStdString()) << "every shipped file is checked";

    using Spoil = std::function<bool(const QString& file)>;
    const Spoil missing = [](const QString& file) { return QFile::rename(file, file + ".away"); };
    const Spoil empty = [](const QString& file) {
        return QFile::rename(file, file + ".away") && QFile(file).open(QIODevice::WriteOnly);
    };
    const Spoil folder = [](const QString& file) { return QFile::rename(file, file + ".away") && QDir().mkdir(file); };
    struct Case {
        QString file;
        const char* what;
        Spoil spoil;
    };
    std::vector<Case> cases;
    for (const QString& name : named)
        cases.push_back({name, "missing", missing});
    cases.push_back({QStringLiteral("sRGB.icc"), "empty", empty});
    cases.push_back({QStringLiteral("gdpdu-01-08-2002.dtd"), "a folder", folder});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + ": " + c.what);
        const QString file = share + '/' + c.file;
        ASSERT_TRUE(c.spoil(file));
        InstalledRun run = Run();
        QFile::remove(file);
        QDir().rmdir(file);
        ASSERT_TRUE(QFile::rename(file + ".away", file));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors.count(QString::fromUtf8("Bitte installieren Sie Tarvelio erneut.")), 1)
            << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(
            QString::fromUtf8("Eine Datei, die mit Tarvelio installiert wird, fehlt oder kann nicht gelesen werden:\n") +
            file + '\n'))
            << run.errors.toStdString();
        for (const InstalledModule& module : kInstalledModules)
            EXPECT_EQ(run.reported[module.file], Path(std::string("bin/") + module.file));
        EXPECT_EQ(run.reported["tarvelio-scan"], Path("bin/tarvelio-scan"));
    }
    EXPECT_EQ(Run().status, 0) << "whole again";
}

}  // namespace
