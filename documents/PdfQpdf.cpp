// The second pass of CPdfWriter through libqpdf: the plain PDF 1.4 file of
// the serialiser is read back and gets what the serialiser does not write:
// the pages of appended PDF files (with their caption boxes), link
// annotations, the outline, and an e-invoice as associated file with the
// XMP metadata and the sRGB output intent of a PDF/A-3 file.
#include "documents/QpdfJson.h"  // first of the qpdf headers
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"

namespace {

using QH = QPDFObjectHandle;

CString Num(double v)
{
    return PdfNumber(v);
}

QH Unicode(const CString& text)
{
    return QH::newUnicodeString(Cp1252ToUtf8(text.GetString()));
}

// Caption box in the top right corner of an appended page: white fill, a
// frame in the caption's colour and the text in dark grey, Helvetica.
void WriteCaption(QPDF& pdf, QPDFPageObjectHelper page, const CString& caption, int size, COLORREF frame,
                  int penWidth)
{
    const QH::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    const int textWidth = PdfTextWidthUnits(caption) * size / 1000;
    const double right = box.urx - 10, top = box.ury - 10;
    const double left = right - textWidth - 10, bottom = top - (size + size * 200 / 1000) - 4;
    auto color = [](COLORREF c) {
        return Num(GetRValue(c) / 255.0) + " " + Num(GetGValue(c) / 255.0) + " " + Num(GetBValue(c) / 255.0);
    };
    CString ops;
    ops.Format("Q\nq\n1 1 1 rg\n%s %s %s %s re\nf\n%s RG\n%d w\n%s %s %s %s re\nS\n"
               "0.08 0.08 0.08 rg\nBT\n/TvCaption %d Tf\n%s %s Td\n(",
               Num(left).GetString(), Num(bottom).GetString(), Num(right - left).GetString(),
               Num(top - bottom).GetString(), color(frame).GetString(), std::max(penWidth, 0), Num(left).GetString(),
               Num(bottom).GetString(), Num(right - left).GetString(), Num(top - bottom).GetString(), size,
               Num(left + 5).GetString(), Num(bottom + 2 + size * 200 / 1000).GetString());
    CString text(caption);
    text.Replace("\\", "\\\\");
    text.Replace("(", "\\(");
    text.Replace(")", "\\)");
    ops += text + ") Tj\nET\nQ\n";

    QH pageObj = page.getObjectHandle();
    QH resources = pageObj.getKey("/Resources");
    resources = resources.isDictionary() ? resources.shallowCopy() : QH::newDictionary();
    QH fonts = resources.getKey("/Font");
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QH::newDictionary();
    fonts.replaceKey("/TvCaption", QH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                             "/Encoding /WinAnsiEncoding >>"));
    resources.replaceKey("/Font", fonts);
    pageObj.replaceKey("/Resources", resources);
    // The page's own drawing is enclosed in q ... Q so its state cannot
    // move the caption.
    page.addPageContents(QH::newStream(&pdf, "q\n"), true);
    page.addPageContents(QH::newStream(&pdf, std::string(ops.GetString())), false);
}

std::string XmpPacket(const CString& name, int kind)
{
    const char* version = kind == 2 ? "3.0" : kind == 0 ? "2p1" : "1.0";
    const char* level = kind == 2 ? "XRECHNUNG" : "EN 16931";
    const std::string now = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    std::string x;
    x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
         "<pdfaid:part>3</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n<xmp:CreateDate>" + now +
         "</xmp:CreateDate>\n<xmp:CreatorTool>Tarvelio</xmp:CreatorTool>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
         "<pdf:Producer>Tarvelio</pdf:Producer>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">\n"
         "<fx:DocumentType>INVOICE</fx:DocumentType>\n<fx:DocumentFileName>" +
         std::string(name.GetString()) + "</fx:DocumentFileName>\n<fx:Version>" + version +
         "</fx:Version>\n<fx:ConformanceLevel>" + level + "</fx:ConformanceLevel>\n</rdf:Description>\n";
    // The extension schema that PDF/A asks for the fx properties.
    x += "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
         "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
         "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
         "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
         "<pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>\n"
         "<pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>\n"
         "<pdfaSchema:prefix>fx</pdfaSchema:prefix>\n<pdfaSchema:property><rdf:Seq>\n";
    for (const char* prop : {"DocumentFileName", "DocumentType", "Version", "ConformanceLevel"})
        x += std::string("<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>") + prop +
             "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
             "<pdfaProperty:category>external</pdfaProperty:category>"
             "<pdfaProperty:description>Factur-X</pdfaProperty:description></rdf:li>\n";
    x += "</rdf:Seq></pdfaSchema:property>\n</rdf:li></rdf:Bag></pdfaExtension:schemas>\n</rdf:Description>\n";
    x += "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

// The sRGB profile: a copy beside the program first, else the one the
// system's colour profiles carry. "" when there is none.
std::string ReadSrgbProfile()
{
    std::string icc;
    for (const CString& path : {GetSettingsFile("sRGB.icc"), CString("/usr/share/color/icc/sRGB.icc"),
                                CString("/usr/share/color/icc/colord/sRGB.icc")})
        if (FileExists(path) && ReadWholeFile(path, icc) && icc.size() > 128)
            return icc;
    return std::string();
}

void AttachInvoice(QPDF& pdf, const std::string& xml, const CString& name, int kind)
{
    const std::string fileName(name.GetString());
    auto ef = QPDFEFStreamObjectHelper::createEFStream(pdf, xml);
    ef.setSubtype("text/xml");
    const std::string date = QUtil::qpdf_time_to_pdf_time(QUtil::get_current_qpdf_time());
    ef.setModDate(date);
    auto spec = QPDFFileSpecObjectHelper::createFileSpec(pdf, fileName, ef);
    spec.setDescription("Rechnungsdaten");
    QH specObj = spec.getObjectHandle();
    if (!specObj.isIndirect())
        specObj = pdf.makeIndirectObject(specObj);
    specObj.replaceKey("/AFRelationship", QH::newName(kind == 2 ? "/Source" : "/Alternative"));
    QPDFEmbeddedFileDocumentHelper(pdf).replaceEmbeddedFile(fileName, QPDFFileSpecObjectHelper(specObj));

    QH root = pdf.getRoot();
    QH af = QH::newArray();
    af.appendItem(specObj);
    root.replaceKey("/AF", af);

    QH meta = QH::newStream(&pdf, XmpPacket(name, kind));
    meta.getDict().replaceKey("/Type", QH::newName("/Metadata"));
    meta.getDict().replaceKey("/Subtype", QH::newName("/XML"));
    root.replaceKey("/Metadata", pdf.makeIndirectObject(meta));

    const std::string icc = ReadSrgbProfile();
    if (!icc.empty()) {
        QH profile = QH::newStream(&pdf, icc);
        profile.getDict().replaceKey("/N", QH::newInteger(3));
        QH intent = QH::parse("<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) "
                              "/Info (sRGB IEC61966-2.1) >>");
        intent.replaceKey("/DestOutputProfile", pdf.makeIndirectObject(profile));
        QH intents = QH::newArray();
        intents.appendItem(pdf.makeIndirectObject(intent));
        root.replaceKey("/OutputIntents", intents);
    }
}

}  // namespace

int CountPdfFilePages(const char* file)
{
    std::string bytes;
    if (!ReadWholeFile(CString(file), bytes))
        return 0;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(file, bytes.data(), bytes.size());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return 0;
    }
}

bool FinishPdfWithQpdf(CPdfWriter& writer)
{
    try {
        // Every source is read whole and stays alive until the file is
        // written: its pages are copied lazily.
        std::vector<std::string> buffers;
        buffers.reserve(writer.m_appends.size() + 1);
        buffers.push_back(writer.m_file);
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("tarvelio", buffers[0].data(), buffers[0].size());
        QPDFPageDocumentHelper pages(pdf);
        std::vector<QPDFPageObjectHelper> own = pages.getAllPages();

        std::vector<std::unique_ptr<QPDF>> sources;
        std::vector<QH> order;                 // the finished file's pages
        std::vector<int> ownIndex(own.size() + 1, 0);
        std::vector<std::pair<size_t, size_t>> captioned;   // first page, count of an append
        size_t a = 0;
        for (size_t i = 0; i <= own.size(); ++i) {
            for (; a < writer.m_appends.size() && size_t(writer.m_appends[a].before) <= i; ++a) {
                const auto& append = writer.m_appends[a];
                buffers.emplace_back();
                if (!ReadWholeFile(append.file, buffers.back()))
                    return false;
                auto source = std::make_unique<QPDF>();
                source->setSuppressWarnings(true);
                source->processMemoryFile(append.file.GetString(), buffers.back().data(), buffers.back().size());
                source->pushInheritedAttributesToPage();
                const size_t first = order.size();
                for (auto& page : QPDFPageDocumentHelper(*source).getAllPages())
                    order.push_back(page.getObjectHandle());
                if (!append.caption.IsEmpty())
                    captioned.emplace_back(first, a);
                sources.push_back(std::move(source));
            }
            if (i < own.size()) {
                ownIndex[i] = int(order.size());
                order.push_back(own[i].getObjectHandle());
            }
        }
        for (auto& page : own)
            pages.removePage(page);
        for (QH& page : order) {
            pages.addPage(QPDFPageObjectHelper(page), false);
        }
        std::vector<QPDFPageObjectHelper> finished = pages.getAllPages();
        for (const auto& [first, index] : captioned) {
            const auto& append = writer.m_appends[index];
            for (int p = 0; p < append.pages && first + size_t(p) < finished.size(); ++p)
                WriteCaption(pdf, finished[first + size_t(p)], append.caption, append.size, append.frame,
                             append.penWidth);
        }

        for (const auto& link : writer.m_links) {
            if (link.page >= int(own.size()))
                continue;
            QH page = finished[size_t(ownIndex[size_t(link.page)])].getObjectHandle();
            const int h = writer.m_pageHeight;
            QH annot = QH::parse("<< /Type /Annot /Subtype /Link /Border [0 0 0] >>");
            annot.replaceKey("/Rect", QH::newArray(QH::Rectangle(link.left, h - link.top - link.height,
                                                                 link.left + link.width, h - link.top)));
            QH action = QH::parse("<< /S /URI >>");
            action.replaceKey("/URI", QH::newString(link.address.GetString()));
            annot.replaceKey("/A", action);
            QH annots = page.getKey("/Annots");
            if (!annots.isArray()) {
                annots = QH::newArray();
                page.replaceKey("/Annots", annots);
            }
            annots.appendItem(pdf.makeIndirectObject(annot));
        }

        QH root = pdf.getRoot();
        std::vector<QH> entries;
        QH outlines = pdf.makeIndirectObject(QH::parse("<< /Type /Outlines >>"));
        for (const auto& outline : writer.m_outlines) {
            if (outline.page < 1 || outline.page > int(finished.size()))
                continue;
            QH entry = pdf.makeIndirectObject(QH::newDictionary());
            entry.replaceKey("/Title", Unicode(outline.title));
            entry.replaceKey("/Parent", outlines);
            QH dest = QH::newArray();
            dest.appendItem(finished[size_t(outline.page - 1)].getObjectHandle());
            dest.appendItem(QH::newName("/Fit"));
            entry.replaceKey("/Dest", dest);
            if (!entries.empty()) {
                entry.replaceKey("/Prev", entries.back());
                entries.back().replaceKey("/Next", entry);
            }
            entries.push_back(entry);
        }
        if (!entries.empty()) {
            outlines.replaceKey("/First", entries.front());
            outlines.replaceKey("/Last", entries.back());
            outlines.replaceKey("/Count", QH::newInteger(int(entries.size())));
            root.replaceKey("/Outlines", outlines);
            root.replaceKey("/PageMode", QH::newName("/UseOutlines"));
        }

        if (!writer.m_invoiceXml.empty())
            AttachInvoice(pdf, writer.m_invoiceXml, writer.m_invoiceName, writer.m_invoiceKind);

        QPDFWriter out(pdf);
        out.setOutputMemory();
        out.setMinimumPDFVersion(writer.m_invoiceXml.empty() ? "1.4" : "1.7");
        out.write();
        auto buffer = out.getBufferSharedPointer();
        writer.m_file.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
