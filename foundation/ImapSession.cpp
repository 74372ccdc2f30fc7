/*
 * Speaks IMAP through one reused libcurl handle: the public calls build a Request, Perform runs it
 * and turns failures into m_lastError, and the answer's text is then taken apart here.
 * SelectMailbox has to succeed before mails can be listed, searched or fetched, because those
 * calls rely on the state it stored. For attachments, SearchUids gives the uids, FetchOutlines
 * reads the mails' structures without their contents, and FetchParts loads chosen parts by the
 * section numbers and headers of an outline. Names and contents are finally read by ParseMail,
 * which hands the work to the MIME engine.
 */
#include "foundation/ImapSession.h"
#include "foundation/NetworkError.h"

#include "foundation/MailCurl.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/FilePath.h"
#include "foundation/MimeEngine.h"
#include "foundation/ReplyBudget.h"
#include "foundation/ReplyLimit.h"
#include "platform/Cp1252.h"

namespace {

std::string Utf8(const CString& text) { return Cp1252ToUtf8(text.GetString()); }
CString Ansi(const char* utf8) { return utf8 ? CString(Utf8ToCp1252(utf8).c_str()) : CString(); }

/// The lines of \p text without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
    // A final line end adds no empty entry, but a blank line in the middle does: "a\r\n\r\nb\r\n"
    // gives "a", "" and "b".
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

/// The number after \p key (" UID 12"), 0 when there is none.
uint32_t NumberAfter(const std::string& line, const char* key)
{
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return 0;
    // strtoul stops at the first character that is no digit, so "[UIDVALIDITY 17] ok" gives 17. A
    // real 0 looks the same as a missing key; the callers treat both as absent.
    return static_cast<uint32_t>(std::strtoul(line.c_str() + at + std::strlen(key), nullptr, 10));
}

/// The folder name at the end of a LIST reply ("* LIST (..) "/" INBOX").
bool ListName(const std::string& line, std::string& name)
{
    if (!MailLineStartsWith(line, 0, "* LIST "))
        return false;
    size_t pos = line.find(')');
    if (pos == std::string::npos)
        return false;
    pos = line.find_first_not_of(' ', pos + 1);
    if (pos == std::string::npos)
        return false;
    // The delimiter: NIL or a quoted character.
    if (line[pos] == '"') {
        // An escaped delimiter takes two characters: in "\\" the search for the closing quote must
        // start behind both backslashes.
        size_t close = pos + 1;
        if (close < line.size() && line[close] == '\\')
            ++close;
        pos = line.find('"', close + 1);
    } else {
        // Both branches leave pos on the delimiter's last character, so the name starts two
        // further on: in "NIL INBOX" pos is on "L" and pos + 2 on "I".
        pos = line.find(' ', pos) - 1;
    }
    if (pos == std::string::npos || pos + 2 > line.size())
        return false;
    std::string rest = line.substr(pos + 2);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        std::string unquoted;
        for (size_t i = 1; i + 1 < rest.size(); ++i) {
            // The bound keeps the closing quote out of an escape: a backslash directly before it
            // is taken as an ordinary character.
            if (rest[i] == '\\' && i + 2 < rest.size())
                ++i;
            unquoted += rest[i];
        }
        rest = unquoted;
    }
    if (rest.empty() || rest.front() == '{')
        return false;  // a name sent as literal is not offered
    name = rest;
    return true;
}

// One value of an IMAP answer: an atom (NIL, numbers and section names
// such as BODY[2] included), a string (quoted or literal) or a list.
struct ImapNode {
    enum Kind { kAtom, kString, kNil, kList } kind = kNil;
    // For kNil this holds the word NIL as it was sent, not an empty text, so ask kind whether a
    // value is there. It stays empty for a list, whose values are in items.
    std::string text;
    std::vector<ImapNode> items;
};

// A recursive reader over one answer. It keeps a reference to the text, which must therefore
// outlive it. After a failed Read the position can be anywhere inside the broken value;
// ForEachFetch puts it back with Seek.
class ImapReader {
public:
    explicit ImapReader(const std::string& text) : m_s(text) {}
    size_t Pos() const { return m_i; }
    void Seek(size_t pos) { m_i = pos; }
    bool AtEnd() const { return m_i >= m_s.size(); }
    void SkipBlanks()
    {
        while (m_i < m_s.size() && m_s[m_i] == ' ')
            ++m_i;
    }
    /// Moves past the end of the current line.
    void SkipLine()
    {
        const size_t end = m_s.find('\n', m_i);
        m_i = end == std::string::npos ? m_s.size() : end + 1;
    }
    // Reads one value into node, replacing what it held; a list calls this again for its items.
    // False means that the text ended too early, that no value starts here or that lists are
    // nested deeper than 40 levels, the bound on the recursion.
    bool Read(ImapNode& node, int depth = 0)
    {
        SkipBlanks();
        if (m_i >= m_s.size() || depth > 40)
            return false;
        const char c = m_s[m_i];
        node = ImapNode();
        if (c == '(') {
            ++m_i;
            node.kind = ImapNode::kList;
            for (;;) {
                SkipBlanks();
                if (m_i >= m_s.size())
                    return false;
                if (m_s[m_i] == ')') {
                    ++m_i;
                    return true;
                }
                ImapNode item;
                if (!Read(item, depth + 1))
                    return false;
                node.items.push_back(std::move(item));
            }
        }
        if (c == '"') {
            node.kind = ImapNode::kString;
            // A backslash is dropped and the character behind it is taken as it is, so an escaped
            // quote does not end the string.
            for (++m_i; m_i < m_s.size() && m_s[m_i] != '"'; ++m_i) {
                if (m_s[m_i] == '\\' && m_i + 1 < m_s.size())
                    ++m_i;
                node.text += m_s[m_i];
            }
            if (m_i >= m_s.size())
                return false;
            ++m_i;
            return true;
        }
        if (c == '{') {
            const size_t close = m_s.find('}', m_i);
            if (close == std::string::npos)
                return false;
            // A literal: "{5}", a line end, then exactly five bytes. They are taken by count, so
            // line breaks, quotes or parentheses inside do not matter, and an answer that ends
            // before the count is reached is refused.
            const size_t length = std::strtoul(m_s.c_str() + m_i + 1, nullptr, 10);
            size_t start = close + 1;
            if (start < m_s.size() && m_s[start] == '\r')
                ++start;
            if (start < m_s.size() && m_s[start] == '\n')
                ++start;
            if (start + length > m_s.size())
                return false;
            node.kind = ImapNode::kString;
            node.text = m_s.substr(start, length);
            m_i = start + length;
            return true;
        }
        // An atom; a section in brackets belongs to it, blanks and all.
        const size_t start = m_i;
        // "BODY[HEADER.FIELDS (DATE)]" must come out as one atom, so blanks and parentheses end it
        // only outside the brackets.
        int brackets = 0;
        while (m_i < m_s.size()) {
            const char d = m_s[m_i];
            if (d == '[')
                ++brackets;
            else if (d == ']')
                --brackets;
            else if (brackets <= 0 && (d == ' ' || d == '(' || d == ')' || d == '\r' || d == '\n'))
                break;
            ++m_i;
        }
        // Nothing was consumed, for example at a line end or a stray ")". Failing here keeps the
        // list loop above from going round without progress.
        if (m_i == start)
            return false;
        node.text = m_s.substr(start, m_i - start);
        node.kind = strcasecmp(node.text.c_str(), "NIL") == 0 ? ImapNode::kNil : ImapNode::kAtom;
        return true;
    }

private:
    const std::string& m_s;
    size_t m_i = 0;
};

/// Calls \p onFetch with the item list of every "* n FETCH (...)" answer.
template <typename OnFetch>
void ForEachFetch(const std::string& answer, OnFetch onFetch)
{
    ImapReader reader(answer);
    while (!reader.AtEnd()) {
        // Kept because a failed Read may stop anywhere, even some lines further on; a line that is
        // no FETCH answer is skipped from its own start. Either way SkipLine moves on, so the loop
        // ends.
        const size_t lineStart = reader.Pos();
        ImapNode star, number, word, items;
        if (reader.Read(star) && star.text == "*" && reader.Read(number) && reader.Read(word) &&
            strcasecmp(word.text.c_str(), "FETCH") == 0 && reader.Read(items) && items.kind == ImapNode::kList) {
            onFetch(items);
            // The list may have spanned several lines through its literals; the position is behind
            // its ")" and only the rest of that line is left.
            reader.SkipLine();
            continue;
        }
        reader.Seek(lineStart);
        reader.SkipLine();
    }
}

// Takes the list as key, value, key, value and compares keys ignoring case. The result points into
// items and is valid only as long as they are; a last key without a value is not found.
const ImapNode* FetchItem(const ImapNode& items, const char* key)
{
    for (size_t i = 0; i + 1 < items.items.size(); i += 2)
        if (strcasecmp(items.items[i].text.c_str(), key) == 0)
            return &items.items[i + 1];
    return nullptr;
}

// A header parameter list from the structure's (key value ...) list.
std::string HeaderParameters(const ImapNode& list)
{
    // The list ("name" "a.pdf") becomes ; name="a.pdf", ready to follow a header's value. NIL, or
    // anything else that is no list, gives an empty text.
    std::string out;
    if (list.kind != ImapNode::kList)
        return out;
    for (size_t i = 0; i + 1 < list.items.size(); i += 2) {
        const std::string& key = list.items[i].text;
        std::string value = list.items[i + 1].text;
        // A line break would start another header line in the text built here, and the listed
        // characters would break the key, so such a pair is left out and the others are kept.
        if (key.empty() || key.find_first_of(" \r\n;=\"") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            continue;
        if (key.back() == '*') {
            out += "; " + key + "=" + value;   // an RFC 2231 value stands unquoted
            continue;
        }
        std::string quoted;
        for (const char c : value) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        out += "; " + key + "=\"" + quoted + "\"";
    }
    return out;
}

// Types, encodings and dispositions go unquoted into a header, so only characters that need no
// quoting pass. Empty text fails too.
bool IsPlainToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '+'))
            return false;
    return true;
}

// The parts with a file name of a body structure, numbered as BODY[...] wants.
void CollectOutlineParts(const ImapNode& node, const std::string& section, std::vector<ImapPartOutline>& parts,
                         int depth)
{
    if (node.kind != ImapNode::kList || node.items.empty() || depth > 20)
        return;
    // A multipart starts with its children, a single part with its type name. Children count from
    // 1 behind the parent's number: the first child of part 2 is "2.1". The first item that is no
    // list is the multipart's subtype and ends the children.
    if (node.items[0].kind == ImapNode::kList) {
        int number = 1;
        for (const ImapNode& child : node.items) {
            if (child.kind != ImapNode::kList)
                break;
            const std::string childSection =
                section.empty() ? std::to_string(number) : section + "." + std::to_string(number);
            CollectOutlineParts(child, childSection, parts, depth + 1);
            ++number;
        }
        return;
    }
    // A single part has at least type, subtype, parameters, id, description, encoding and size, in
    // that order, so the encoding is item 5.
    if (node.items.size() < 7)
        return;
    const std::string type = node.items[0].text, subtype = node.items[1].text, encoding = node.items[5].text;
    if (!IsPlainToken(type) || !IsPlainToken(subtype))
        return;
    if (strcasecmp(type.c_str(), "MESSAGE") == 0 && strcasecmp(subtype.c_str(), "RFC822") == 0)
        return;   // a forwarded mail's own attachments are not this mail's
    // The optional fields start with a checksum, then the disposition. A PDF has its disposition
    // at item 8, a text part at item 9, because its line count comes first.
    size_t extension = 7;
    if (strcasecmp(type.c_str(), "TEXT") == 0)
        ++extension;   // the line count
    std::string header = "MIME-Version: 1.0\r\nContent-Type: " + type + "/" + subtype + HeaderParameters(node.items[2]) +
                         "\r\n";
    if (IsPlainToken(encoding))
        header += "Content-Transfer-Encoding: " + encoding + "\r\n";
    if (node.items.size() > extension + 1) {
        const ImapNode& disposition = node.items[extension + 1];
        if (disposition.kind == ImapNode::kList && disposition.items.size() >= 1 &&
            IsPlainToken(disposition.items[0].text))
            header += "Content-Disposition: " + disposition.items[0].text +
                      (disposition.items.size() >= 2 ? HeaderParameters(disposition.items[1]) : std::string()) + "\r\n";
    }
    ImapPartOutline part;
    // A mail that is no multipart gives its only part no number in the structure; that part is
    // fetched as 1.
    part.section = section.empty() ? "1" : section;
    part.header = header;
    ParsedMail parsed;
    // The header alone, closed by an empty line, is parsed like a mail, so the name is made by the
    // same rules as for a whole mail. A part for which ParseMail reports no attachment is not
    // offered.
    if (!ParseMail(header + "\r\n", false, parsed) || parsed.attachments.empty())
        return;
    part.name = parsed.attachments.front().name;
    parts.push_back(std::move(part));
}

}  // namespace

// Makes a protocol line fit for the log. inAuth carries the state from line to line: AUTHENTICATE
// sets it, the client's following answers are then replaced whole, and the first server line that
// does not start with "+" clears it. Lines must therefore come in their order and with the same
// flag.
std::string MaskImapLogLine(const std::string& line, bool fromClient, bool& inAuth, const std::string& secret)
{
    std::string out = line;
    if (fromClient) {
        const size_t space = out.find(' ');
        const size_t command = space == std::string::npos ? 0 : space + 1;
        if (MailLineStartsWith(out, command, "AUTHENTICATE ")) {
            // "AUTHENTICATE " has 13 characters, so this finds the end of the mechanism: "A1
            // AUTHENTICATE PLAIN xyz" is logged as "A1 AUTHENTICATE PLAIN ***".
            const size_t mechanismEnd = out.find(' ', command + 13);
            out = out.substr(0, mechanismEnd == std::string::npos ? out.size() : mechanismEnd) + " ***";
            inAuth = true;
        } else if (MailLineStartsWith(out, command, "LOGIN ")) {
            out = out.substr(0, command + 5) + " ***";
        } else if (inAuth) {
            out = "***";  // an answer to the server's challenge
        }
    } else if (inAuth && !MailLineStartsWith(out, 0, "+")) {
        inAuth = false;
    }
    MaskMailSecret(out, secret);
    return out;
}

// One exchange with the server. The address and a command or an upload go in; Perform fills body
// and headers. With neither command nor upload libcurl downloads what the address names, which is
// how mails and parts are fetched.
struct CImapSession::Request {
    Request() = default;
    Request(std::string address, std::string command) : url(std::move(address)), custom(std::move(command)) {}

    std::string url;
    std::string custom;
    // Borrowed: the text must stay alive until Perform has returned.
    const std::string* upload = nullptr;
    std::string body;
    std::string headers;
    /// Set: the server's answer lines as they came, literals included
    /// (libcurl hands a custom command only the lines starting with "*").
    std::string* raw = nullptr;
};

namespace {

struct CaptureSink {
    MailLogSink* log;
    std::string* raw;
};

// The answer's lines go to the capture; of them only the tagged result
// reaches the log (not the mails' contents).
int CaptureMailProtocol(CURL* curl, curl_infotype type, char* data, size_t size, void* user)
{
    auto* sink = static_cast<CaptureSink*>(user);
    if (type == CURLINFO_HEADER_IN) {
        sink->raw->append(data, size);
        // Only a line that starts with "A" and a digit, such as "A001 OK", goes on to the log. The
        // size is tested first, since data is not zero-terminated.
        if (size < 2 || data[0] != 'A' || !std::isdigit(static_cast<unsigned char>(data[1])))
            return 0;
    }
    return LogMailProtocol(curl, type, data, size, sink->log);
}

/// \p folderUrl with the UIDVALIDITY the server must still have: it refuses
/// the request when a uid may now name another mail.
std::string WithValidity(const std::string& folderUrl, uint32_t uidValidity)
{
    return folderUrl + ";UIDVALIDITY=" + std::to_string(uidValidity);
}

/// Whether the MIME module, which reads the fetched mails, is there; else
/// false with its text in \p error.
bool HasMimeEngine(CString& error)
{
    if (GetMimeEngine())
        return true;
    error = MimeModuleMissingText();
    return false;
}

/// Marks mail \p uid unread again (reading it marked it read).
std::string MarkUnreadCommand(uint32_t uid) { return "UID STORE " + std::to_string(uid) + " -FLAGS.SILENT (\\Seen)"; }

}  // namespace

CImapSession::CImapSession() = default;

CImapSession::~CImapSession() { Disconnect(); }

// Used from the next Perform on, which sets the options anew for each request; nothing is sent
// here.
void CImapSession::SetConnection(const ImapConnection& connection) { m_connection = connection; }

// Also ends the selection: the fetching calls return false until SelectMailbox succeeds again. The
// next Perform makes a new handle. A second call finds no handle to release.
void CImapSession::Disconnect()
{
    if (m_curl)
        m_engine->EasyCleanup(m_curl);
    m_curl = nullptr;
    m_loggedIn = false;
    m_selected.Empty();
}

// Ends in "/", so that FolderUrl can append a folder directly. On its own the address names no
// folder, which is what Login and ListFolders need.
std::string CImapSession::BaseUrl() const
{
    return std::string(m_connection.implicitTls ? "imaps://" : "imap://") + Utf8(m_connection.host) + ":" +
           std::to_string(m_connection.port) + "/";
}

std::string CImapSession::FolderUrl(const CString& folder) const
{
    const ICurlEngine* engine = GetCurlEngine();
    if (!engine)
        return BaseUrl();   // not used: the transfer fails without the engine
    const std::string name = Utf8(folder);
    // Escaping keeps a blank, "/" or "?" in a folder name from being read as part of the address:
    // "A/B" becomes "A%2FB".
    char* escaped = engine->Escape(name.c_str(), static_cast<int>(name.size()));
    std::string url = BaseUrl() + (escaped ? escaped : "");
    engine->Free(escaped);
    return url;
}

// Runs one request. It clears the last error and the too-large mark first, so both describe this
// request alone; that is why MarkUnread has to save them. On true, body and headers hold the
// answer.
bool CImapSession::Perform(Request& request)
{
    m_lastError.Empty();
    m_replyTooLarge = false;
    // These characters would end the host inside the address or turn the text before them into a
    // user name, so the address would no longer mean the host that was entered.
    if (m_connection.host.IsEmpty() || m_connection.host.FindOneOf("/?#@ \r\n") >= 0) {
        m_lastError = "Kein gültiger IMAP-Server angegeben.";
        return false;
    }
    // The handle is made once and kept, because the open connection with its login and selected
    // folder lives in it.
    if (!m_curl) {
        m_engine = GetCurlEngine();
        if (!m_engine) {
            m_lastError = MissingCurlModuleMessage();
            return false;
        }
        m_curl = m_engine->EasyInit();
    }
    CURL* curl = m_curl;
    if (!curl) {
        m_lastError = "no IMAP session";
        return false;
    }
    // Removes the previous request's options, such as an upload or a custom command, but keeps the
    // open connection.
    m_engine->EasyReset(curl);
    MailCurlConnection connection = MailCurlConnectionOf(m_connection, "imap,imaps");
    connection.url = request.url;
    connection.loginWithoutUser = true;   // the server refuses it, not the program
    MailLogSink log{&m_log, connection.secret, &MaskImapLogLine};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    MailUpload upload{request.upload};
    // The answer's lines go to the capture when the request wants them as they came.
    CaptureSink capture{&log, request.raw};
    CurlOptions set(*m_engine, curl);
    if (request.raw)
        SetMailCurlOptions(set, connection, errorBuffer, &CaptureMailProtocol, &capture);
    else
        SetMailCurlOptions(set, connection, errorBuffer, &LogMailProtocol, &log);
    if (!request.custom.empty())
        set(CURLOPT_CUSTOMREQUEST, request.custom.c_str());
    if (request.upload) {
        set(CURLOPT_UPLOAD, 1L);
        set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.upload->size()));
        set(CURLOPT_READFUNCTION, &ReadMailUpload);
        set(CURLOPT_READDATA, &upload);
    }
    // A fetched mail (a literal announced past the limit is refused before
    // its bytes come) and the answer lines each within the limit.
    ReplyBudget mailBudget(m_connection.replyLimit);
    // Two separate counts: a mail's body has the full limit, the answer lines the smaller of that
    // limit and kMailAnswerLines.
    ReplyBudget linesBudget(std::min(m_connection.replyLimit, ReplyLimit::kMailAnswerLines));
    BudgetedText body{&request.body, &mailBudget};
    BudgetedText headers{&request.headers, &linesBudget};
    set(CURLOPT_WRITEFUNCTION, &WriteBudgetedText);
    set(CURLOPT_WRITEDATA, &body);
    set(CURLOPT_HEADERFUNCTION, &WriteBudgetedText);
    set(CURLOPT_HEADERDATA, &headers);
    RefuseAnnouncedPastBudget(set, mailBudget);
    if (!set.ok()) {
        m_lastError = "IMAP set-up failed";
        return false;
    }
    const CURLcode rc = m_engine->EasyPerform(curl);
    // Asked before rc is looked at, so that an answer past a limit is reported as too large and
    // not as a network error.
    m_replyTooLarge = mailBudget.EndedTransfer(rc) || linesBudget.IsRefused();
    if (m_replyTooLarge) {
        // Nothing of a cut answer is used; libcurl has closed the connection.
        request.body.clear();
        request.headers.clear();
        if (request.raw)
            request.raw->clear();
        const ReplyBudget& refused = linesBudget.IsRefused() ? linesBudget : mailBudget;
        m_lastError = ReplyTooLargeMessage(m_connection.host, "IMAP", refused.GetLimit());
        return false;
    }
    if (rc != CURLE_OK) {
        m_lastError = NetworkErrorMessage(long(rc), m_connection.host, "IMAP",
                                          MailCurlErrorText(*m_engine, rc, errorBuffer));
        // After these errors the login no longer counts, so the next Login sends a request again.
        // Other errors leave the mark as it was.
        if (rc == CURLE_LOGIN_DENIED || rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
            rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_USE_SSL_FAILED || rc == CURLE_SSL_CONNECT_ERROR ||
            rc == CURLE_OPERATION_TIMEDOUT)
            m_loggedIn = false;
        return false;
    }
    m_loggedIn = true;
    return true;
}

bool CImapSession::Login()
{
    if (m_loggedIn)
        return true;
    // A command without effect is enough, since libcurl connects and logs in before sending it.
    // m_loggedIn saves the round trip on later calls.
    Request request{BaseUrl(), "NOOP"};
    return Perform(request);
}

bool CImapSession::ListFolders(CStringArray& names)
{
    names.RemoveAll();
    Request request{BaseUrl(), "LIST \"\" \"*\""};
    if (!Perform(request))
        return false;
    // Lines that ListName cannot read are passed over without an error, so the list can be shorter
    // than the server's answer.
    for (const std::string& line : Lines(request.body)) {
        std::string name;
        if (ListName(line, name))
            names.Add(Ansi(name.c_str()));
    }
    return true;
}

bool CImapSession::SelectMailbox(const CString& folder)
{
    // curl selects the folder named in the address; a NOOP there gives the
    // folder's UIDVALIDITY in the server's answer to the selection.
    Disconnect();   // a new selection, so that the answer is seen
    Request request{FolderUrl(folder), "NOOP"};
    if (!Perform(request))
        return false;
    // Reset here, so that a value from an earlier folder cannot pass for this one's. A line "* OK
    // [UIDVALIDITY 17]" gives 17; if no line has a number, the selection counts as failed and
    // m_selected stays empty.
    m_uidValidity = 0;
    for (const std::string& line : Lines(request.headers))
        if (uint32_t validity = NumberAfter(line, "[UIDVALIDITY "))
            m_uidValidity = validity;
    if (m_uidValidity == 0) {
        m_lastError = "Der Ordner konnte nicht geöffnet werden.";
        return false;
    }
    m_selected = folder;
    return true;
}

bool CImapSession::FetchUids(std::vector<ImapUidFlags>& mails)
{
    mails.clear();
    if (m_selected.IsEmpty())
        return false;
    Request request{FolderUrl(m_selected), "UID FETCH 1:* (UID FLAGS)"};
    if (!Perform(request))
        return false;
    for (const std::string& line : Lines(request.body)) {
        // rfind with position 0 tests only the start of the line. "* 3 FETCH (UID 42 FLAGS
        // (\Seen))" gives uid 42, seen; an answer without a uid is dropped below.
        if (line.rfind("* ", 0) != 0 || line.find(" FETCH ") == std::string::npos)
            continue;
        ImapUidFlags mail;
        mail.uid = NumberAfter(line, "UID ");
        mail.seen = line.find("\\Seen") != std::string::npos;
        if (mail.uid != 0)
            mails.push_back(mail);
    }
    std::sort(mails.begin(), mails.end(), [](const ImapUidFlags& a, const ImapUidFlags& b) { return a.uid < b.uid; });
    return true;
}

bool CImapSession::FetchMail(uint32_t uid, bool keepUnread, std::string& raw)
{
    raw.clear();
    if (m_selected.IsEmpty() || uid == 0)
        return false;
    // Stays true when keepUnread is not asked for, so that no unread mark is sent afterwards.
    bool wasSeen = true;
    if (keepUnread) {
        // Has to come before the fetch, which itself can set \Seen and would hide whether the mail
        // was unread.
        Request flags{FolderUrl(m_selected), "UID FETCH " + std::to_string(uid) + " (FLAGS)"};
        if (!Perform(flags))
            return false;
        if (flags.body.find(" FETCH ") == std::string::npos) {
            m_lastError = "Die Nachricht ist nicht mehr vorhanden.";
            return false;
        }
        wasSeen = flags.body.find("\\Seen") != std::string::npos;
    }
    // The UIDVALIDITY in the address makes the server refuse the fetch when
    // the uid now names another mail.
    Request fetch;
    fetch.url = WithValidity(FolderUrl(m_selected), m_uidValidity) + ";UID=" + std::to_string(uid);
    const bool fetched = Perform(fetch);
    // Set before MarkUnread runs, which saves this text and puts it back.
    if (fetched && fetch.body.empty())
        m_lastError = "Die Nachricht ist nicht mehr vorhanden.";
    if (!wasSeen)
        MarkUnread(uid);   // also after a fetch that was cut off: the server may have marked it read
    if (!fetched || fetch.body.empty())
        return false;
    raw = std::move(fetch.body);
    return true;
}

void CImapSession::MarkUnread(uint32_t uid)
{
    // Only the read mark is at stake: the failure told is the one before.
    const CString error = m_lastError;
    const bool tooLarge = m_replyTooLarge;
    Request unread{FolderUrl(m_selected), MarkUnreadCommand(uid)};
    // The result is ignored: if this fails, the mail may stay marked as read, but the outcome told
    // to the caller does not change.
    Perform(unread);
    m_lastError = error;
    m_replyTooLarge = tooLarge;
}

bool CImapSession::AppendMail(const CString& folder, const std::string& mime)
{
    Request request;
    request.url = FolderUrl(folder);
    // Only pointed to, and sent before this method returns. An upload to a folder's address
    // appends the mail there, so SelectMailbox is not needed first.
    request.upload = &mime;
    return Perform(request);
}

std::vector<ImapMailOutline> ParseFetchOutlines(const std::string& answer)
{
    std::vector<ImapMailOutline> outlines;
    ForEachFetch(answer, [&outlines](const ImapNode& items) {
        const ImapNode* uid = FetchItem(items, "UID");
        const ImapNode* structure = FetchItem(items, "BODYSTRUCTURE");
        const ImapNode* envelope = FetchItem(items, "ENVELOPE");
        const ImapNode* flags = FetchItem(items, "FLAGS");
        // Flags and envelope may be missing, but without a uid the mail cannot be fetched later,
        // and without a structure there are no parts to list.
        if (!uid || !structure)
            return;
        ImapMailOutline outline;
        outline.uid = static_cast<uint32_t>(std::strtoul(uid->text.c_str(), nullptr, 10));
        if (outline.uid == 0)
            return;
        if (flags && flags->kind == ImapNode::kList)
            for (const ImapNode& flag : flags->items)
                outline.seen = outline.seen || strcasecmp(flag.text.c_str(), "\\Seen") == 0;
        // The envelope's date, subject and first sender, read as a header.
        if (envelope && envelope->kind == ImapNode::kList && envelope->items.size() >= 3) {
            std::string header;
            auto plain = [](const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; };
            if (envelope->items[0].kind == ImapNode::kString && plain(envelope->items[0].text))
                header += "Date: " + envelope->items[0].text + "\r\n";
            if (envelope->items[1].kind == ImapNode::kString && plain(envelope->items[1].text))
                header += "Subject: " + envelope->items[1].text + "\r\n";
            const ImapNode& from = envelope->items[2];
            if (from.kind == ImapNode::kList && !from.items.empty() && from.items[0].kind == ImapNode::kList &&
                from.items[0].items.size() >= 4) {
                // An address is a list of name, route, mailbox and host, hence items 2 and 3.
                const std::string mailbox = from.items[0].items[2].text, host = from.items[0].items[3].text;
                if (!mailbox.empty() && plain(mailbox) && plain(host) && mailbox.find_first_of("<> ") == std::string::npos &&
                    host.find_first_of("<> ") == std::string::npos)
                    header += "From: <" + mailbox + (host.empty() ? "" : "@" + host) + ">\r\n";
            }
            ParsedMail parsed;
            // The same reader as for whole mails, so subject and date come out alike. If it fails,
            // these fields keep their defaults and the mail is still listed.
            if (ParseMail(header + "\r\n", false, parsed)) {
                outline.fromAddress = parsed.fromAddress;
                outline.subject = parsed.subject;
                outline.hasDate = parsed.hasDate;
                outline.year = parsed.year;
                outline.month = parsed.month;
                outline.day = parsed.day;
                outline.hour = parsed.hour;
                outline.minute = parsed.minute;
            }
        }
        CollectOutlineParts(*structure, std::string(), outline.parts, 0);
        outlines.push_back(std::move(outline));
    });
    return outlines;
}

bool CImapSession::SearchUids(std::vector<uint32_t>& uids)
{
    // One answer line for all of them.
    uids.clear();
    if (m_selected.IsEmpty())
        return false;
    Request request{WithValidity(FolderUrl(m_selected), m_uidValidity), "UID SEARCH ALL"};
    if (!Perform(request))
        return false;
    for (const std::string& line : Lines(request.body)) {
        if (line.rfind("* SEARCH", 0) != 0)
            continue;
        // "* SEARCH" has 8 characters. From "* SEARCH 7 4 7" the loop reads 7, 4 and 7, as strtoul
        // skips the blanks; sorting and removing duplicates then leave 4 and 7.
        const char* p = line.c_str() + 8;
        while (*p) {
            char* end = nullptr;
            const unsigned long uid = std::strtoul(p, &end, 10);
            // No digit was read, so p would stay in place and the loop would not end.
            if (end == p)
                break;
            // unsigned long can be wider than 32 bits; a larger number is dropped and not cut down
            // to the uid of some other mail.
            if (uid > 0 && uid <= 0xFFFFFFFFul)
                uids.push_back(static_cast<uint32_t>(uid));
            p = end;
        }
    }
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    return true;
}

bool CImapSession::FetchOutlines(const std::vector<uint32_t>& uids, std::vector<ImapMailOutline>& outlines)
{
    outlines.clear();
    if (m_selected.IsEmpty())
        return false;
    // A command with an empty set would be invalid, and there is nothing to ask.
    if (uids.empty())
        return true;
    if (!HasMimeEngine(m_lastError))
        return false;   // a mail's parts would not be seen: nothing is looked at
    std::string set;
    for (const uint32_t uid : uids)
        set += (set.empty() ? "" : ",") + std::to_string(uid);
    Request request{WithValidity(FolderUrl(m_selected), m_uidValidity),
                    "UID FETCH " + set + " (UID FLAGS ENVELOPE BODYSTRUCTURE)"};
    std::string raw;
    request.raw = &raw;
    if (!Perform(request))
        return false;
    // A uid that the server does not answer for has no entry, and the order is the server's: match
    // outlines by uid, not by their position in uids.
    outlines = ParseFetchOutlines(raw);
    return true;
}

// All or nothing: on true contents[i] belongs to parts[i], otherwise contents is empty. The parts
// must be outlines of this same mail, and wasSeen its state before the call, as ImapMailOutline's
// seen gives it.
bool CImapSession::FetchParts(uint32_t uid, const std::vector<ImapPartOutline>& parts, std::vector<std::string>& contents,
                              bool wasSeen)
{
    contents.clear();
    if (m_selected.IsEmpty() || uid == 0 || parts.empty() || !HasMimeEngine(m_lastError))
        return false;
    // Each part as the download of its own address (its bytes are not
    // answer lines then); the UIDVALIDITY makes the server refuse a uid
    // that names another mail now.
    bool ok = true;
    for (const ImapPartOutline& part : parts) {
        Request fetch;
        fetch.url = WithValidity(FolderUrl(m_selected), m_uidValidity) + ";UID=" + std::to_string(uid) +
                    ";SECTION=" + part.section;
        ParsedMail decoded;
        // The server sends the part's bytes still encoded. The outline's header in front makes a
        // one-part mail of them, so that ParseMail can undo the encoding, for instance base64.
        if (!Perform(fetch) || fetch.body.empty() || !ParseMail(part.header + "\r\n" + fetch.body, true, decoded) ||
            decoded.attachments.empty()) {
            ok = false;
            break;
        }
        contents.push_back(std::move(decoded.attachments.front().content));
    }
    // Once after the loop and also when a part failed, since the parts read before it may have set
    // the mark.
    if (!wasSeen)
        MarkUnread(uid);   // reading a part marks the mail read: an unread one stays unread
    if (!ok) {
        contents.clear();
        // Still empty when the last request succeeded but brought no bytes or nothing that
        // ParseMail could use; a failed Perform has set its own text.
        if (m_lastError.IsEmpty())
            m_lastError = "Die Nachricht ist nicht mehr vorhanden.";
        return false;
    }
    return true;
}

bool ParseMail(const std::string& raw, bool withContent, ParsedMail& mail)
{
    // Emptied first, so that a false result leaves no data of an earlier mail behind.
    mail = ParsedMail();
    const IMimeEngine* engine = GetMimeEngine();
    MimeMailIn in;
    if (!engine || !engine->Parse(raw, withContent, in))
        return false;
    mail.fromAddress = Ansi(in.fromAddress.c_str());
    mail.subject = Ansi(in.subject.c_str());
    mail.hasDate = in.hasDate;
    mail.year = in.year;
    mail.month = in.month;
    mail.day = in.day;
    mail.hour = in.hour;
    mail.minute = in.minute;
    for (MimeMailIn::Attachment& part : in.attachments) {
        ParsedMailAttachment attachment;
        // No folder or drive part of a mail may reach a file path.
        attachment.name = GetFileNamePart(Ansi(part.name.c_str()));
        attachment.name.Replace('/', '_');
        // Such a name cannot stand for a file, so the attachment is left out and the list can be
        // shorter than what the engine found. The callers therefore test for an empty list before
        // they use front().
        if (attachment.name.IsEmpty() || attachment.name == "." || attachment.name == "..")
            continue;
        attachment.content = std::move(part.content);
        mail.attachments.push_back(std::move(attachment));
    }
    return true;
}
