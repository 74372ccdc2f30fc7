// Scanner pages through SANE's own "test" backend, the bitmap sizes of a
// transferred page, and the scan dialog's placing and cleaning of pages.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "documents/DibHeader.h"
#include "documents/SaneScan.h"
#include "documents/ScanImage.h"

namespace {

// The test backend as the only scanner. SANE reads the folder of
// SANE_CONFIG_DIR once per process: one folder serves every test.
const QTemporaryDir& SaneFolder()
{
    static QTemporaryDir dir;
    return dir;
}

void UseSaneTest(const QTemporaryDir& dir, const char* extra)
{
    std::ofstream(dir.filePath("dll.conf").toStdString()) << "test\n";
    std::ofstream(dir.filePath("test.conf").toStdString())
        << "number_of_devices 1\nmode Color\ndepth 8\nresolution 50\ntest-picture \"Color pattern\"\n"
           "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
        << extra;
    qputenv("SANE_CONFIG_DIR", dir.path().toUtf8());
}

uint32_t U32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

}  // namespace

// The program asks the scanning program for the scanners: SANE and its
// drivers are never loaded into the program itself.
TEST(SaneScan, TheScanningProgramListsTheScanners)
{
    const QTemporaryDir& dir = SaneFolder();
    UseSaneTest(dir, "");
    const std::vector<ScanDevice> devices = ListScanDevices();
    qunsetenv("SANE_CONFIG_DIR");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_FALSE(devices[0].label.IsEmpty());
    EXPECT_NE(devices[0].label, devices[0].name) << devices[0].label.GetString();
}

TEST(SaneScan, TestBackendDeliversAColourPage)
{
    const QTemporaryDir& dir = SaneFolder();
    UseSaneTest(dir, "");
    const ScanResult r = AcquireScanPages();
    qunsetenv("SANE_CONFIG_DIR");
    ASSERT_EQ(r.status, ScanResult::kOk) << r.error.GetString();
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.xres, 50);
    const std::string& bmp = r.pages[0].bmp;
    ASSERT_GT(bmp.size(), 54u) << r.pages[0].error.GetString();
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 10), 54u);
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), int(bmp.size()), "BMP"));
    EXPECT_EQ(image.width(), 157);    // 80 mm at 50 dpi
    EXPECT_EQ(image.height(), 196);   // 100 mm
}

TEST(SaneScan, FailedReadAndNoScanner)
{
    const QTemporaryDir& dir = SaneFolder();
    UseSaneTest(dir, "read-status-code \"SANE_STATUS_IO_ERROR\"\n");
    const ScanResult failed = AcquireScanPages();
    ASSERT_EQ(failed.pages.size(), 1u) << failed.status << " " << failed.error.GetString();
    EXPECT_TRUE(failed.pages[0].bmp.empty());
    EXPECT_FALSE(failed.pages[0].error.IsEmpty());

    std::ofstream(dir.filePath("dll.conf").toStdString()) << "# nothing\n";
    const ScanResult none = AcquireScanPages();
    qunsetenv("SANE_CONFIG_DIR");
    EXPECT_EQ(none.status, ScanResult::kNoDevice);
    EXPECT_TRUE(none.pages.empty());
}

// The stop ends a page while sane_read waits for a scanner that sends
// slowly (a line every 200 ms: some 40 s a page), and the next acquisition
// from the same scanner runs as usual.
TEST(SaneScan, StopEndsAWaitingReadAndTheNextScanRuns)
{
    const QTemporaryDir& dir = SaneFolder();
    UseSaneTest(dir, "read-limit true\nread-limit-size 471\nread-delay true\nread-delay-duration 200000\n");
    std::atomic<bool> stop{false};
    int reports = 0;
    const ScanResult stopped = AcquireScanPages(CString(), [&](int, int) {
        if (++reports == 2)
            stop = true;   // from now on only the stop can end the page
        return true;
    }, &stop);
    EXPECT_EQ(stopped.status, ScanResult::kCancelled);
    // Answered by the driver: not ended with its program after the stop.
    EXPECT_TRUE(stopped.error.IsEmpty()) << stopped.error.GetString();
    EXPECT_TRUE(stopped.pages.empty());

    UseSaneTest(dir, "");
    const ScanResult next = AcquireScanPages();
    qunsetenv("SANE_CONFIG_DIR");
    EXPECT_EQ(next.status, ScanResult::kOk) << next.error.GetString();
    ASSERT_EQ(next.pages.size(), 1u);
    EXPECT_FALSE(next.pages[0].bmp.empty());
}

// A 24-bit bitmap of 100 x 50 pixels with height and image size left open.
TEST(DibHeader, HeightAndFileHeaderAreDerived)
{
    std::vector<uint8_t> file(14 + 40 + 15000, 0);
    uint8_t* dib = file.data() + 14;
    dib[0] = 40;
    dib[4] = 100;          // width
    dib[12] = 1;           // planes
    dib[14] = 24;          // bits
    EXPECT_EQ(GetDibHeaderSize(dib), 40u);
    ASSERT_TRUE(DeriveDibHeight(dib, 40 + 15000));
    EXPECT_EQ(int32_t(dib[8] | dib[9] << 8 | dib[10] << 16 | uint32_t(dib[11]) << 24), -50);   // rows from the top
    EXPECT_EQ(GetDibTotalSize(dib), 15040u);
    EXPECT_EQ(GetDibPixelOffset(dib), 40u);
    ASSERT_TRUE(WriteBmpFileHeader(file.data()));
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[2] | file[3] << 8, 15054);
    EXPECT_EQ(file[10], 54);

    struct Case { uint32_t header; uint16_t bits; uint32_t colorsUsed; uint32_t want; };
    const Case kCases[] = {{40, 8, 0, 40 + 1024},   // full palette of 8 bits
                           {40, 8, 16, 40 + 64},    // only the colours used
                           {40, 24, 0, 40},         // no palette
                           {108, 1, 0, 108 + 8},
                           {41, 8, 0, 0}};          // not a header
    for (const Case& c : kCases) {
        std::vector<uint8_t> h(200, 0);
        h[0] = uint8_t(c.header);
        h[4] = 10;
        h[8] = 10;
        h[14] = uint8_t(c.bits);
        h[32] = uint8_t(c.colorsUsed);
        EXPECT_EQ(GetDibPixelOffset(h.data()), c.want) << c.header << " " << c.bits;
    }
}

TEST(ScanImage, FitOnA4)
{
    struct Case { int w, h, xres, yres; CRect want; };
    const Case kCases[] = {
        {1240, 1754, 150, 150, CRect(0, 0, 2099, 2970)},    // A4 at 150 dpi
        {1240, 1754, 100, 100, CRect(0, 0, 2099, 2970)},    // too large: shrunk by 1.5
        {600, 400, 100, 100, CRect(288, 977, 1812, 1993)},  // natural size, centred
        {600, 400, 0, 0, CRect(288, 977, 1812, 1993)},      // 0 counts as 100
        {0, 400, 100, 100, CRect(0, 0, 0, 0)},              // no picture
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FitScanOnA4(c.w, c.h, c.xres, c.yres), c.want) << c.w << "x" << c.h << "@" << c.xres;
}

TEST(ScanImage, CleanWhitensThePaper)
{
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(30, 30, 30));      // dark first pixel: paper is (210, 210, 210)
    image.setPixel(1, 0, qRgb(190, 200, 205));   // near the paper
    image.setPixel(2, 0, qRgb(220, 215, 230));   // brighter
    image.setPixel(3, 0, qRgb(120, 20, 20));     // ink stays
    ASSERT_TRUE(CleanScanBackground(image));
    EXPECT_EQ(image.pixel(0, 0), qRgb(30, 30, 30));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 0), qRgb(120, 20, 20));

    QImage grey(2, 2, QImage::Format_Grayscale8);
    EXPECT_FALSE(CleanScanBackground(grey));
}
