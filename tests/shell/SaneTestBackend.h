#pragma once
// SANE's own "test" backend as the scanner of a test (no stand-in for
// SANE): the backend's configuration goes into a folder of the test's own
// and SANE_CONFIG_DIR points there.
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <functional>

// SANE reads the folder of SANE_CONFIG_DIR once per process; the files in
// it are read again by every sane_init, so one folder serves every test and
// a test may change the scanner between two scans.
inline const QTemporaryDir& SaneFolder()
{
    static QTemporaryDir dir;
    return dir;
}

/// The test backend with \p devices scanners (0: SANE knows no scanner),
/// pages of 80 x 100 mm at 50 dpi showing \p picture, and \p extra lines.
inline void UseSaneTest(int devices, const char* picture = "Color pattern", const char* extra = "")
{
    const QTemporaryDir& dir = SaneFolder();
    std::ofstream(dir.filePath("dll.conf").toStdString()) << (devices > 0 ? "test\n" : "# none\n");
    std::ofstream(dir.filePath("test.conf").toStdString())
        << "number_of_devices " << devices << "\nmode Color\ndepth 8\nresolution 50\ntest-picture \"" << picture
        << "\"\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
        << extra;
    qputenv("SANE_CONFIG_DIR", dir.path().toUtf8());
}

/// A page that comes slowly: a tenth of a line at a time, 20 ms apart
/// (about 40 s), so that a test's Cancel comes while it comes even on a
/// loaded machine under the sanitizers; a cancelled read ends within 20 ms.
inline constexpr const char* kSlowly = "read-limit true\nread-limit-size 47\nread-delay true\nread-delay-duration 20000\n";

/// Runs \p then once \p ready holds (or the deadline has passed), from the
/// event loop that is running then. A dialog answer that waits this way
/// never blocks the nested loops (scanner choice, progress window) that the
/// dialog opens by itself.
inline void WhenReady(std::function<bool()> ready, std::function<void()> then,
                      QDeadlineTimer deadline = QDeadlineTimer(30000))
{
    QTimer::singleShot(20, [ready, then, deadline] {
        if (ready() || deadline.hasExpired())
            then();
        else
            WhenReady(ready, then, deadline);
    });
}

