#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

/// The libraries the program loads until "/version" ends (the loader's own
/// report), one per line.
QString LibrariesAtStart()
{
    QTemporaryDir folder;   // "/version" writes its file into the current folder
    if (!folder.isValid())
        return {};
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(TV_PROGRAM_PATH), {QStringLiteral("/version")});
    if (!program.waitForFinished(120000))
        return {};
    QString loaded;
    for (const QString& line : QString::fromLocal8Bit(program.readAllStandardError()).split('\n'))
        if (line.contains(QStringLiteral("calling init:")))
            loaded += line.section(QStringLiteral("calling init:"), 1).trimmed() + '\n';
    return loaded;
}

// The libraries only some commands need are loaded when first used: reading
// PDF files (poppler), putting them together (qpdf, HarfBuzz's subsetter),
// the cloud's websocket (Qt WebSockets and Network), the transfers (libcurl)
// and building or reading mails (GMime with gpgme) are not part of the
// start; scanners (SANE) are reached only by the scanning program.
TEST(StartLibraries, OnlyWhatTheFirstWindowNeedsIsLoadedAtStart)
{
    const QString loaded = LibrariesAtStart();
    ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Core"))) << loaded.toStdString();
    for (const char* lazy : {"libpoppler", "libQt6WebSockets", "libQt6Network", "libsane", "libqpdf",
                             "libharfbuzz-subset", "libgmime", "libgpgme", "libcurl"})
        EXPECT_FALSE(loaded.contains(QLatin1String(lazy))) << lazy;
}

}  // namespace
