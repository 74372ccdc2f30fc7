// XML reader: any text reads or fails cleanly; the result writes as JSON
// that reads back; the elements streamed past are those of the tree, in
// its order and at its depths, whenever the document reads; and the text
// reads the same wherever the pieces handed to Qt's reader end in it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/JsonValue.h"
#include "foundation/XmlReader.h"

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
    // document reads as it does alone (a declaration may stand only first).
    const size_t first = std::min(whole.find_first_not_of(" \t\r\n\xEF\xBB\xBF"), whole.size());
    if (whole.substr(first, 5) != "<?xml") {
        const size_t shift = size % 97;
        const std::string padded =
            "<!--" + std::string(XmlReader::kPieceBytes - 7 - shift, '-' + 1) + "-->" + std::string(whole);
        XmlReader moved(padded, XmlReader::Encoding::Ansi, XJsonLimit{});
        XJsonValue same;
        if (moved.ReadDocument(same) != read || (read && same.ToJson() != doc.ToJson()))
            std::abort();
    }
    // Read by namespace, any text reads or fails cleanly.
    XmlReader named(whole, XmlReader::Encoding::Utf8, XJsonLimit{}, XmlReader::Names::ByNamespace);
    XJsonValue byNamespace;
    (void)named.ReadDocument(byNamespace);
    return 0;
}
