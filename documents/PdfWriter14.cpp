// The own PDF 1.4 serialiser of CPdfWriter: a fixed, small object
// structure (catalog, empty outlines, page tree, a page and a content
// stream per page, one shared resource dictionary, two Type 1 fonts, the
// images, one indexed colour space per 8-bit image, then the further
// standard fonts and the embedded TrueType fonts texts used), offsets
// collected for the cross-reference table as the objects are written.
#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "platform/Cp1252.h"

namespace {

// Returns null when Qt cannot read or decode the file; each caller has to test for that. The name
// is converted from Windows-1252 to UTF-16 first, so umlauts in a path reach Qt correctly.
std::unique_ptr<QImage> LoadImageFile(const CString& file)
{
    const std::u16string name = Cp1252ToUtf16(file.GetString());
    auto image = std::make_unique<QImage>(QString::fromStdU16String(name));
    if (image->isNull())
        return nullptr;
    return image;
}

// Pixels with 8 bits: palette images and grey images (a grey ramp stands
// for the palette a grey picture has on Windows).
bool IsEightBit(const QImage& image)
{
    // Decides which way an image takes in WritePdf14, and also how many palette objects are
    // numbered, so the counting passes and the writing loop have to use this same test.
    return image.depth() == 8;
}

// One byte per pixel, the palette index; the colour space in \p space.
std::string ImageToIndexed(const QImage& image, std::string& space)
{
    // The table is always 256 entries long, matching the fixed 255 in the colour space below.
    // Entries beyond a shorter colour table stay 0 and come out as black.
    std::vector<QRgb> table(256, 0);
    const QList<QRgb> colors = image.colorTable();
    // Without a colour table the pixel value is the grey level itself, so entry i becomes (i, i,
    // i): index 128 is written as 808080.
    if (image.format() == QImage::Format_Grayscale8 || colors.isEmpty()) {
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
    } else {
        for (int i = 0; i < colors.size() && i < 256; ++i)
            table[i] = colors[i];
    }
    space = "[ /Indexed /DeviceRGB 255 <";
    char hex[8];
    for (int i = 0; i < 256; ++i) {
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", qRed(table[i]), qGreen(table[i]), qBlue(table[i]));
        if (i > 0)
            space += ' ';
        space += hex;
    }
    space += ">]";

    const int w = image.width(), h = image.height();
    std::string data(size_t(w) * size_t(h), '\0');
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        // Rows are copied one by one because QImage pads each scan line to a multiple of four
        // bytes. A row 5 pixels wide occupies 8 bytes, of which only the first 5 may go into the
        // PDF data.
        std::copy(line, line + w, data.begin() + ptrdiff_t(y) * w);
    }
    return data;
}

// Three bytes per pixel, red, green, blue, from the top row down.
std::string ImageToRgb(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    std::string data(size_t(w) * size_t(h) * 3, '\0');
    for (int y = 0; y < h; ++y) {
        const uchar* line = rgb.constScanLine(y);
        // The row padding is left out here too: 5 pixels are 15 bytes of data in a 16-byte scan
        // line.
        std::copy(line, line + size_t(w) * 3, data.begin() + ptrdiff_t(y) * w * 3);
    }
    return data;
}

bool IsJpegName(const CString& file)
{
    // Lower-casing a copy makes "SCAN.JPG" match as well and leaves the registered name untouched.
    CString lower(file);
    lower.MakeLower();
    return lower.Find(".jpg") >= 0 || lower.Find("jpeg") >= 0;
}

// WritePdf14 returns false right after each call of this, so one run reports at most one image to
// the user.
void ShowImageError(const CString& file)
{
    CString text;
    text.Format("Die Grafikdatei:<br>%s<br>konnte nicht geladen werden", file.GetString());
    ShowHtmlMessage(text, MB_OK);
}

// Output with the running offset and the cross-reference lines.
class PdfOut {
public:
    // Clearing the target makes offsets count from the start of the file. It also means the image
    // of an earlier WritePdf14 is gone as soon as a new one begins, even if the new one fails.
    explicit PdfOut(std::string& file) : m_file(file) { m_file.clear(); }

    void Write(const std::string& s) { m_file += s; }
    // Appends by stored length, so a zero byte inside a content stream does not cut it short.
    void Write(const CString& s) { m_file.append(s.GetString(), size_t(s.GetLength())); }
    /// Records the offset of the object that starts now.
    void BeginObject()
    {
        char line[24];
        // Each entry must be exactly 20 bytes, as readers find entry k by multiplication: 10
        // digits, a space, 5 digits, a space, the letter and CR LF. The entry carries no object
        // number; its position is the number. BeginObject must therefore be called once per
        // object, in ascending order without gaps, immediately before the object's "N 0 obj".
        std::snprintf(line, sizeof line, "%010lu 00000 n\r\n", static_cast<unsigned long>(m_file.size()));
        m_xref += line;
    }
    size_t Offset() const { return m_file.size(); }
    const std::string& Xref() const { return m_xref; }

private:
    std::string& m_file;
    // Entry 0 is the head of the free list that every cross-reference table starts with; object 1
    // is thus the second line.
    std::string m_xref = "0000000000 65535 f\r\n";
};

// The arguments go to a printf-style Format, so their types must match the format exactly; a
// std::string has to be passed as c_str().
CString Fmt(const char* format, auto... args)
{
    CString s;
    s.Format(format, args...);
    return s;
}

}  // namespace

std::string Ascii85Encode(const void* data, size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    // Five characters per full group, plus at most four for a partial group and two for the end
    // mark.
    out.reserve(count / 4 * 5 + 7);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t v = uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
                     uint32_t(bytes[i + 3]);
        // Four zero bytes are shortened to a single "z". This is allowed for full groups only,
        // which is why the remainder below has no such case.
        if (v == 0) {
            out += 'z';
            continue;
        }
        char group[5];
        for (int k = 4; k >= 0; --k) {
            // The digits come out lowest first, so the group is filled from the back. Each is 0 to
            // 84 and lands in '!' to 'u'; the bytes "Man " become "9jqo^".
            group[k] = char('!' + v % 85);
            v /= 85;
        }
        out.append(group, 5);
    }
    const size_t rest = count - i;
    if (rest > 0) {
        uint32_t v = 0;
        // One to three left-over bytes are padded with zeros on the right to a full group.
        for (size_t k = 0; k < 4; ++k)
            v = v << 8 | (k < rest ? bytes[i + k] : 0u);
        char group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = char('!' + v % 85);
            v /= 85;
        }
        // Only rest + 1 digits are kept, which tells the decoder how many bytes were real: a
        // single zero byte gives "!!", not "z" and not five characters.
        out.append(group, rest + 1);
    }
    out += "~>";
    return out;
}

// Many objects refer to later ones, so their numbers are computed before those are written;
// changing the order or number of objects means changing the formulas too. Every early return
// leaves a partial file in m_file.
bool CPdfWriter::WritePdf14()
{
    PdfOut out(m_file);
    // Only finished pages are counted and written here; content still in m_content is not, so
    // ClosePage has to come first.
    const int n = m_pages.GetSize();
    const int m = m_imageFiles.GetSize();
    // Number of the shared resource dictionary. Objects 1 to 3 are fixed and each page takes two,
    // the page at 4 + 2i and its content at 5 + 2i. With 2 pages these are 4 to 7, so r is 8, the
    // two Helvetica fonts are 9 and 10, and images start at 11.
    const int r = 2 * n + 4;

    out.Write(std::string("%PDF-1.4\r\n"));
    out.BeginObject();
    out.Write(std::string("1 0 obj\r\n<< /Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 3 0 R\r\n>>\r\nendobj\r\n"));
    out.BeginObject();
    out.Write(std::string("2 0 obj\r\n<< /Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n"));
    out.BeginObject();
    out.Write(std::string("3 0 obj\r\n<< /Type /Pages\r\n/Kids ["));
    for (int i = 0; i < n; ++i)
        out.Write(Fmt("%d 0 R\r\n", 4 + 2 * i));
    out.Write(Fmt("]\r\n/Count %d\r\n>>\r\nendobj\r\n", n));

    for (int i = 0; i < n; ++i) {
        out.BeginObject();
        out.Write(Fmt("%d 0 obj\r\n<< /Type /Page\r\n/Parent 3 0 R\r\n/MediaBox [0 0 %d %d]\r\n/Contents %d 0 R\r\n"
                      "/Resources %d 0 R\r\n>>\r\nendobj\r\n",
                      4 + 2 * i, m_pageWidth, m_pageHeight, 5 + 2 * i, r));
        const CString& content = m_pages[i];
        out.BeginObject();
        if (m_encodeStreams) {
            // /Length must count the bytes that really follow, so the stream is encoded before its
            // dictionary is written.
            const std::string encoded = Ascii85Encode(content.GetString(), size_t(content.GetLength()));
            out.Write(Fmt("%d 0 obj\r\n<< /Length %d\r\n/Filter /ASCII85Decode >>\r\nstream\r\n", 5 + 2 * i,
                          int(encoded.size())));
            out.Write(encoded);
        } else {
            out.Write(Fmt("%d 0 obj\r\n<< /Length %d >>\r\nstream\r\n", 5 + 2 * i, content.GetLength()));
            out.Write(content);
        }
        out.Write(std::string("endstream\r\nendobj\r\n"));
    }

    // Times and Courier, when a text uses them, come after everything else;
    // their numbers follow the palettes of the 8-bit images.
    std::vector<int> extraFonts;
    // Starts at 2 because fonts 0 and 1 have their fixed places at r + 1 and r + 2.
    for (int f = 2; f < kFontCount; ++f)
        if (m_usedFonts & (1u << f))
            extraFonts.push_back(f);
    // The TrueType fonts a text uses follow them, three objects each: the
    // font, its descriptor and the font file.
    std::vector<int> embedded;
    // fontFiles and fontNames run parallel to embedded, whose entries are indexes into m_trueType;
    // the three must grow together.
    std::vector<std::string> fontFiles;
    std::vector<std::string> fontNames;
    for (size_t k = 0; k < m_trueType.size(); ++k) {
        if (!m_trueType[k].used)
            continue;
        // Only the glyphs the font's code page can address, where the font
        // can be cut; else the whole file.
        std::string data = SubsetPdfTrueTypeFont(m_trueType[k], m_trueType[k].codePage);
        // The name has to be settled before the next line may fill data with the whole file, since
        // an empty data is the sign that no subset was made. Only a subset gets the tag in front
        // of its name.
        std::string name = data.empty() ? m_trueType[k].baseName : PdfSubsetTag(data) + m_trueType[k].baseName;
        if (data.empty() && (!ReadWholeFile(CString(m_trueType[k].file.c_str()), data) || data.empty()))
            return false;   // the font file went away since it was measured
        embedded.push_back(int(k));
        fontFiles.push_back(std::move(data));
        fontNames.push_back(std::move(name));
    }
    // The late fonts are numbered after the palettes, yet the resource dictionary names them
    // before any image is written. The 8-bit images are therefore counted in advance, but only
    // when such a font exists, as this decodes every image once more. An unreadable image is
    // passed over here and reported in the next loop.
    const bool lateFonts = !extraFonts.empty() || !embedded.empty();
    int palettes = 0;
    for (int k = 0; k < m && lateFonts; ++k)
        if (const auto image = LoadImageFile(m_imageFiles[k]); image && IsEightBit(*image))
            ++palettes;

    // Resources: every image is loaded once here to learn its depth.
    out.BeginObject();
    out.Write(Fmt("%d 0 obj\r\n<< /ProcSet [/PDF /Text /ImageB]\r\n/Font <<\r\n", r));
    // A PDF/A file embeds every font it names, so it names only those
    // that draw.
    const bool onlyUsed = !m_invoiceXml.empty();
    for (int f = 0; f < 2; ++f)
        if (!onlyUsed || (m_usedFonts & (1u << f)))
            out.Write(Fmt("/F%d %d 0 R\r\n", f, r + 1 + f));
    for (size_t j = 0; j < extraFonts.size(); ++j)
        out.Write(Fmt("/F%d %d 0 R\r\n", extraFonts[j], r + 3 + m + palettes + int(j)));
    // Object number of the first embedded font; each one takes three numbers in a row, hence the
    // step of 3.
    const int firstEmbedded = r + 3 + m + palettes + int(extraFonts.size());
    for (size_t j = 0; j < embedded.size(); ++j)
        out.Write(Fmt("/F%d %d 0 R\r\n", kFontCount + embedded[j], firstEmbedded + 3 * int(j)));
    out.Write(std::string(">>\r\n"));
    int p = 0;
    if (m > 0) {
        out.Write(std::string("/XObject <<\r\n"));
        for (int k = 0; k < m; ++k) {
            // Resource names count from 1, like the ids AddImage hands out.
            out.Write(Fmt("/Im%d %d 0 R\r\n", k + 1, r + 3 + k));
            const auto image = LoadImageFile(m_imageFiles[k]);
            if (!image) {
                ShowImageError(m_imageFiles[k]);
                return false;
            }
            if (IsEightBit(*image))
                ++p;
        }
        out.Write(std::string(">>\r\n"));
    }
    if (p > 0) {
        out.Write(std::string("/ColorSpace <<\r\n"));
        // The name repeats the object number: with 2 pages and one 8-bit image the palette is
        // object 12, named /Cs12.
        for (int obj = r + 3 + m; obj <= r + 2 + m + p; ++obj)
            out.Write(Fmt("/Cs%d %d 0 R\r\n", obj, obj));
        out.Write(std::string(">>\r\n"));
    }
    out.Write(std::string(">>\r\nendobj\r\n"));

    // Both Helvetica objects are written even if the dictionary left them out, because all later
    // numbers count on r + 1 and r + 2 being taken.
    for (int f = 0; f < 2; ++f) {
        out.BeginObject();
        out.Write(Fmt("%d 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F%d\r\n/BaseFont /%s\r\n"
                      "/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n",
                      r + 1 + f, f, kFontNames[f]));
    }

    // Palettes are gathered while the images are written and follow after the last image, which
    // keeps the object numbers ascending.
    std::vector<std::string> spaces;
    for (int k = 0; k < m; ++k) {
        const CString& file = m_imageFiles[k];
        const auto image = LoadImageFile(file);
        if (!image) {
            ShowImageError(file);
            return false;
        }
        std::string data, colorSpace, filter;
        // This test comes before the JPEG one on purpose of order: a grey JPEG decodes to 8 bits
        // and is written as indexes, since its single component would not fit the /DeviceRGB of
        // the branch below.
        if (IsEightBit(*image)) {
            std::string space;
            const std::string indexes = ImageToIndexed(*image, space);
            data = Ascii85Encode(indexes.data(), indexes.size());
            // The size before the push is this palette's position, so the number matches the one
            // it gets in the loop after the images.
            colorSpace = Fmt("%d 0 R", r + 3 + m + int(spaces.size())).GetString();
            spaces.push_back(std::move(space));
            filter = "/ASCII85Decode";
        } else if (IsJpegName(file)) {
            // A colour JPEG goes in byte for byte, since /DCTDecode reads the file format itself;
            // the decoded image only supplies width and height.
            if (!ReadWholeFile(file, data)) {
                ShowImageError(file);
                return false;
            }
            colorSpace = "/DeviceRGB";
            filter = "/DCTDecode";
        } else {
            const std::string rgb = ImageToRgb(*image);
            data = Ascii85Encode(rgb.data(), rgb.size());
            colorSpace = "/DeviceRGB";
            filter = "/ASCII85Decode";
        }
        out.BeginObject();
        out.Write(Fmt("%d 0 obj\r\n<< /Type /XObject\r\n/Subtype /Image\r\n/Name /Im%d\r\n/Width %d\r\n/Height %d\r\n"
                      "/ColorSpace %s\r\n/BitsPerComponent 8\r\n/Filter %s\r\n/Length %lu\r\n>>\r\nstream\r\n",
                      r + 3 + k, k + 1, image->width(), image->height(), colorSpace.c_str(), filter.c_str(),
                      static_cast<unsigned long>(data.size())));
        out.Write(data);
        out.Write(std::string("\r\nendstream\r\nendobj\r\n"));
    }
    for (size_t j = 0; j < spaces.size(); ++j) {
        out.BeginObject();
        out.Write(Fmt("%d 0 obj\r\n", r + 3 + m + int(j)));
        out.Write(spaces[j]);
        out.Write(std::string("\r\nendobj\r\n"));
    }

    // The late fonts' numbers already stand in the resource dictionary, computed with palettes;
    // another count would make them point at the wrong objects. Without late fonts palettes was
    // never counted, so there is nothing to compare.
    if (int(spaces.size()) != palettes && lateFonts)
        return false;   // an image changed between the two looks at it
    for (size_t j = 0; j < extraFonts.size(); ++j) {
        out.BeginObject();
        out.Write(Fmt("%d 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F%d\r\n/BaseFont /%s\r\n"
                      "/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n",
                      r + 3 + m + palettes + int(j), extraFonts[j], kFontNames[extraFonts[j]]));
    }

    for (size_t j = 0; j < embedded.size(); ++j) {
        const PdfTrueTypeFont& font = m_trueType[size_t(embedded[j])];
        const int obj = firstEmbedded + 3 * int(j);
        out.BeginObject();
        out.Write(Fmt("%d 0 obj\r\n<< /Type /Font\r\n/Subtype /TrueType\r\n/Name /F%d\r\n/BaseFont /%s\r\n"
                      "/FirstChar 32\r\n/LastChar 255\r\n/Widths [",
                      obj, kFontCount + embedded[j], fontNames[j].c_str()));
        // Writes 224 widths, one for each code from /FirstChar to /LastChar, with a line break
        // after every sixteenth.
        for (int c = 32; c < 256; ++c)
            out.Write(Fmt(c % 16 == 15 ? "%d\r\n" : "%d ", PdfTrueTypeWidth(font, static_cast<unsigned char>(c))));
        if (font.differences.empty()) {
            out.Write(std::string("]\r\n/Encoding /WinAnsiEncoding\r\n"));
        } else {
            out.Write(std::string("]\r\n/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences ["));
            // Each pair replaces the glyph of one code in the base encoding; code 193 with glyph
            // Alpha is written as "193 /Alpha ".
            for (const auto& [code, glyph] : font.differences)
                out.Write(Fmt("%d /%s ", code, glyph.c_str()));
            out.Write(std::string("] >>\r\n"));
        }
        out.Write(Fmt("/FontDescriptor %d 0 R\r\n>>\r\nendobj\r\n", obj + 1));
        out.BeginObject();
        // The italic angle goes through PdfNumber because a PDF number needs a decimal point
        // whatever the locale.
        out.Write(Fmt("%d 0 obj\r\n<< /Type /FontDescriptor\r\n/FontName /%s\r\n/Flags %d\r\n"
                      "/FontBBox [%d %d %d %d]\r\n/ItalicAngle %s\r\n/Ascent %d\r\n/Descent %d\r\n"
                      "/CapHeight %d\r\n/StemV %d\r\n/FontFile2 %d 0 R\r\n>>\r\nendobj\r\n",
                      obj + 1, fontNames[j].c_str(), font.flags, font.bbox[0], font.bbox[1], font.bbox[2],
                      font.bbox[3], PdfNumber(font.italicAngle).GetString(), font.ascent, font.descent,
                      font.capHeight, font.stemV, obj + 2));
        const std::string& data = fontFiles[j];
        out.BeginObject();
        // The font program is stored without a filter, so its stored length and its decoded
        // length, /Length1, are the same.
        out.Write(Fmt("%d 0 obj\r\n<< /Length %lu\r\n/Length1 %lu\r\n>>\r\nstream\r\n", obj + 2,
                      static_cast<unsigned long>(data.size()), static_cast<unsigned long>(data.size())));
        out.Write(data);
        out.Write(std::string("\r\nendstream\r\nendobj\r\n"));
    }

    // One more than the highest object number, since entry 0 counts too. Two pages, one 8-bit
    // image and Times give 8 + 3 + 1 + 1 + 1 = 14: objects 1 to 13 and the free entry.
    const int size = r + 3 + m + int(spaces.size()) + int(extraFonts.size()) + 3 * int(embedded.size());
    // Taken before the table is written, because startxref must give the offset of the word "xref"
    // itself.
    const size_t xref = out.Offset();
    const std::string table = out.Xref();
    out.Write(Fmt("xref\r\n0 %d\r\n", size));
    out.Write(table);
    out.Write(Fmt("trailer\r\n<< /Size %d\r\n/Root 1 0 R\r\n>>\r\nstartxref\r\n%d\r\n%%%%EOF\r\n", size, int(xref)));
    // The second pass works on the finished file image, so it comes last. A refused append fails
    // the call although the own pages are completely written by then.
    return !m_appendRefused && (!NeedsSecondPass() || FinishFile());
}
