/*
 * Routes each message and question to one exchangeable handler, held with its mutex in a slot that
 * all threads share. The variants that take string numbers or JSON first resolve their texts and
 * then end in ShowHtmlQuestion, which copies the handler out of the slot and calls it. With no
 * handler installed the text is stripped of mark-up, written to the error stream and answered with
 * a fixed result. MarkupText and ShownMarkupWord are the two directions of one escaping.
 */
#include "foundation/HtmlMessage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>

#include "foundation/FileSystem.h"
#include "foundation/JsonValue.h"
#include "platform/Cp1252.h"
#include "foundation/Translate.h"

namespace {

struct HandlerSlot {
    std::mutex mutex;
    HtmlMessageHandler handler;
};

HandlerSlot& Slot()
{
    static HandlerSlot slot;
    return slot;
}

/// The text without its mark-up tags, for the error stream.
CString PlainText(const CString& html)
{
    CString text(html);
    // Must come before the tag loop, which would drop "<br>" and join the two lines.
    text.Replace("<br>", "\n");
    CString plain;
    bool inTag = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '<')
            inTag = true;
        else if (c == '>' && inTag)
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    // Entities are read back last: "&lt;b&gt;" ends as the visible text "<b>", while reading it
    // back earlier would make the loop drop it as a tag.
    return ShownMarkupWord(plain);
}

int DefaultHandler(const CString& html, const CString&, UINT style, int)
{
    std::fprintf(stderr, "%s\n", Cp1252ToUtf8(PlainText(html).view()).c_str());
    // The low four bits choose the buttons: 0x34 (warning icon with Yes/No) gives 4 and so the
    // answer 7.
    switch (style & 0xF) {
    case MB_OKCANCEL: return 2;     // IDCANCEL
    case MB_YESNOCANCEL: return 2;  // IDCANCEL
    case MB_YESNO: return 7;        // IDNO
    default: return 1;              // IDOK
    }
}

}  // namespace

HtmlMessageHandler SetHtmlMessageHandler(HtmlMessageHandler handler)
{
    HandlerSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    std::swap(slot.handler, handler);
    return handler;
}

int ShowHtmlQuestion(const CString& html, const CString& buttons, UINT style, int autoCloseSeconds)
{
    HtmlMessageHandler handler;
    {
        HandlerSlot& slot = Slot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        // Copied under the lock but called after its release: the mutex is not recursive, so a
        // handler that shows a box or installs another handler would otherwise block itself.
        handler = slot.handler;
    }
    if (!handler)
        return DefaultHandler(html, buttons, style, autoCloseSeconds);
    return handler(html, buttons, style, autoCloseSeconds);
}

int ShowHtmlMessage(const CString& html, UINT style, int autoCloseSeconds)
{
    return ShowHtmlQuestion(html, CString(), style, autoCloseSeconds);
}

int ShowHtmlMessageId(UINT id, UINT style, int autoCloseSeconds)
{
    return ShowHtmlMessage(LoadStringId(id), style, autoCloseSeconds);
}

int ShowHtmlQuestionButtonsId(const CString& html, UINT buttonsId, UINT style, int autoCloseSeconds)
{
    return ShowHtmlQuestion(html, LoadStringId(buttonsId), style, autoCloseSeconds);
}

int ShowHtmlQuestionIds(UINT textId, UINT buttonsId, UINT style)
{
    return ShowHtmlQuestion(LoadStringId(textId), LoadStringId(buttonsId), style, 0);
}

int ShowFileErrorBox(const CString& path)
{
    const CString error = GetLastErrorText();  // before anything else changes errno
    CString text;
    FormatStringResource(text, 29022, error, path);
    return ShowHtmlMessage(text, MB_ICONWARNING);
}

int ShowHtmlMessageFromJson(const XJsonValue& request)
{
    const CString html = request.HasMember("html") ? request["html"].ToString() : CString();
    const UINT style = request.HasMember("style") ? UINT(request["style"].GetInt()) : MB_ICONWARNING;
    const CString buttons = request.HasMember("buttons") ? request["buttons"].ToString() : CString();
    const int seconds = request.HasMember("autoclose") ? request["autoclose"].GetInt() : 0;
    if (!buttons.IsEmpty())
        return ShowHtmlQuestion(html, buttons, style, seconds);
    return ShowHtmlMessage(html, style, seconds);
}

CString MarkupText(const CString& text)
{
    CString marked(text);
    // "&" goes first; done last it would turn the "&lt;" just written into "&amp;lt;".
    marked.Replace("&", "&amp;");
    marked.Replace("<", "&lt;");
    marked.Replace(">", "&gt;");
    return marked;
}

CString ShownMarkupWord(const CString& word)
{
    if (word.Find('&') < 0)
        return word;
    std::string out;
    const std::string& s = word.str();
    // One pass from left to right, so text that was read back is not read again: "&amp;lt;"
    // becomes "&lt;", not "<".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            const struct { const char* entity; char c; } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
            bool read = false;
            for (const auto& e : kEntities) {
                if (s.compare(i, std::strlen(e.entity), e.entity) == 0) {
                    out += e.c;
                    // The loop's own ++i adds the last step: for "&amp;" at 0, i becomes 4 and
                    // then 5.
                    i += std::strlen(e.entity) - 1;
                    read = true;
                    break;
                }
            }
            if (read)
                continue;
        }
        out += s[i];
    }
    return CString(std::string_view(out));
}
