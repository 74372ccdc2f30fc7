// The second pass of CPdfWriter, the program's side: what the writer
// collected while drawing is handed to the engine of the module
// "tarvelio-pdfedit.so" (documents/PdfEditEngine.h) as plain values, and
// the engine asks back for what only the program knows: the caption boxes'
// drawing in the writer's measures and the Liberation fonts that stand in
// for the standard fonts of a PDF/A file.
#include <QDateTime>

#include <algorithm>
#include <map>
#include <utility>

#include "documents/PdfEditEngine.h"
#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"

namespace {

// The sRGB profile shipped with the program (a user's copy beside the
// program overrides it). "" when there is none.
std::string ReadSrgbProfile()
{
    std::string icc;
    const CString path = GetSettingsFile("sRGB.icc");
    if (FileExists(path) && ReadWholeFile(path, icc) && icc.size() > 128)
        return icc;
    return std::string();
}

}  // namespace

// What the engine asks the program for while it finishes the writer's file.
class CPdfWriter::EditProgram final : public IPdfEditProgram {
public:
    explicit EditProgram(const CPdfWriter& writer) : m_writer(writer) {}

    // Caption box in the top right corner of an appended page: white fill,
    // a frame in the caption's colour and the text in dark grey, Helvetica.
    std::string CaptionContent(size_t index, double pageRight, double pageTop) override
    {
        const Append& append = m_writer.m_appends.at(index);
        const int size = append.size;
        const int textWidth = PdfTextWidthUnits(append.caption) * size / 1000;
        const double right = pageRight - 10, top = pageTop - 10;
        const double left = right - textWidth - 10, bottom = top - (size + size * 200 / 1000) - 4;
        auto color = [](COLORREF c) {
            return PdfNumber(GetRValue(c) / 255.0) + " " + PdfNumber(GetGValue(c) / 255.0) + " " +
                   PdfNumber(GetBValue(c) / 255.0);
        };
        CString ops;
        ops.Format("Q\nq\n1 1 1 rg\n%s %s %s %s re\nf\n%s RG\n%d w\n%s %s %s %s re\nS\n"
                   "0.08 0.08 0.08 rg\nBT\n/TvCaption %d Tf\n%s %s Td\n(",
                   PdfNumber(left).GetString(), PdfNumber(bottom).GetString(), PdfNumber(right - left).GetString(),
                   PdfNumber(top - bottom).GetString(), color(append.frame).GetString(),
                   std::max(append.penWidth, 0), PdfNumber(left).GetString(), PdfNumber(bottom).GetString(),
                   PdfNumber(right - left).GetString(), PdfNumber(top - bottom).GetString(), size,
                   PdfNumber(left + 5).GetString(), PdfNumber(bottom + 2 + size * 200 / 1000).GetString());
        CString text(append.caption);
        text.Replace("\\", "\\\\");
        text.Replace("(", "\\(");
        text.Replace(")", "\\)");
        ops += text + ") Tj\nET\nQ\n";
        return std::string(ops.GetString(), size_t(ops.GetLength()));
    }

    int StandardFontSubstitute(const std::string& baseName, int codePage, bool whole,
                               const std::vector<std::string>& names, PdfEditFont& font) override
    {
        PdfTrueTypeFont substitute;
        if (!LoadPdfStandardSubstitute(baseName.c_str(), substitute))
            return 0;
        std::vector<char32_t> unicodes(256);
        for (int c = 0; c < 256; ++c)
            unicodes[size_t(c)] = c < 32 ? 0 : CodePageToUnicode(codePage, static_cast<unsigned char>(c));
        font.widths = PdfTrueTypeGlyphWidths(substitute, names, unicodes);
        // A font of a standard encoding is cut down to what it can address;
        // each file is read and cut once.
        const int cut = whole ? 0 : codePage;
        font.key = substitute.file + "|" + std::to_string(cut);
        auto found = m_files.find(font.key);
        if (found == m_files.end()) {
            std::string data = cut != 0 ? SubsetPdfTrueTypeFont(substitute, cut) : std::string();
            std::string name = data.empty() ? substitute.baseName : PdfSubsetTag(data) + substitute.baseName;
            if (data.empty() && (!ReadWholeFile(CString(substitute.file.c_str()), data) || data.empty()))
                return -1;
            found = m_files.emplace(font.key, std::make_pair(std::move(data), std::move(name))).first;
        }
        font.data = found->second.first;
        font.name = found->second.second;
        font.flags = substitute.flags;
        std::copy(std::begin(substitute.bbox), std::end(substitute.bbox), std::begin(font.bbox));
        font.italicAngle = substitute.italicAngle;
        font.ascent = substitute.ascent;
        font.descent = substitute.descent;
        font.capHeight = substitute.capHeight;
        font.stemV = substitute.stemV;
        return 1;
    }

private:
    const CPdfWriter& m_writer;
    std::map<std::string, std::pair<std::string, std::string>> m_files;   ///< key: data, font name
};

int CountPdfFilePages(const char* file)
{
    std::string bytes;
    if (!ReadWholeFile(CString(file), bytes))
        return 0;
    const IPdfEditEngine* engine = GetPdfEditEngine();
    return engine ? engine->CountPages(bytes, file) : -1;
}

bool CPdfWriter::FinishFile()
{
    const IPdfEditEngine* engine = GetPdfEditEngine();
    if (!engine)
        return false;
    PdfEditJob job;
    job.file = m_file;
    for (const Append& append : m_appends) {
        PdfEditAppend& a = job.appends.emplace_back();
        a.name = append.file.GetString();
        if (!ReadWholeFile(append.file, a.bytes))
            return false;
        a.before = append.before;
        a.pages = append.pages;
        a.caption = !append.caption.IsEmpty();
    }
    for (const Link& link : m_links)
        job.links.push_back({link.page, std::string(link.address.GetString()), link.left,
                             m_pageHeight - link.top - link.height, link.left + link.width, m_pageHeight - link.top});
    for (const Outline& outline : m_outlines)
        job.outlines.push_back({Cp1252ToUtf8(outline.title.GetString()), outline.page});
    if (!m_invoiceXml.empty()) {
        job.invoiceXml = m_invoiceXml;
        job.invoiceName = m_invoiceName.GetString();
        job.invoiceKind = m_invoiceKind;
        job.srgbProfile = ReadSrgbProfile();
        job.createDate = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    }
    EditProgram program(*this);
    PdfEditResult result;
    m_pdfAProblems.RemoveAll();
    if (!engine->Finish(job, program, result))
        return false;
    m_file = std::move(result.file);
    for (const std::string& problem : result.pdfAProblems)
        m_pdfAProblems.Add(CString(problem.c_str()));
    return true;
}
