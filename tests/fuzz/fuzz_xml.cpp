// XML reader: any text reads or fails cleanly; the result writes as JSON
// that reads back; the elements streamed past are those of the tree, in
// its order and at its depths, whenever the document reads; the text
// reads the same wherever the pieces handed to Qt's reader end in it, and
// in UTF-16 as in UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/JsonValue.h"
#include "foundation/XmlReader.h"
#include "platform/Cp1252.h"
#include "tests/foundation/Utf16Bytes.h"

namespace {

/// Depth and name of every element of \p value's members, in document order.
void Elements(const XJsonValue& value, int depth, std::vector<std::string>& out)
{
    if (value.GetType() != JSON_OBJECT)
        return;
    for (int i = 0; i < value.GetCount(); ++i) {
        out.push_back(std::to_string(depth) + " " + value.GetAt(i).GetName().str());
        Elements(value.GetAt(i), depth + 1, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    XJsonValue v;
    if (v.ParseXmlAnsi(text.c_str())) {
        XJsonValue back;
        if (!back.ParseAnsi(v.ToJson()))
            std::abort();
    }
    XJsonValue u;
    (void)u.ParseXml(text.c_str());

    // The same text, walked element by element, and walked with each child
    // of the root read as a tree of its own: the tree's elements, or both
    // refused.
    const std::string_view whole(text.c_str());   // as the readers above see it
    XmlReader tree(whole, XmlReader::Encoding::Ansi, XJsonLimit{});
    XJsonValue doc;
    const bool read = tree.ReadDocument(doc);
    std::vector<std::string> want;
    Elements(doc, 0, want);
    XmlReader walk(whole, XmlReader::Encoding::Ansi, XJsonLimit{});
    XmlReader parts(whole, XmlReader::Encoding::Ansi, XJsonLimit{});
    std::vector<std::string> seen, again;
    while (walk.NextElement())
        seen.push_back(std::to_string(walk.Depth()) + " " + walk.Tag().str());
    while (parts.NextElement()) {
        again.push_back(std::to_string(parts.Depth()) + " " + parts.Tag().str());
        if (parts.Depth() == 1) {
            parts.CountAnew();
            XJsonValue member;
            if (parts.ReadElement(member))
                Elements(member, 2, again);
        }
    }
    if (read != !walk.IsFailed() || read != !parts.IsFailed())
        std::abort();
    if (read && (seen != want || again != want))
        std::abort();

    // Behind a comment that moves where the pieces end over the text, the
    // document reads as it does alone. The comment stands behind the white
    // space and whole UTF-8 marks the reader passes over before the first
    // markup (a mark stands only there), and a text that begins with a
    // declaration is left as it is (a declaration may stand only first).
    size_t first = 0;
    for (;;) {
        if (first < whole.size() && std::string_view(" \t\r\n").find(whole[first]) != std::string_view::npos)
            ++first;
        else if (whole.substr(first, 3) == "\xEF\xBB\xBF")
            first += 3;
        else
            break;
    }
    if (whole.substr(first, 5) != "<?xml") {
        const size_t shift = size % 97;
        const std::string padded = std::string(whole.substr(0, first)) + "<!--" +
                                   std::string(XmlReader::kPieceBytes - 7 - shift, '-' + 1) + "-->" +
                                   std::string(whole.substr(first));
        XmlReader moved(padded, XmlReader::Encoding::Ansi, XJsonLimit{});
        XJsonValue same;
        if (moved.ReadDocument(same) != read || (read && same.ToJson() != doc.ToJson()))
            std::abort();
    }
    // Read by namespace, any text reads or fails cleanly.
    XmlReader named(whole, XmlReader::Encoding::Utf8, XJsonLimit{}, XmlReader::Names::ByNamespace);
    XJsonValue byNamespace;
    (void)named.ReadDocument(byNamespace);

    // Any bytes read as UTF-16 read or fail cleanly; a UTF-8 text that
    // declares no encoding, in UTF-16 of either byte order, reads as it does
    // in UTF-8, or both are refused for the same reason in the same line.
    const XmlReader::Encoding utf16 = size % 2 ? XmlReader::Encoding::Utf16Le : XmlReader::Encoding::Utf16Be;
    XmlReader raw(text, utf16, XJsonLimit{});
    XJsonValue rawTree;
    (void)raw.ReadDocument(rawTree);
    if (IsValidUtf8(whole) && whole.substr(0, 1024).find("encoding") == std::string::npos) {
        XmlReader utf8(whole, XmlReader::Encoding::Utf8, XJsonLimit{});
        XJsonValue want8;
        const bool read8 = utf8.ReadDocument(want8);
        const std::string bytes = Utf16Bytes(whole, utf16 == XmlReader::Encoding::Utf16Le, size % 3 == 0);
        XmlReader converted(bytes, utf16, XJsonLimit{});
        XJsonValue got;
        const bool read16 = converted.ReadDocument(got);
        if (read16 != read8 || (read8 && got.ToJson() != want8.ToJson()) ||
            (!read8 && (converted.GetFailure() != utf8.GetFailure() || converted.GetLine() != utf8.GetLine())))
            std::abort();
    }
    return 0;
}
