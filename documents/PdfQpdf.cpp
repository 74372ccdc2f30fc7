// The second pass of CPdfWriter through libqpdf: the plain PDF 1.4 file of
// the serialiser is read back and gets what the serialiser does not write:
// the pages of appended PDF files (with their caption boxes), link
// annotations, the outline, and an e-invoice as associated file with the
// XMP metadata and the sRGB output intent of a PDF/A-3 file. A PDF/A file
// embeds every font: the standard fonts of the own and the appended pages
// are drawn with the metric-compatible Liberation fonts. Before the file
// is called PDF/A it is checked; one that fails keeps the invoice but not
// the PDF/A identification, and the writer names what failed.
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

#include <map>
#include <memory>
#include <set>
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

// The program's strings are Windows-1252, while newUnicodeString expects UTF-8, so umlauts in
// outline titles would be garbled without the conversion.
QH Unicode(const CString& text)
{
    return QH::newUnicodeString(Cp1252ToUtf8(text.GetString()));
}

// Caption box in the top right corner of an appended page: white fill, a
// frame in the caption's colour and the text in dark grey, Helvetica.
void WriteCaption(QPDF& pdf, QPDFPageObjectHelper page, const CString& caption, int size, COLORREF frame,
                  int penWidth)
{
    // All positions are worked out in the page's own coordinates, y growing upwards, starting from
    // the media box's upper right corner. A media box that does not begin at 0 0 is therefore
    // handled as well.
    const QH::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    // PdfTextWidthUnits counts in thousandths of the font size: 5000 units at size 10 give 50
    // points. The integer division drops the fraction, which the margins added below absorb.
    const int textWidth = PdfTextWidthUnits(caption) * size / 1000;
    const double right = box.urx - 10, top = box.ury - 10;
    // The box is one text line high plus 2 points above and below. At size 10 that is 10 + 2 + 4 =
    // 16 points; the text's base line, set further down, lies 2 + 2 = 4 points above the bottom
    // edge.
    const double left = right - textWidth - 10, bottom = top - (size + size * 200 / 1000) - 4;
    // PDF colours run from 0 to 1, COLORREF parts from 0 to 255: a part of 128 becomes about
    // 0.502.
    auto color = [](COLORREF c) {
        return Num(GetRValue(c) / 255.0) + " " + Num(GetGValue(c) / 255.0) + " " + Num(GetBValue(c) / 255.0);
    };
    CString ops;
    // The leading Q closes the q that is put in front of the page's contents at the end of this
    // function; one without the other would leave the graphics state stack unbalanced. The strings
    // from Num and color are temporaries that live until the Format call is done, so their
    // GetString pointers stay valid.
    ops.Format("Q\nq\n1 1 1 rg\n%s %s %s %s re\nf\n%s RG\n%d w\n%s %s %s %s re\nS\n"
               "0.08 0.08 0.08 rg\nBT\n/TvCaption %d Tf\n%s %s Td\n(",
               Num(left).GetString(), Num(bottom).GetString(), Num(right - left).GetString(),
               Num(top - bottom).GetString(), color(frame).GetString(), std::max(penWidth, 0), Num(left).GetString(),
               Num(bottom).GetString(), Num(right - left).GetString(), Num(top - bottom).GetString(), size,
               Num(left + 5).GetString(), Num(bottom + 2 + size * 200 / 1000).GetString());
    CString text(caption);
    // The backslash must be escaped first, or the backslashes put before the parentheses would be
    // doubled in turn. "a(b" becomes "a\(b"; an unescaped single parenthesis would upset the end
    // of the PDF string.
    text.Replace("\\", "\\\\");
    text.Replace("(", "\\(");
    text.Replace(")", "\\)");
    // The text is appended after Format and not passed through it, so a percent sign in a caption
    // stays a plain character.
    ops += text + ") Tj\nET\nQ\n";

    QH pageObj = page.getObjectHandle();
    QH resources = pageObj.getKey("/Resources");
    // Pages often share one resource dictionary. Copying it, and the font dictionary inside it,
    // keeps the caption font from being entered into the resources of other pages.
    resources = resources.isDictionary() ? resources.shallowCopy() : QH::newDictionary();
    QH fonts = resources.getKey("/Font");
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QH::newDictionary();
    // WinAnsiEncoding matches the Windows-1252 bytes of the caption, which go into the content
    // stream unconverted. The font has no font file here; for an e-invoice, EmbedStandardFonts
    // replaces it later, which is why captions are written before SetPdfA runs.
    fonts.replaceKey("/TvCaption", pdf.makeIndirectObject(QH::parse("<< /Type /Font /Subtype /Type1 "
                                                                  "/BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")));
    resources.replaceKey("/Font", fonts);
    pageObj.replaceKey("/Resources", resources);
    // The page's own drawing is enclosed in q ... Q so its state cannot
    // move the caption.
    page.addPageContents(QH::newStream(&pdf, "q\n"), true);
    // With false the stream goes behind the page's contents, so the caption is painted over them.
    page.addPageContents(QH::newStream(&pdf, std::string(ops.GetString())), false);
}

// Builds the XMP metadata as text. Kind 2 is described as XRECHNUNG with version 3.0; other kinds
// are EN 16931, with version 2p1 for kind 0 and 1.0 otherwise. The invoice properties are written
// whether or not the file passed the PDF/A check.
std::string XmpPacket(const CString& name, int kind, bool pdfA)
{
    const char* version = kind == 2 ? "3.0" : kind == 0 ? "2p1" : "1.0";
    const char* level = kind == 2 ? "XRECHNUNG" : "EN 16931";
    const std::string now = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    std::string x;
    // The bytes EF BB BF are the UTF-8 byte order mark, by which a reader recognises the packet's
    // encoding.
    x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    // The part and conformance entries are what makes the file claim to be PDF/A-3B, so they
    // depend on the outcome of CheckPdfA.
    if (pdfA)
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
    // These four names must be the same as the fx elements written above: the schema declares the
    // properties that the packet uses.
    for (const char* prop : {"DocumentFileName", "DocumentType", "Version", "ConformanceLevel"})
        x += std::string("<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>") + prop +
             "</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>"
             "<pdfaProperty:category>external</pdfaProperty:category>"
             "<pdfaProperty:description>Factur-X</pdfaProperty:description></rdf:li>\n";
    x += "</rdf:Seq></pdfaSchema:property>\n</rdf:li></rdf:Bag></pdfaExtension:schemas>\n</rdf:Description>\n";
    x += "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

// The sRGB profile shipped with the program (a user's copy beside the
// program overrides it). "" when there is none.
std::string ReadSrgbProfile()
{
    std::string icc;
    const CString path = GetSettingsFile("sRGB.icc");
    // A file of 128 bytes or less counts as missing, just like one that cannot be read;
    // AddOutputIntent then adds nothing.
    if (FileExists(path) && ReadWholeFile(path, icc) && icc.size() > 128)
        return icc;
    return std::string();
}

// Embeds the invoice and links it from two places, the name tree of embedded files and the
// catalog's /AF array. Both point to the same file specification.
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
    // The specification is referenced twice below, so it has to be an indirect object; a direct
    // one would be written out as two separate copies.
    if (!specObj.isIndirect())
        specObj = pdf.makeIndirectObject(specObj);
    // States how the XML relates to the pages: /Source for kind 2, /Alternative for the other
    // kinds. XmpPacket makes its choice from the same kind, so the two have to be changed
    // together.
    specObj.replaceKey("/AFRelationship", QH::newName(kind == 2 ? "/Source" : "/Alternative"));
    QPDFEmbeddedFileDocumentHelper(pdf).replaceEmbeddedFile(fileName, QPDFFileSpecObjectHelper(specObj));

    // PDF/A-3 wants an embedded file to be associated with the document or a part of it. Here it
    // is tied to the whole document through the catalog.
    QH root = pdf.getRoot();
    QH af = QH::newArray();
    af.appendItem(specObj);
    root.replaceKey("/AF", af);
}

// Hangs the XMP packet on the catalog and replaces one that is there already. The value of pdfA is
// final at this point, so the PDF/A check has to come first.
void SetMetadata(QPDF& pdf, const CString& name, int kind, bool pdfA)
{
    QH meta = QH::newStream(&pdf, XmpPacket(name, kind, pdfA));
    meta.getDict().replaceKey("/Type", QH::newName("/Metadata"));
    meta.getDict().replaceKey("/Subtype", QH::newName("/XML"));
    pdf.getRoot().replaceKey("/Metadata", pdf.makeIndirectObject(meta));
}

// Returns false and leaves the catalog unchanged when there is no profile. The caller need not
// look at the result, since CheckPdfA notices the missing intent by itself.
bool AddOutputIntent(QPDF& pdf)
{
    const std::string icc = ReadSrgbProfile();
    if (icc.empty())
        return false;
    QH profile = QH::newStream(&pdf, icc);
    // The number of colour components in the profile: three for RGB. It has to agree with the
    // profile data.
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
    // Holds the indirect objects met so far, streams and resource dictionaries alike. It keeps
    // shared resources from being visited twice and ends the walk when a form refers back to
    // itself.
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
            // An appearance is either a stream or a dictionary of states, such as on and off of a
            // check box, with a stream for each state. Both shapes are followed.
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
        // Direct objects have no object number of their own and would all look alike in the set,
        // so they skip this test. They cannot form a cycle, because a cycle needs an indirect
        // reference.
        if (obj.isIndirect() && !seen.insert(obj.getObjGen()).second)
            continue;
        // Pages and Type 3 fonts carry /Resources in their own dictionary, forms and tiling
        // patterns in the dictionary of their stream. Objects without resources, such as images,
        // drop out below.
        QH holder = obj.isStream() ? obj.getDict() : obj;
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
                // Among fonts, Type 3 is the kind whose glyphs are content streams with resources
                // of their own; other fonts have nothing further to walk.
                if (std::string(kind) == "/Font" && !(value.isDictionary() && value.getKey("/Subtype").isNameAndEquals("/Type3")))
                    continue;
                addStream(value);
            }
        }
    }
}

// Font programs are stored under one of three keys, depending on their format; any of them counts
// as embedded. A font without a descriptor, as the standard fonts may be written, does not.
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

// A Type 0 font has no descriptor itself; the font file hangs on its descendant font. A Type 0
// font without a descendant yields null, which CheckPdfA reports as not embedded.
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
// becomes a TrueType font of the Liberation file, with its encoding kept
// (a missing or standard one becomes Windows-1252) and the widths of the
// embedded glyphs.
class StandardFontEmbedder {
public:
    explicit StandardFontEmbedder(QPDF& pdf) : m_pdf(pdf) {}

    // Changes the font dictionary in place, so all pages that refer to it draw with the new font
    // and their content streams stay as they are. The tests before the first replaceKey leave a
    // font untouched when it does not qualify; CheckPdfA then names it if it has no font file.
    // Type 0 fonts are among those left alone.
    void Embed(QH font)
    {
        if (!font.isDictionary() || HasFontFile(font))
            return;
        QH subtype = font.getKey("/Subtype");
        if (!subtype.isNameAndEquals("/Type1") && !subtype.isNameAndEquals("/TrueType") &&
            !subtype.isNameAndEquals("/MMType1"))
            return;
        QH descriptor = font.getKey("/FontDescriptor");
        if (descriptor.isDictionary() && descriptor.getKey("/Flags").isInteger() &&
            (descriptor.getKey("/Flags").getIntValue() & 4) != 0)
            return;   // a symbol font: its codes name no letters
        QH base = font.getKey("/BaseFont");
        if (!base.isName())
            return;
        PdfTrueTypeFont substitute;
        // The name is looked up without its leading slash. A name with no substitute leaves the
        // font as it was.
        if (!LoadPdfStandardSubstitute(base.getName().substr(1).c_str(), substitute))
            return;

        // The encoding: its base and the glyph names of its differences.
        std::vector<std::string> names(256);
        // The content streams keep their character codes, so each code must go on meaning the same
        // letter. An encoding other than MacRoman is rebuilt on WinAnsi, whether it was given as a
        // name, as the base of a dictionary or not at all.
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
                // A number in /Differences sets the code and each following name takes the next
                // one: [65 /A /B 200 /Euro] sets names 65, 66 and 200. Codes outside 0 to 255 are
                // passed over, since the table has 256 entries.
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
        std::vector<char32_t> unicodes(256);
        // The code page has to name the same encoding as baseEncoding, because it gives the
        // letters for the widths and below also the extent of the subset. 10000 is the Windows
        // number of Mac Roman.
        const int codePage = baseEncoding == "/MacRomanEncoding" ? 10000 : 1252;
        // Codes below 32 are control characters and get 0 instead of a letter.
        for (int c = 0; c < 256; ++c)
            unicodes[size_t(c)] = c < 32 ? 0 : CodePageToUnicode(codePage, static_cast<unsigned char>(c));
        const std::vector<int> widths = PdfTrueTypeGlyphWidths(substitute, names, unicodes);

        // /Widths must have one entry for each code from /FirstChar to /LastChar, here 0 to 255,
        // that is 256. The widths are those of the new glyphs, so that the stated widths agree
        // with the embedded font.
        QH widthArray = QH::newArray();
        for (int c = 0; c < 256; ++c)
            widthArray.appendItem(QH::newInteger(widths[size_t(c)]));
        font.replaceKey("/Subtype", QH::newName("/TrueType"));
        font.replaceKey("/BaseFont", QH::newName("/" + substitute.baseName));
        font.replaceKey("/FirstChar", QH::newInteger(0));
        font.replaceKey("/LastChar", QH::newInteger(255));
        font.replaceKey("/Widths", widthArray);
        font.replaceKey("/Encoding", newEncoding);
        // A font of a standard encoding is cut down to what it can address.
        const bool differences = encoding.isDictionary() && encoding.getKey("/Differences").isArray();
        // With /Differences a code may call for a glyph outside the code page, which a subset
        // would lack. Such a font gets the whole file, asked for with code page 0.
        const auto embedded = Descriptor(substitute, differences ? 0 : codePage);
        // The font's name must equal /FontName of its descriptor. For a subset this is the name
        // with the tag in front, known only after Descriptor has run, so it replaces the plain
        // name set above.
        font.replaceKey("/BaseFont", QH::newName("/" + embedded.second));
        font.replaceKey("/FontDescriptor", embedded.first);
        font.removeKey("/ToUnicode");
    }

private:
    /// The descriptor and font name of \p font, cut down to the code page
    /// \p codePage (0: whole), shared by every font that draws with it.
    std::pair<QH, std::string> Descriptor(const PdfTrueTypeFont& font, int codePage)
    {
        // The whole file and each subset are separate entries: one font file can appear with |0,
        // |1252 and |10000. Fonts with an equal key share one descriptor, so the font data is
        // stored once.
        const std::string key = font.file + "|" + std::to_string(codePage);
        auto found = m_descriptors.find(key);
        if (found != m_descriptors.end())
            return found->second;
        std::string data = codePage != 0 ? SubsetPdfTrueTypeFont(font, codePage) : std::string();
        // An empty result from the subsetting falls back to the whole font file under its plain
        // name, since a tag in the name marks a font as a subset.
        const std::string name = data.empty() ? font.baseName : PdfSubsetTag(data) + font.baseName;
        if (data.empty() && (!ReadWholeFile(CString(font.file.c_str()), data) || data.empty()))
            throw std::runtime_error("font file");
        QH file = QH::newStream(&m_pdf, data);
        // /Length1 is the length of the font data before any compression, not the length of the
        // stream as stored.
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
        // The descriptor is made indirect so that several fonts can refer to it; the cache holds
        // this reference together with the name.
        QH indirect = m_pdf.makeIndirectObject(d);
        m_descriptors.emplace(key, std::make_pair(indirect, name));
        return {indirect, name};
    }

    QPDF& m_pdf;
    std::map<std::string, std::pair<QH, std::string>> m_descriptors;
};

// Runs Embed over the fonts of all visited resources. One embedder serves the whole document,
// which is what lets its descriptors be shared.
void EmbedStandardFonts(QPDF& pdf)
{
    StandardFontEmbedder embedder(pdf);
    std::set<QPDFObjGen> done;
    ForEachResources(pdf, [&](QH resources) {
        QH fonts = resources.getKey("/Font");
        if (!fonts.isDictionary())
            return;
        for (auto [key, font] : fonts.getDictAsMap()) {
            // The same font often stands in the resources of many pages; an indirect one is
            // handled at its first appearance and then skipped.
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
        // An intent counts if it is of the PDF/A kind and its profile is really there as a stream.
        intent = intent || (item.getKey("/S").isNameAndEquals("/GTS_PDFA1") &&
                            item.getKey("/DestOutputProfile").isStream());
    }
    if (!intent)
        add("Farbprofil sRGB.icc fehlt");
    ForEachResources(pdf, [&](QH resources) {
        QH fonts = resources.getKey("/Font");
        for (auto [key, value] : fonts.isDictionary() ? fonts.getDictAsMap() : std::map<std::string, QH>()) {
            // A Type 3 font draws its glyphs with content streams and has no font file to embed,
            // so it is no finding.
            if (!value.isDictionary() || value.getKey("/Subtype").isNameAndEquals("/Type3"))
                continue;
            QH font = FontToCheck(value);
            if (!font.isDictionary() || !HasFontFile(font)) {
                // The name comes from the outer font, since the descendant may be null. Without
                // /BaseFont the resource name is used: /F1 is reported as F1.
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
            // The output intent added by this program describes RGB, so it gives CMYK values no
            // defined colour.
            if (space.isNameAndEquals("/DeviceCMYK"))
                add("Bild in CMYK-Farben ohne passendes Farbprofil");
        }
    });
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QH annots = page.getObjectHandle().getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            QH annot = annots.getArrayItem(i);
            // Popup annotations are exempt from the flag rule, as in the PDF/A standard.
            if (annot.getKey("/Subtype").isNameAndEquals("/Popup"))
                continue;
            QH flags = annot.getKey("/F");
            // Bit value 4 means print, 1 and 2 mean invisible and hidden. So /F 4 passes, while a
            // missing flag, 0, or 6 (print and hidden) is reported. The link annotations made by
            // FinishPdfWithQpdf are given /F 4 for this reason.
            if (!flags.isInteger() || (flags.getIntValue() & 4) == 0 || (flags.getIntValue() & 3) != 0)
                add("Anmerkung ohne Druckkennzeichen");
            QH action = annot.getKey("/A");
            if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/JavaScript"))
                add("JavaScript");
        }
    }
    return problems;
}

}  // namespace

// Returns 0 for a file that cannot be read as well as for one that qpdf rejects with an exception.
// The bytes are declared outside the try block and so outlive the QPDF object that reads from
// them.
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

// The order matters: fonts and colour profile are put in first, then the file is checked, and only
// then is the metadata written, because it states the outcome. The result is true when no problem
// was found; otherwise m_pdfAProblems lists them.
bool CPdfWriter::SetPdfA(QPDF& pdf)
{
    EmbedStandardFonts(pdf);
    AddOutputIntent(pdf);
    m_pdfAProblems.RemoveAll();
    for (const std::string& problem : CheckPdfA(pdf))
        m_pdfAProblems.Add(CString(problem.c_str()));
    SetMetadata(pdf, m_invoiceName, m_invoiceKind, m_pdfAProblems.GetSize() == 0);
    return m_pdfAProblems.GetSize() == 0;
}

// Works on a copy of the writer's file and replaces m_file as the very last step. A false result,
// whether from an unreadable append or an exception, therefore leaves the serialiser's file as it
// was.
bool FinishPdfWithQpdf(CPdfWriter& writer)
{
    try {
        // Every source is read whole and stays alive until the file is
        // written: its pages are copied lazily.
        std::vector<std::string> buffers;
        // qpdf keeps pointers into these strings and does not copy them. Room for the own file and
        // all appends is reserved up front, since a growing vector would move the strings and
        // could leave those pointers dangling.
        buffers.reserve(writer.m_appends.size() + 1);
        buffers.push_back(writer.m_file);
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("tarvelio", buffers[0].data(), buffers[0].size());
        QPDFPageDocumentHelper pages(pdf);
        std::vector<QPDFPageObjectHelper> own = pages.getAllPages();

        std::vector<std::unique_ptr<QPDF>> sources;
        std::vector<QH> order;                 // the finished file's pages
        // Maps an own page's number, from 0, to its place among the finished pages. If a two-page
        // append stands before own page 1, then ownIndex[1] is 3.
        std::vector<int> ownIndex(own.size() + 1, 0);
        // The second number is used as the index into m_appends, through which the caption loop
        // finds the text, its look and the page count.
        std::vector<std::pair<size_t, size_t>> captioned;   // first page, count of an append
        size_t a = 0;
        // Runs one step past the last own page, so that appends meant for the end are taken too.
        // With two own pages, before = 0 goes in front, 1 between them and 2 behind them.
        for (size_t i = 0; i <= own.size(); ++i) {
            // The index a moves forward only, so m_appends has to be sorted by before: an entry
            // with a larger value holds back those behind it. Entries with the same value keep
            // their order.
            for (; a < writer.m_appends.size() && size_t(writer.m_appends[a].before) <= i; ++a) {
                const auto& append = writer.m_appends[a];
                buffers.emplace_back();
                if (!ReadWholeFile(append.file, buffers.back()))
                    return false;
                auto source = std::make_unique<QPDF>();
                source->setSuppressWarnings(true);
                source->processMemoryFile(append.file.GetString(), buffers.back().data(), buffers.back().size());
                // Page size, rotation and resources may be inherited from a parent node of the
                // source's page tree. They are moved into the pages first, because a page is taken
                // over without that parent.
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
        // The page tree is emptied and filled again in the new order. The handles in order keep
        // the own pages usable after their removal.
        for (auto& page : own)
            pages.removePage(page);
        for (QH& page : order) {
            // A page of another QPDF object is copied into this document here; an own page is
            // simply put back.
            pages.addPage(QPDFPageObjectHelper(page), false);
        }
        // The pages are fetched anew because the handles in order still point to the appended
        // pages in their source files. Captions, links and outline targets have to refer to the
        // copies.
        std::vector<QPDFPageObjectHelper> finished = pages.getAllPages();
        for (const auto& [first, index] : captioned) {
            const auto& append = writer.m_appends[index];
            for (int p = 0; p < append.pages && first + size_t(p) < finished.size(); ++p)
                WriteCaption(pdf, finished[first + size_t(p)], append.caption, append.size, append.frame,
                             append.penWidth);
        }

        for (const auto& link : writer.m_links) {
            // Links count the writer's own pages from 0, before any appends were put in; ownIndex
            // gives the place in the finished file.
            if (link.page >= int(own.size()))
                continue;
            QH page = finished[size_t(ownIndex[size_t(link.page)])].getObjectHandle();
            const int h = writer.m_pageHeight;
            QH annot = QH::parse("<< /Type /Annot /Subtype /Link /F 4 /Border [0 0 0] >>");
            // Links are measured from the top of the page, PDF from the bottom. With a page height
            // of 842, a link at top 100 and 20 high covers y from 722 to 742.
            annot.replaceKey("/Rect", QH::newArray(QH::Rectangle(link.left, h - link.top - link.height,
                                                                 link.left + link.width, h - link.top)));
            QH action = QH::parse("<< /S /URI >>");
            action.replaceKey("/URI", QH::newString(link.address.GetString()));
            annot.replaceKey("/A", action);
            QH annots = page.getKey("/Annots");
            // The new array is put into the page first and filled afterwards; both handles refer
            // to the same array, so the link appended below arrives in the page.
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
            // Outline pages count from 1 and refer to the finished file with its appended pages,
            // unlike the links above. An entry without such a page is left out.
            if (outline.page < 1 || outline.page > int(finished.size()))
                continue;
            QH entry = pdf.makeIndirectObject(QH::newDictionary());
            entry.replaceKey("/Title", Unicode(outline.title));
            entry.replaceKey("/Parent", outlines);
            QH dest = QH::newArray();
            dest.appendItem(finished[size_t(outline.page - 1)].getObjectHandle());
            dest.appendItem(QH::newName("/Fit"));
            entry.replaceKey("/Dest", dest);
            // The entries form a doubly linked list, as PDF viewers expect it. Linking to the last
            // kept entry means that skipped ones leave no gap in the chain.
            if (!entries.empty()) {
                entry.replaceKey("/Prev", entries.back());
                entries.back().replaceKey("/Next", entry);
            }
            entries.push_back(entry);
        }
        // Without entries the catalog gets no /Outlines, and the viewer is not told to open an
        // empty outline panel.
        if (!entries.empty()) {
            outlines.replaceKey("/First", entries.front());
            outlines.replaceKey("/Last", entries.back());
            outlines.replaceKey("/Count", QH::newInteger(int(entries.size())));
            root.replaceKey("/Outlines", outlines);
            root.replaceKey("/PageMode", QH::newName("/UseOutlines"));
        }

        // Cleared here as well as in SetPdfA, so that a file without an invoice does not show the
        // findings of an earlier run.
        writer.m_pdfAProblems.RemoveAll();
        if (!writer.m_invoiceXml.empty()) {
            AttachInvoice(pdf, writer.m_invoiceXml, writer.m_invoiceName, writer.m_invoiceKind);
            // Comes after captions and links, because fonts and annotations added later would be
            // neither embedded nor checked. The result is not needed here: a file with problems is
            // still written, and the findings stay in the writer.
            writer.SetPdfA(pdf);
        }

        QPDFWriter out(pdf);
        out.setOutputMemory();
        // PDF/A-3 builds on PDF 1.7. This is a lower limit, so a higher version already set in the
        // document is kept.
        out.setMinimumPDFVersion(writer.m_invoiceXml.empty() ? "1.4" : "1.7");
        out.write();
        auto buffer = out.getBufferSharedPointer();
        writer.m_file.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
