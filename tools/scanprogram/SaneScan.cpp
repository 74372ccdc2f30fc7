// SANE, only in the scanning program.
#include "tools/scanprogram/ScanHere.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "documents/DibHeader.h"

namespace {

// Scans pages through SANE and hands each back as a BMP image in memory, or lists the scanners
// that can be opened. Both entry points hold a SaneSession on the stack, so SANE is started on
// entry and, unless this flag is set, closed and shut down on every way out. The acquisition opens
// a device, reads its resolution and paper source, then loops over start, parameters and reads,
// turning each full page into a BMP with MakeBmp. A second thread watches the stop flag during the
// reads, since a waiting read cannot check it.
std::atomic<bool> g_keepDriversLoaded{false};

// sane_init ... sane_exit around one acquisition, so that a changed
// configuration (a scanner plugged in) is seen by the next one.
class SaneSession {
public:
    SaneSession() { m_ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    // The order matters: the handle has to be closed before sane_exit, which invalidates it. A
    // null handle means nothing was opened.
    ~SaneSession()
    {
        if (g_keepDriversLoaded)
            return;   // the process ends now and lets go of the scanner
        if (m_handle)
            sane_close(m_handle);
        if (m_ok)
            sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    bool m_ok = false;
    SANE_Handle m_handle = nullptr;
};

int FindOption(SANE_Handle h, const char* name)
{
    // Option 0 holds the option count, so the search starts at 1. A null descriptor marks the end
    // of the list.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0)
            return i;
    }
}

int ReadResolution(SANE_Handle h)
{
    const int i = FindOption(h, SANE_NAME_SCAN_RESOLUTION);
    if (i < 0)
        return 100;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    SANE_Word value = 0;
    // The size check admits a single word only: an option with a larger value would be written
    // past the end of value.
    if (!d || d->size != sizeof(SANE_Word) || sane_control_option(h, i, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return 100;
    // SANE_FIXED carries 16 fraction bits: 19660800 / 65536 gives 300.0, and adding 0.5 rounds to
    // the nearest whole number instead of cutting 299.9 down to 299.
    const int dpi = d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(value) + 0.5) : int(value);
    return dpi > 0 ? dpi : 100;
}

// Decides between one page and many: "ADF Duplex" is lowered and matches "adf", "Flatbed" matches
// neither word. A device without a readable source option counts as having no feeder.
bool FeedsDocuments(SANE_Handle h)
{
    const int i = FindOption(h, SANE_NAME_SCAN_SOURCE);
    const SANE_Option_Descriptor* d = i < 0 ? nullptr : sane_get_option_descriptor(h, i);
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0)
        return false;
    std::string value(size_t(d->size), '\0');
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    CString source(value.c_str());
    source.MakeLower();
    return source.Find("adf") >= 0 || source.Find("feeder") >= 0;
}

void Put32(std::string& s, size_t at, uint32_t v)
{
    // Lowest byte first, as BMP wants on any machine: 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
void Put16(std::string& s, size_t at, uint16_t v)
{
    s[at] = char(uint8_t(v));
    s[at + 1] = char(uint8_t(v >> 8));
}

// The BMP file image of a page: 24-bit rows from the top, the height left
// open in the header and derived from the data as for a banded transfer.
std::string MakeBmp(const SANE_Parameters& p, const std::string& data)
{
    const int width = p.pixels_per_line;
    const int bpl = p.bytes_per_line;
    if (width <= 0 || bpl <= 0)
        return std::string();
    // Whole rows only: 1000 bytes at 300 per line give 3 rows, and the last 100 bytes are dropped.
    const int rows = int(data.size() / size_t(bpl));
    if (rows <= 0)
        return std::string();
    // BMP rows are padded to a multiple of 4 bytes: width 10 needs 30 bytes, and (240 + 31) / 32 *
    // 4 gives 32.
    const int stride = ((24 * width + 31) / 32) * 4;
    // 14 bytes of file header, 40 of DIB header, then the pixels from offset 54. The zero fill
    // also serves the row padding and the header fields not set below.
    std::string bmp(14 + 40 + size_t(stride) * size_t(rows), '\0');
    Put32(bmp, 14, 40);
    Put32(bmp, 18, uint32_t(width));
    Put32(bmp, 22, 0);              // height: derived below
    Put16(bmp, 26, 1);
    Put16(bmp, 28, 24);
    Put32(bmp, 30, 0);
    Put32(bmp, 34, 0);              // image size: derived below
    Put32(bmp, 38, 3780);
    Put32(bmp, 42, 3780);
    const bool colour = p.format == SANE_FRAME_RGB;
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const uint8_t*>(data.data()) + size_t(y) * size_t(bpl);
        char* out = bmp.data() + 54 + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            uint8_t r, g, b;
            if (p.depth == 1) {
                // Line art: a set bit is black.
                const bool black = (line[x / 8] >> (7 - x % 8)) & 1;
                r = g = b = black ? 0 : 255;
            } else if (p.depth == 16) {
                // Two bytes per sample, of which the odd one is kept: the high byte on a
                // little-endian machine. For x = 2 in colour, at is 12 and the bytes taken are 13,
                // 15 and 17.
                const size_t at = colour ? size_t(x) * 6 : size_t(x) * 2;
                r = line[at + 1];
                g = colour ? line[at + 3] : r;
                b = colour ? line[at + 5] : r;
            } else {
                const size_t at = colour ? size_t(x) * 3 : size_t(x);
                r = line[at];
                g = colour ? line[at + 1] : r;
                b = colour ? line[at + 2] : r;
            }
            // BMP stores blue first, SANE sends red first.
            out[3 * x] = char(b);
            out[3 * x + 1] = char(g);
            out[3 * x + 2] = char(r);
        }
    }
    auto* bytes = reinterpret_cast<uint8_t*>(bmp.data());
    // The DIB header starts after the 14-byte file header, so pointer and size both skip it. A
    // failure yields the empty string, which the caller reports as a page error.
    if (!DeriveDibHeight(bytes + 14, bmp.size() - 14) || !WriteBmpFileHeader(bytes))
        return std::string();
    return bmp;
}

CString StatusText(SANE_Status status)
{
    return CString(sane_strstatus(status));
}

}  // namespace

void KeepScanDriversLoaded() { g_keepDriversLoaded = true; }

std::vector<ScanDevice> ListScanDevicesHere()
{
    std::vector<ScanDevice> devices;
    // Has to outlive the loop below: the device list belongs to SANE and is valid only until
    // sane_exit.
    SaneSession sane;
    const SANE_Device** list = nullptr;
    if (!sane.m_ok || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        if (!d->name || !*d->name)
            continue;
        CString label;
        label.Format("%s %s", d->vendor ? d->vendor : "", d->model ? d->model : "");
        label.Trim();
        // With neither vendor nor model the trimmed label is empty, and the device name stands in
        // for it.
        devices.push_back(ScanDevice{CString(d->name), label.IsEmpty() ? CString(d->name) : label});
    }
    return devices;
}

// Once the device is open, every outcome passes through done, cancelled and failed ones included.
// The returns before that skip it, so a caller relying on done has to handle the returned result
// itself.
ScanResult AcquireScanPagesHere(const CString& device, const ScanProgress& progress, const std::atomic<bool>* stop,
                                const std::function<void(const ScanResult&)>& done)
{
    ScanResult result;
    SaneSession sane;
    if (!sane.m_ok) {
        result.status = ScanResult::kNoDevice;
        return result;
    }
    CString name = device;
    if (name.IsEmpty()) {
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list || !list[0]) {
            result.status = ScanResult::kNoDevice;
            return result;
        }
        name = list[0]->name;
    }
    if (const SANE_Status s = sane_open(name, &sane.m_handle); s != SANE_STATUS_GOOD) {
        // Keeps the session's destructor from closing a handle that was never opened.
        sane.m_handle = nullptr;
        result.status = s == SANE_STATUS_INVAL ? ScanResult::kNoDevice : ScanResult::kFailed;
        result.error = StatusText(s);
        return result;
    }
    SANE_Handle h = sane.m_handle;
    result.xres = result.yres = ReadResolution(h);
    const bool feeder = FeedsDocuments(h);
    auto goOn = [&progress](int status, int percent) { return !progress || progress(status, percent); };

    // The limit ends the loop even if a feeder never reports that it is empty.
    for (int page = 0; page < 500; ++page) {
        if (!goOn(1, 0)) {
            result.status = ScanResult::kCancelled;
            break;
        }
        const SANE_Status started = sane_start(h);
        // An empty feeder after at least one page is the normal end; on the first page it falls
        // through to the failure below.
        if (started == SANE_STATUS_NO_DOCS && page > 0)
            break;
        if (started != SANE_STATUS_GOOD) {
            result.status = ScanResult::kFailed;
            result.error = StatusText(started);
            break;
        }
        SANE_Parameters params;
        std::string data;
        // Asked after sane_start, when the values are exact for this frame and no longer an
        // estimate.
        SANE_Status status = sane_get_parameters(h, &params);
        // Three-pass scanners send red, green and blue one after the other:
        // only single-pass frames are taken.
        if (status == SANE_STATUS_GOOD && params.format != SANE_FRAME_GRAY && params.format != SANE_FRAME_RGB)
            status = SANE_STATUS_UNSUPPORTED;
        // Stays 0 when the height is unknown (lines is -1), and progress then reports 0 percent
        // throughout. The product is taken in 64 bits so that a large page cannot overflow it.
        const int64_t expected = status == SANE_STATUS_GOOD && params.lines > 0
                                     ? int64_t(params.lines) * int64_t(params.bytes_per_line)
                                     : 0;
        std::vector<SANE_Byte> buffer(65536);
        bool cancelled = false;
        // A scanner that stops sending leaves sane_read waiting. The stop
        // still ends the page: sane_cancel may be called from another thread
        // while a read waits, which then returns SANE_STATUS_CANCELLED.
        std::atomic<bool> reading{true};
        std::thread watch;
        if (stop && status == SANE_STATUS_GOOD)
            watch = std::thread([&reading, stop, h] {
                while (reading.load() && !stop->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // Checked again because the loop also ends when the reads are over, and then there
                // is nothing to cancel.
                if (reading.load())
                    sane_cancel(h);
            });
        while (status == SANE_STATUS_GOOD) {
            SANE_Int length = 0;
            status = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &length);
            if (status != SANE_STATUS_GOOD)
                break;
            data.append(reinterpret_cast<const char*>(buffer.data()), size_t(length));
            // 15000 of 30000 expected bytes give 50; the cap holds when more data arrives than
            // announced.
            const int percent = expected > 0 ? int(std::min<int64_t>(100, int64_t(data.size()) * 100 / expected)) : 0;
            if (!goOn(1, percent)) {
                cancelled = true;
                break;
            }
        }
        // Cleared before the join, or the watcher would run on until a stop came. The join waits
        // about one 20 ms sleep at most for it to notice, and keeps the thread from outliving the
        // locals it refers to.
        reading = false;
        if (watch.joinable())
            watch.join();
        // A stop raised just as the last data came in also drops the page, even though it was read
        // to its end.
        if (status == SANE_STATUS_CANCELLED || (stop && stop->load()))
            cancelled = true;
        if (cancelled) {
            // The page under way is dropped; the pages before it stay.
            result.status = ScanResult::kCancelled;
            break;
        }
        ScanPage scanned;
        // End of file is how SANE reports a complete frame; any other status here is an error, and
        // the data read so far is not used.
        if (status == SANE_STATUS_EOF) {
            goOn(2, 100);
            scanned.bmp = MakeBmp(params, data);
            if (scanned.bmp.empty())
                scanned.error = StatusText(SANE_STATUS_IO_ERROR);
        } else {
            scanned.error = StatusText(status);
        }
        const bool failed = scanned.bmp.empty();
        // A failed page is kept too, with its error text and no image, after the good pages before
        // it.
        result.pages.push_back(std::move(scanned));
        if (failed || !feeder)
            break;
    }
    if (done)
        done(result);
    // Ends the scan (also one under way) before the device is closed.
    sane_cancel(h);
    return result;
}
