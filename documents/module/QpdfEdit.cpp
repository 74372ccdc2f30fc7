// The module "tarvelio-pdfedit.so": the engine that puts PDF files together
// (documents/PdfEditEngine.h) on libqpdf, and cuts fonts down with
// HarfBuzz's subsetter. It is loaded by the program when it writes the
// first such file and shares nothing with it but that interface.
//
// The second pass of CPdfWriter: the plain PDF 1.4 file of the serialiser
// gets what the serialiser does not write: the pages of appended PDF files
// (with their caption boxes), link annotations, the outline, and an
// e-invoice as associated file with the XMP metadata and the sRGB output
// intent of a PDF/A-3 file. A PDF/A file embeds every font: the standard
// fonts of the own and the appended pages are drawn with the
// metric-compatible Liberation fonts the program finds. Before the file is
// called PDF/A it is checked; one that fails keeps the invoice but not the
// PDF/A identification, and the result names what failed.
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

#include <harfbuzz/hb-subset.h>
#include <harfbuzz/hb.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents/PdfEditEngine.h"

namespace {

using QH = QPDFObjectHandle;

// The caption box the program draws into the top right corner of an
// appended page, with Helvetica as /TvCaption.
void WriteCaption(QPDF& pdf, QPDFPageObjectHelper page, const std::string& ops)
{
    QH pageObj = page.getObjectHandle();
    QH resources = pageObj.getKey("/Resources");
    // Several pages may share one resource dictionary, or one /Font dictionary inside it. Both are
    // copied before the caption font goes in, so that other pages stay as they were; the entries
    // in the copies still refer to the same objects.
    resources = resources.isDictionary() ? resources.shallowCopy() : QH::newDictionary();
    QH fonts = resources.getKey("/Font");
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QH::newDictionary();
    fonts.replaceKey("/TvCaption", pdf.makeIndirectObject(QH::parse("<< /Type /Font /Subtype /Type1 "
                                                                  "/BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")));
    resources.replaceKey("/Font", fonts);
    pageObj.replaceKey("/Resources", resources);
    // The page's own drawing is enclosed in q ... Q so its state cannot
    // move the caption.
    page.addPageContents(QH::newStream(&pdf, "q\n"), true);
    // The closing Q is not written here: ops has to begin with it, before the caption's own
    // operators, or the page's drawing state would still be in force.
    page.addPageContents(QH::newStream(&pdf, ops), false);
}

// Builds the whole XMP packet as text. The pdfA argument decides whether the file claims to be
// PDF/A-3B, so the caller has to know the outcome of CheckPdfA() first; the invoice properties are
// written either way.
std::string XmpPacket(const std::string& now, const std::string& name, int kind, bool pdfA)
{
    // Kind 2 gives version 3.0 with level XRECHNUNG, kind 0 gives 2p1 with EN 16931, and other
    // values give 1.0 with EN 16931.
    const char* version = kind == 2 ? "3.0" : kind == 0 ? "2p1" : "1.0";
    const char* level = kind == 2 ? "XRECHNUNG" : "EN 16931";
    std::string x;
    x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    if (pdfA)
        x += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
             "<pdfaid:part>3</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n<xmp:CreateDate>" + now +
         "</xmp:CreateDate>\n<xmp:CreatorTool>Tarvelio</xmp:CreatorTool>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
         "<pdf:Producer>Tarvelio</pdf:Producer>\n</rdf:Description>\n";
    x += "<rdf:Description rdf:about=\"\" xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">\n"
         "<fx:DocumentType>INVOICE</fx:DocumentType>\n<fx:DocumentFileName>" +
         name + "</fx:DocumentFileName>\n<fx:Version>" + version +
         "</fx:Version>\n<fx:ConformanceLevel>" + level + "</fx:ConformanceLevel>\n</rdf:Description>\n";
    // The extension schema that PDF/A asks for the fx properties.
    x += "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
         "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
         "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
         "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
         "<pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>\n"
         "<pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>\n"
         "<pdfaSchema:prefix>fx</pdfaSchema:prefix>\n<pdfaSchema:property><rdf:Seq>\n";
    // These four names have to match the fx elements written above: a property added there needs
    // its entry in this list too, because PDF/A wants custom properties described in the packet.
    for (const char* prop : {"DocumentFileName", "DocumentType", "Version", "ConformanceLevel"})
        x += std::string("<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>") + prop +
             "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
             "<pdfaProperty:category>external</pdfaProperty:category>"
             "<pdfaProperty:description>Factur-X</pdfaProperty:description></rdf:li>\n";
    x += "</rdf:Seq></pdfaSchema:property>\n</rdf:li></rdf:Bag></pdfaExtension:schemas>\n</rdf:Description>\n";
    x += "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

// Makes the invoice reachable in two ways: by its name among the embedded files, and through /AF
// of the catalog, where PDF/A-3 readers look for associated files. Both lead to the same file
// specification object.
void AttachInvoice(QPDF& pdf, const std::string& xml, const std::string& fileName, int kind)
{
    auto ef = QPDFEFStreamObjectHelper::createEFStream(pdf, xml);
    ef.setSubtype("text/xml");
    const std::string date = QUtil::qpdf_time_to_pdf_time(QUtil::get_current_qpdf_time());
    ef.setModDate(date);
    auto spec = QPDFFileSpecObjectHelper::createFileSpec(pdf, fileName, ef);
    spec.setDescription("Rechnungsdaten");
    QH specObj = spec.getObjectHandle();
    // Two places refer to the specification, so it needs an object number; as a direct object it
    // would be written out twice.
    if (!specObj.isIndirect())
        specObj = pdf.makeIndirectObject(specObj);
    specObj.replaceKey("/AFRelationship", QH::newName(kind == 2 ? "/Source" : "/Alternative"));
    QPDFEmbeddedFileDocumentHelper(pdf).replaceEmbeddedFile(fileName, QPDFFileSpecObjectHelper(specObj));

    QH root = pdf.getRoot();
    QH af = QH::newArray();
    af.appendItem(specObj);
    root.replaceKey("/AF", af);
}

// Comes last among the invoice steps, because the identification in the packet rests on the check
// of the otherwise finished document.
void SetMetadata(QPDF& pdf, const PdfEditJob& job, bool pdfA)
{
    QH meta = QH::newStream(&pdf, XmpPacket(job.createDate, job.invoiceName, job.invoiceKind, pdfA));
    meta.getDict().replaceKey("/Type", QH::newName("/Metadata"));
    meta.getDict().replaceKey("/Subtype", QH::newName("/XML"));
    pdf.getRoot().replaceKey("/Metadata", pdf.makeIndirectObject(meta));
}

// Returns false and adds nothing when no profile is given. FinishFile() does not look at the
// result: the absent intent turns up in CheckPdfA() as a problem, and the file then goes out
// without the PDF/A identification.
bool AddOutputIntent(QPDF& pdf, const std::string& icc)
{
    if (icc.empty())
        return false;
    QH profile = QH::newStream(&pdf, icc);
    profile.getDict().replaceKey("/N", QH::newInteger(3));
    QH intent = QH::parse("<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) "
                          "/Info (sRGB IEC61966-2.1) >>");
    intent.replaceKey("/DestOutputProfile", pdf.makeIndirectObject(profile));
    QH intents = QH::newArray();
    intents.appendItem(pdf.makeIndirectObject(intent));
    pdf.getRoot().replaceKey("/OutputIntents", intents);
    return true;
}

// Calls \p visit for every resource dictionary the pages draw with: the
// pages', their form XObjects', Type 3 fonts', patterns' and annotation
// appearances', each once.
template <typename Visit>
void ForEachResources(QPDF& pdf, Visit visit)
{
    // Holds the object numbers of pages, streams and resource dictionaries alike. It keeps shared
    // ones from being visited twice and ends the walk when a form leads back to itself.
    std::set<QPDFObjGen> seen;
    std::vector<QH> todo;
    auto addStream = [&](QH obj) {
        if (obj.isStream() || obj.isDictionary())
            todo.push_back(obj);
    };
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QH pageObj = page.getObjectHandle();
        todo.push_back(pageObj);
        QH annots = pageObj.getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            QH ap = annots.getArrayItem(i).getKey("/AP");
            // An appearance is either one stream or a dictionary of states, as with a check box
            // that has /Off and a second state; in the latter case the stream of each state is
            // queued.
            for (const char* key : {"/N", "/R", "/D"}) {
                QH a = ap.isDictionary() ? ap.getKey(key) : QH::newNull();
                if (a.isStream())
                    addStream(a);
                else if (a.isDictionary())
                    for (auto [k, v] : a.getDictAsMap())
                        addStream(v);
            }
        }
    }
    while (!todo.empty()) {
        QH obj = todo.back();
        todo.pop_back();
        // Direct objects have no number of their own, so they are not recorded; entering them
        // would make the second one look like a repeat of the first.
        if (obj.isIndirect() && !seen.insert(obj.getObjGen()).second)
            continue;
        QH holder = obj.isStream() ? obj.getDict() : obj;
        // Reads the key of the object itself. A page that inherits its resources from the page
        // tree is passed over, so inherited attributes have to be pushed down to the pages before
        // this walk.
        QH resources = holder.getKey("/Resources");
        if (!resources.isDictionary())
            continue;
        if (resources.isIndirect() && !seen.insert(resources.getObjGen()).second)
            continue;
        visit(resources);
        for (const char* kind : {"/XObject", "/Pattern", "/Font"}) {
            QH group = resources.getKey(kind);
            if (!group.isDictionary())
                continue;
            for (auto [key, value] : group.getDictAsMap()) {
                if (std::string(kind) == "/Font" && !(value.isDictionary() && value.getKey("/Subtype").isNameAndEquals("/Type3")))
                    continue;
                addStream(value);
            }
        }
    }
}

// The three keys stand for Type 1, TrueType and the compact formats. A composite font has its
// descriptor in the descendant, so it must go through FontToCheck() first or it looks unembedded.
bool HasFontFile(QH font)
{
    QH descriptor = font.getKey("/FontDescriptor");
    if (!descriptor.isDictionary())
        return false;
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"})
        if (descriptor.getKey(key).isStream())
            return true;
    return false;
}

// Gives the dictionary that carries the font descriptor: the first descendant of a composite font,
// or else the font itself. Null comes back when there is no descendant, and CheckPdfA() counts
// that as not embedded.
QH FontToCheck(QH font)
{
    if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
        QH descendants = font.getKey("/DescendantFonts");
        return descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0)
                                                                         : QH::newNull();
    }
    return font;
}

// Draws the standard fonts of the file with embedded Liberation fonts:
// a font without a font file whose name is one of the standard faces
// becomes a TrueType font of the Liberation file the program finds, with
// its encoding kept (a missing or standard one becomes Windows-1252) and
// the widths of the embedded glyphs.
class StandardFontEmbedder {
public:
    // Both references are kept, so document and program have to outlive the embedder. Use one
    // embedder per document, since the cached descriptors are objects of that document.
    StandardFontEmbedder(QPDF& pdf, IPdfEditProgram& program) : m_pdf(pdf), m_program(program) {}

    // Rewrites the font dictionary in place, so the resource dictionaries that refer to it need no
    // change. The early returns come before the first change to the font, which leaves an
    // unsuitable one wholly as it was.
    void Embed(QH font)
    {
        if (!font.isDictionary() || HasFontFile(font))
            return;
        QH subtype = font.getKey("/Subtype");
        if (!subtype.isNameAndEquals("/Type1") && !subtype.isNameAndEquals("/TrueType") &&
            !subtype.isNameAndEquals("/MMType1"))
            return;
        QH descriptor = font.getKey("/FontDescriptor");
        // Value 4 in /Flags marks a symbolic font: flags of 34 (32 + 2) go on, flags of 4 stop
        // here.
        if (descriptor.isDictionary() && descriptor.getKey("/Flags").isInteger() &&
            (descriptor.getKey("/Flags").getIntValue() & 4) != 0)
            return;   // a symbol font: its codes name no letters
        QH base = font.getKey("/BaseFont");
        if (!base.isName())
            return;

        // The encoding: its base and the glyph names of its differences.
        std::vector<std::string> names(256);
        QH encoding = font.getKey("/Encoding");
        std::string baseEncoding = "/WinAnsiEncoding";
        QH newEncoding;
        if (encoding.isName()) {
            if (encoding.getName() == "/MacRomanEncoding")
                baseEncoding = "/MacRomanEncoding";
            newEncoding = QH::newName(baseEncoding);
        } else if (encoding.isDictionary()) {
            QH b = encoding.getKey("/BaseEncoding");
            if (b.isName() && b.getName() == "/MacRomanEncoding")
                baseEncoding = "/MacRomanEncoding";
            newEncoding = QH::newDictionary();
            newEncoding.replaceKey("/Type", QH::newName("/Encoding"));
            newEncoding.replaceKey("/BaseEncoding", QH::newName(baseEncoding));
            QH differences = encoding.getKey("/Differences");
            if (differences.isArray()) {
                newEncoding.replaceKey("/Differences", differences);
                // A number sets the code, and the names after it take consecutive codes: [65 /A /B
                // 97 /a] fills names[65], names[66] and names[97]. The slash is cut off, and names
                // for codes outside 0 to 255 are passed over.
                int code = 0;
                for (int i = 0; i < differences.getArrayNItems(); ++i) {
                    QH item = differences.getArrayItem(i);
                    if (item.isInteger())
                        code = item.getIntValueAsInt();
                    else if (item.isName() && code >= 0 && code < 256)
                        names[size_t(code++)] = item.getName().substr(1);
                }
            }
        } else {
            newEncoding = QH::newName(baseEncoding);
        }
        const int codePage = baseEncoding == "/MacRomanEncoding" ? 10000 : 1252;
        // A font of a standard encoding is cut down to what it can address.
        const bool differences = encoding.isDictionary() && encoding.getKey("/Differences").isArray();
        PdfEditFont substitute;
        const int found = m_program.StandardFontSubstitute(base.getName().substr(1), codePage, differences, names,
                                                           substitute);
        // A negative answer stops the whole job: the exception reaches FinishFile(), which returns
        // false.
        if (found < 0)
            throw std::runtime_error("font file");
        // Zero means no substitute, and the font stays as it is for CheckPdfA() to report. Fewer
        // than 256 widths are refused as well, because the loop below reads one for every code.
        if (found == 0 || substitute.widths.size() < 256)
            return;

        QH widthArray = QH::newArray();
        for (int c = 0; c < 256; ++c)
            widthArray.appendItem(QH::newInteger(substitute.widths[size_t(c)]));
        font.replaceKey("/Subtype", QH::newName("/TrueType"));
        // /Widths has to hold LastChar - FirstChar + 1 entries, here 255 - 0 + 1 = 256, so these
        // three keys change together.
        font.replaceKey("/FirstChar", QH::newInteger(0));
        font.replaceKey("/LastChar", QH::newInteger(255));
        font.replaceKey("/Widths", widthArray);
        font.replaceKey("/Encoding", newEncoding);
        font.replaceKey("/BaseFont", QH::newName("/" + substitute.name));
        font.replaceKey("/FontDescriptor", Descriptor(substitute));
        // The old code-to-text map belonged to the replaced font; without it readers take the text
        // from the new /Encoding.
        font.removeKey("/ToUnicode");
    }

private:
    /// The descriptor of \p font, shared by every font that draws with it.
    QH Descriptor(const PdfEditFont& font)
    {
        // Fonts with an equal key get the first one's descriptor and with it the first one's data,
        // so the key has to differ whenever the font file does, for example between two subsets of
        // one face.
        auto found = m_descriptors.find(font.key);
        if (found != m_descriptors.end())
            return found->second;
        const std::string& data = font.data;
        const std::string& name = font.name;
        QH file = QH::newStream(&m_pdf, data);
        // An embedded TrueType file needs its uncompressed size in /Length1, which stays right
        // when the writer compresses the stream.
        file.getDict().replaceKey("/Length1", QH::newInteger(int64_t(data.size())));
        QH d = QH::newDictionary();
        d.replaceKey("/Type", QH::newName("/FontDescriptor"));
        d.replaceKey("/FontName", QH::newName("/" + name));
        d.replaceKey("/Flags", QH::newInteger(font.flags));
        d.replaceKey("/FontBBox", QH::newArray(QH::Rectangle(font.bbox[0], font.bbox[1], font.bbox[2], font.bbox[3])));
        d.replaceKey("/ItalicAngle", QH::newReal(font.italicAngle, 2));
        d.replaceKey("/Ascent", QH::newInteger(font.ascent));
        d.replaceKey("/Descent", QH::newInteger(font.descent));
        d.replaceKey("/CapHeight", QH::newInteger(font.capHeight));
        d.replaceKey("/StemV", QH::newInteger(font.stemV));
        d.replaceKey("/FontFile2", m_pdf.makeIndirectObject(file));
        QH indirect = m_pdf.makeIndirectObject(d);
        m_descriptors.emplace(font.key, indirect);
        return indirect;
    }

    QPDF& m_pdf;
    IPdfEditProgram& m_program;
    std::map<std::string, QH> m_descriptors;
};

// Runs after the captions are written, because they bring a Helvetica of their own, and before
// CheckPdfA(), which would otherwise report the standard fonts.
void EmbedStandardFonts(QPDF& pdf, IPdfEditProgram& program)
{
    StandardFontEmbedder embedder(pdf, program);
    std::set<QPDFObjGen> done;
    ForEachResources(pdf, [&](QH resources) {
        QH fonts = resources.getKey("/Font");
        if (!fonts.isDictionary())
            return;
        for (auto [key, font] : fonts.getDictAsMap()) {
            if (font.isIndirect() && !done.insert(font.getObjGen()).second)
                continue;
            embedder.Embed(font);
        }
    });
}

// What keeps the file from being a PDF/A-3B: each finding once.
std::vector<std::string> CheckPdfA(QPDF& pdf)
{
    std::vector<std::string> problems;
    auto add = [&](const std::string& text) {
        if (std::find(problems.begin(), problems.end(), text) == problems.end())
            problems.push_back(text);
    };
    QH root = pdf.getRoot();
    bool intent = false;
    QH intents = root.getKey("/OutputIntents");
    for (int i = 0; intents.isArray() && i < intents.getArrayNItems(); ++i) {
        QH item = intents.getArrayItem(i);
        intent = intent || (item.getKey("/S").isNameAndEquals("/GTS_PDFA1") &&
                            item.getKey("/DestOutputProfile").isStream());
    }
    if (!intent)
        add("Farbprofil sRGB.icc fehlt");
    ForEachResources(pdf, [&](QH resources) {
        QH fonts = resources.getKey("/Font");
        for (auto [key, value] : fonts.isDictionary() ? fonts.getDictAsMap() : std::map<std::string, QH>()) {
            // Type 3 glyphs are content streams in the file itself, so there is no font file to
            // ask for.
            if (!value.isDictionary() || value.getKey("/Subtype").isNameAndEquals("/Type3"))
                continue;
            QH font = FontToCheck(value);
            if (!font.isDictionary() || !HasFontFile(font)) {
                QH base = value.getKey("/BaseFont");
                add("Schrift nicht eingebettet: " + (base.isName() ? base.getName().substr(1) : key.substr(1)));
            }
        }
        QH xobjects = resources.getKey("/XObject");
        for (auto [key, value] : xobjects.isDictionary() ? xobjects.getDictAsMap()
                                                                : std::map<std::string, QH>()) {
            if (!value.isStream() || !value.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
                continue;
            QH space = value.getDict().getKey("/ColorSpace");
            // The output intent that AddOutputIntent() writes is an RGB one and gives device CMYK
            // values no meaning.
            if (space.isNameAndEquals("/DeviceCMYK"))
                add("Bild in CMYK-Farben ohne passendes Farbprofil");
        }
    });
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QH annots = page.getObjectHandle().getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            QH annot = annots.getArrayItem(i);
            if (annot.getKey("/Subtype").isNameAndEquals("/Popup"))
                continue;
            QH flags = annot.getKey("/F");
            // Value 4 is the print flag, 1 and 2 hide the annotation: 4 passes, while 0, 6 or an
            // absent /F is reported. The links FinishFile() adds carry /F 4 for this reason.
            if (!flags.isInteger() || (flags.getIntValue() & 4) == 0 || (flags.getIntValue() & 3) != 0)
                add("Anmerkung ohne Druckkennzeichen");
            QH action = annot.getKey("/A");
            if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/JavaScript"))
                add("JavaScript");
        }
    }
    return problems;
}


// Returns 0 for a file that cannot be read. The name is the description in qpdf's messages;
// nothing is opened under it.
int CountFilePages(const std::string& bytes, const std::string& name)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(name.c_str(), bytes.data(), bytes.size());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return 0;
    }
}

// Settles the page sequence first, then puts captions, links and the outline on the finished
// pages, and ends with the invoice part, whose font embedding and check have to see the captions
// too. An exception ends in false with result.file untouched, though result.pdfAProblems may
// already have changed.
bool FinishFile(const PdfEditJob& job, IPdfEditProgram& program, PdfEditResult& result)
{
    try {
        // Every source stays alive until the file is written: its pages
        // are copied lazily.
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // qpdf reads from the caller's memory without a copy, so job.file and the bytes of the
        // appends must not change or go away before out.write() is done.
        pdf.processMemoryFile("tarvelio", job.file.data(), job.file.size());
        QPDFPageDocumentHelper pages(pdf);
        std::vector<QPDFPageObjectHelper> own = pages.getAllPages();

        std::vector<std::unique_ptr<QPDF>> sources;
        std::vector<QH> order;                 // the finished file's pages
        std::vector<int> ownIndex(own.size() + 1, 0);
        std::vector<std::pair<size_t, size_t>> captioned;   // first page, count of an append
        size_t a = 0;
        // Merges own pages and appends. With three own pages and a two-page append whose before is
        // 1, the order is own 0, append 0, append 1, own 1, own 2, and ownIndex starts 0, 3, 4.
        // The extra round at i == own.size() takes the appends behind the last page. The appends
        // have to be sorted by before, as a larger value holds up those after it.
        for (size_t i = 0; i <= own.size(); ++i) {
            for (; a < job.appends.size() && size_t(job.appends[a].before) <= i; ++a) {
                const PdfEditAppend& append = job.appends[a];
                auto source = std::make_unique<QPDF>();
                source->setSuppressWarnings(true);
                source->processMemoryFile(append.name.c_str(), append.bytes.data(), append.bytes.size());
                // Page size, rotation and resources may stand in a parent node of the source's
                // page tree; just the pages are taken over, so these values have to be on them
                // first.
                source->pushInheritedAttributesToPage();
                const size_t first = order.size();
                for (auto& page : QPDFPageDocumentHelper(*source).getAllPages())
                    order.push_back(page.getObjectHandle());
                // Kept as the first place in the finished file and the index into job.appends,
                // from which the caption loop takes the page count.
                if (append.caption)
                    captioned.emplace_back(first, a);
                sources.push_back(std::move(source));
            }
            if (i < own.size()) {
                ownIndex[i] = int(order.size());
                order.push_back(own[i].getObjectHandle());
            }
        }
        // Takes the own pages out of the page tree; the handles in order keep the objects, and the
        // next loop adds them back in sequence.
        for (auto& page : own)
            pages.removePage(page);
        // A page of another file is copied into pdf at this point, so its handle in order still
        // means the source's object. Later steps therefore work on the pages read back into
        // finished.
        for (QH& page : order) {
            pages.addPage(QPDFPageObjectHelper(page), false);
        }
        std::vector<QPDFPageObjectHelper> finished = pages.getAllPages();
        for (const auto& [first, index] : captioned) {
            for (int p = 0; p < job.appends[index].pages && first + size_t(p) < finished.size(); ++p) {
                const QH::Rectangle box = finished[first + size_t(p)].getMediaBox().getArrayAsRectangle();
                WriteCaption(pdf, finished[first + size_t(p)], program.CaptionContent(index, box.urx, box.ury));
            }
        }

        // Links count own pages from 0 and are moved through ownIndex, unlike the outline below,
        // which counts finished pages from 1.
        for (const PdfEditLink& link : job.links) {
            if (link.page < 0 || link.page >= int(own.size()))
                continue;
            QH page = finished[size_t(ownIndex[size_t(link.page)])].getObjectHandle();
            QH annot = QH::parse("<< /Type /Annot /Subtype /Link /F 4 /Border [0 0 0] >>");
            annot.replaceKey("/Rect", QH::newArray(QH::Rectangle(link.left, link.bottom, link.right, link.top)));
            QH action = QH::parse("<< /S /URI >>");
            action.replaceKey("/URI", QH::newString(link.address));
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
        for (const PdfEditOutline& outline : job.outlines) {
            if (outline.page < 1 || outline.page > int(finished.size()))
                continue;
            QH entry = pdf.makeIndirectObject(QH::newDictionary());
            entry.replaceKey("/Title", QH::newUnicodeString(outline.title));
            entry.replaceKey("/Parent", outlines);
            QH dest = QH::newArray();
            dest.appendItem(finished[size_t(outline.page - 1)].getObjectHandle());
            dest.appendItem(QH::newName("/Fit"));
            entry.replaceKey("/Dest", dest);
            // Chains neighbours both ways: of A, B, C, entry B gets /Prev A and /Next C. Readers
            // walk this chain from /First, so a lost link hides the entries behind it.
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

        // Emptied for jobs without an invoice as well, so no findings of an earlier job stay in
        // the result.
        result.pdfAProblems.clear();
        if (!job.invoiceXml.empty()) {
            AttachInvoice(pdf, job.invoiceXml, job.invoiceName, job.invoiceKind);
            // PDF/A-3B: the standard fonts embedded, the sRGB output intent,
            // the check, then the metadata (with the PDF/A identification
            // only when the check passed).
            EmbedStandardFonts(pdf, program);
            AddOutputIntent(pdf, job.srgbProfile);
            result.pdfAProblems = CheckPdfA(pdf);
            SetMetadata(pdf, job, result.pdfAProblems.empty());
        }

        QPDFWriter out(pdf);
        out.setOutputMemory();
        // Raises the version where the file has a lower one; PDF/A-3 builds on PDF 1.7.
        out.setMinimumPDFVersion(job.invoiceXml.empty() ? "1.4" : "1.7");
        out.write();
        auto buffer = out.getBufferSharedPointer();
        result.file.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The stamps as image XObjects over the pages' own drawing; white is
// transparent, as on the screen.
bool StampFile(const std::string& input, const std::vector<PdfEditStamp>& stamps, const std::string& output)
{
    try {
        QPDF pdf;
        pdf.processFile(input.c_str());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        int n = 0;
        for (const PdfEditStamp& stamp : stamps) {
            // The writer is made after this loop, so a bad page number leaves no output file
            // behind.
            if (stamp.page < 0 || size_t(stamp.page) >= pages.size())
                return false;
            if (stamp.rgb.empty())
                continue;
            // rgb has to hold three bytes a pixel without padding: 100 x 40 pixels need 12000
            // bytes.
            QH xobject = QH::newStream(&pdf, stamp.rgb);
            QH dict = xobject.getDict();
            dict.replaceKey("/Type", QH::newName("/XObject"));
            dict.replaceKey("/Subtype", QH::newName("/Image"));
            dict.replaceKey("/Width", QH::newInteger(stamp.pixelsWide));
            dict.replaceKey("/Height", QH::newInteger(stamp.pixelsHigh));
            dict.replaceKey("/ColorSpace", QH::newName("/DeviceRGB"));
            dict.replaceKey("/BitsPerComponent", QH::newInteger(8));
            // Lowest and highest value for red, green and blue: a pixel of (252, 255, 250) is left
            // out, one of (255, 255, 249) is drawn.
            dict.replaceKey("/Mask", QH::parse("[250 255 250 255 250 255]"));

            QPDFPageObjectHelper& page = pages[size_t(stamp.page)];
            // The second argument gives the page a copy of its own when the dictionary is
            // inherited or shared, so it can be changed for this one page.
            QH resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QH::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            QH xobjects = resources.getKey("/XObject");
            if (!xobjects.isDictionary()) {
                xobjects = QH::newDictionary();
                resources.replaceKey("/XObject", xobjects);
            }
            std::string name;
            // n runs on over all stamps and taken names are skipped: where the page has /TvStamp1
            // from an earlier run, the first stamp becomes /TvStamp2.
            do
                name = "/TvStamp" + std::to_string(++n);
            while (xobjects.hasKey(name));
            xobjects.replaceKey(name, xobject);

            const QH::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            const double x = box.llx + stamp.x;
            // The stamp is placed from the top of the page, while PDF counts from the bottom: on a
            // page 842 high, y 100 and height 50 give 692. A stamp reaching below the page is
            // lifted to its lower edge.
            const double y = box.lly + std::max(0.0, (box.ury - box.lly) - stamp.y - stamp.height);
            char content[160];
            snprintf(content, sizeof content, "q %d 0 0 %d %.2f %.2f cm %s Do Q\n", stamp.width, stamp.height, x, y,
                     name.c_str());
            // The page's own drawing keeps its state to itself.
            page.addPageContents(QH::newStream(&pdf, "q\n"), true);
            // A second stamp on the page wraps the first: q q page Q stamp Q stamp, still
            // balanced.
            page.addPageContents(QH::newStream(&pdf, std::string("Q\n") + content), false);
        }
        // Page contents are still read from input while this writes, so output has to be another
        // file.
        QPDFWriter writer(pdf, output.c_str());
        writer.write();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns the font reduced to what these code points need, or an empty string when data is empty
// or HarfBuzz fails, so callers have to test for that before using the result.
std::string SubsetFontFile(const std::string& data, const std::vector<char32_t>& codePoints)
{
    if (data.empty())
        return std::string();
    // The blob refers to data without copying it, so data has to live until the face is destroyed
    // below.
    hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    std::string out;
    if (input) {
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        for (const char32_t ch : codePoints)
            hb_set_add(unicodes, ch);
        // The glyph names stay: a reader may look a glyph up by its name.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_GLYPH_NAMES);
        if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
            hb_blob_t* result = hb_face_reference_blob(subset);
            unsigned length = 0;
            // These bytes belong to the blob and are copied before it is released.
            const char* bytes = hb_blob_get_data(result, &length);
            if (bytes && length > 0)
                out.assign(bytes, length);
            hb_blob_destroy(result);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    return out;
}

// Holds no state and passes the calls on to the functions above, so one constant instance is
// enough.
class QpdfEditEngine final : public IPdfEditEngine {
public:
    bool Finish(const PdfEditJob& job, IPdfEditProgram& program, PdfEditResult& result) const override
    {
        return FinishFile(job, program, result);
    }
    int CountPages(const std::string& bytes, const std::string& name) const override
    {
        return CountFilePages(bytes, name);
    }
    bool Stamp(const std::string& input, const std::vector<PdfEditStamp>& stamps,
               const std::string& output) const override
    {
        return StampFile(input, stamps, output);
    }
    std::string SubsetFont(const std::string& font, const std::vector<char32_t>& codePoints) const override
    {
        return SubsetFontFile(font, codePoints);
    }
};

}  // namespace

// C linkage keeps the symbol's name plain for the lookup. Another interface version gives null,
// because the layout of the virtual functions may differ. The engine is a static object of the
// module: do not delete it, and do not use it once the module is unloaded.
extern "C" __attribute__((visibility("default"))) const IPdfEditEngine* TarvelioPdfEditEngine(int interfaceVersion)
{
    static const QpdfEditEngine engine;
    return interfaceVersion == IPdfEditEngine::kInterfaceVersion ? &engine : nullptr;
}
