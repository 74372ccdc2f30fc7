// HTTPS GET and download of the online update, and the signature check of a
// downloaded file.
#include "foundation/UpdateHttp.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <vector>

#include "foundation/CurlEngine.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/NetworkError.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplyBudget.h"
#include "foundation/ReplyLimit.h"

namespace {

// The maker's update signing key (Ed25519). Its private half never leaves
// the release machine.
constexpr const char* kBuiltInUpdateKey =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAgCJHcjK5uNCYCuSHgZ1lyVG/6JL1ZXBvV2F5Ne7Zi4c=\n"
    "-----END PUBLIC KEY-----\n";

CString TestSetting(const char* key)
{
    return ReadIniString("test", key, "", GetSettingsFile("settings.ini"));
}

/// "https://host:port/base/" + path; empty when the server is not https.
CString SecureUrl(const CString& server, const CString& path)
{
    CString url = server;
    url.Trim();
    if (url.Left(8).CompareNoCase("https://") != 0)
        return CString();
    if (url.Right(1) != "/" && !path.IsEmpty() && path.Left(1) != "/")
        url += '/';
    return url + path;
}

/// The host of \p url, for the user's message.
CString UpdateHostOf(const CString& url)
{
    CString host = url;
    host.Trim();
    const int scheme = host.Find("://");
    if (scheme >= 0)
        host = host.Mid(scheme + 3);
    const int end = host.FindOneOf(":/");
    return end < 0 ? host : host.Left(end);
}

/// Bytes of a body's start kept to tell a page from the file: enough for
/// "<!DOCTYPE html" in UTF-16 behind a mark and some blank lines.
constexpr size_t kStartKept = 256;

struct Transfer {
    explicit Transfer(int64_t limit) : budget(limit) {}
    std::string* body = nullptr;            // GET: the body
    std::ofstream* file = nullptr;          // download: the target
    const DownloadProgress* progress = nullptr;
    const std::atomic<int>* stop = nullptr;
    ReplyBudget budget;                     // on disk as in memory: bounded
    bool tooLarge = false;                  // ended for the size of the reply
    std::string contentType;                // of the last reply, lower case
    std::string start;                      // the body's first bytes (kStartKept)
};

/// CURLOPT_HEADERFUNCTION: keeps the Content-Type of the last reply (a
/// redirect's headers come before those of its target).
size_t ReadHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    for (char& c : line)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.starts_with("http/"))
        t->contentType.clear();
    else if (line.starts_with("content-type:")) {
        const size_t first = line.find_first_not_of(" \t\r\n", 13);
        const size_t last = line.find_last_not_of(" \t\r\n");
        t->contentType = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    }
    return n;
}

/// Whether the media type \p type (lower case, maybe with parameters) is
/// text for a person or a browser: text of any kind, or markup or script.
bool IsTextualType(const std::string& type)
{
    std::string media = type.substr(0, type.find(';'));
    media.erase(media.find_last_not_of(" \t") + 1);
    if (media.starts_with("text/"))
        return true;
    for (const char* textual : {"application/xhtml+xml", "application/xml", "application/json",
                                "application/javascript", "application/ecmascript"})
        if (media == textual)
            return true;
    return media.ends_with("+xml") || media.ends_with("+json");
}

/// The first bytes of a body as the text they begin, lower case: a UTF-8 or
/// UTF-16 byte-order mark is dropped and UTF-16 is read as such (up to its
/// first character beyond ASCII); no mark, the bytes themselves.
std::string StartAsText(const std::string& start)
{
    const auto byte = [&start](size_t i) { return static_cast<unsigned char>(start[i]); };
    std::string text;
    if (start.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        for (size_t i = 2; i + 1 < start.size(); i += 2) {
            const unsigned char low = little ? byte(i) : byte(i + 1);
            const unsigned char high = little ? byte(i + 1) : byte(i);
            if (high != 0 || low == 0 || low >= 0x80)
                break;
            text += static_cast<char>(low);
        }
    } else {
        text = start.starts_with("\xEF\xBB\xBF") ? start.substr(3) : start;
    }
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// Not the file asked for, but what a proxy or a network's login sends in
/// its place: text by its type (a page, a notice), or a page for a browser
/// by its start whatever its type says, also behind a byte-order mark. An
/// installer or a signature comes as bytes (application/octet-stream or
/// without a type) and never begins as an HTML page.
bool IsNotTheFile(const Transfer& t)
{
    if (IsTextualType(t.contentType))
        return true;
    const std::string text = StartAsText(t.start);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    const std::string_view page = std::string_view(text).substr(first);
    return page.starts_with("<!doctype html") || page.starts_with("<html");
}

size_t WriteBlock(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->stop && t->stop->load())
        return 0;   // ends the transfer with an error
    if (!t->budget.Take(n))
        return 0;
    if (t->start.size() < kStartKept)
        t->start.append(data, std::min(n, kStartKept - t->start.size()));
    if (t->body)
        t->body->append(data, n);
    if (t->file && !t->file->write(data, static_cast<std::streamsize>(n)))
        return 0;
    if (t->progress && *t->progress)
        (*t->progress)(t->budget.GetTaken());
    return n;
}

// Called by the transfer about once a second and with every block, also
// while no data arrives: a set stop flag ends a hanging transfer at once,
// as does a size announced past the limit.
int CheckStop(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (!t->budget.Announce(dltotal))
        return 1;
    return t->stop && t->stop->load() ? 1 : 0;
}

/// One verified https GET into \p t; true when a whole reply came: a status
/// of 200 to 299 (a body shorter than its Content-Length is a failed
/// transfer already).
bool Perform(const CString& url, Transfer& t, long totalTimeoutMs)
{
    if (url.IsEmpty())
        return false;
    // Without the network module the check fails; the user is told once, and
    // never by the check that runs at start in the background.
    const ICurlEngine* engine = GetCurlEngine();
    CURL* curl = engine ? engine->EasyInit() : nullptr;
    if (!curl)
        return false;
    const CString caFile = TestSetting(kTestOnlyUpdateCaFile);
    CurlOptions set(*engine, curl);
    set(CURLOPT_URL, url.GetString());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_USERAGENT, "pelmarot/1.0");
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.IsEmpty())
        set(CURLOPT_CAINFO, caFile.GetString());
    set(CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    set(CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_WRITEFUNCTION, &WriteBlock);
    set(CURLOPT_WRITEDATA, &t);
    set(CURLOPT_HEADERFUNCTION, &ReadHeader);
    set(CURLOPT_HEADERDATA, &t);
    set(CURLOPT_MAXFILESIZE_LARGE, t.budget.GetLimit());
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &CheckStop);
    set(CURLOPT_XFERINFODATA, &t);
    const CURLcode rc = set.ok() ? engine->EasyPerform(curl) : CURLE_FAILED_INIT;
    long status = 0;
    engine->GetLong(curl, CURLINFO_RESPONSE_CODE, &status);
    engine->EasyCleanup(curl);
    t.tooLarge = t.budget.EndedTransfer(rc);
    return rc == CURLE_OK && status >= 200 && status < 300;
}

/// The message for a transfer of \p server refused for its size, into
/// \p tooLarge when wanted.
void TellTooLarge(const Transfer& t, const CString& server, CString* tooLarge)
{
    if (t.tooLarge && tooLarge)
        *tooLarge = ReplyTooLargeMessage(UpdateHostOf(server), "HTTP", t.budget.GetLimit());
}

bool Get(const CString& server, const CString& path, CString& out, bool everyByte,
         const std::atomic<int>* stop = nullptr, CString* tooLarge = nullptr)
{
    std::string body;
    Transfer t(ReplyLimit::kUpdateInfo);
    t.body = &body;
    t.stop = stop;
    // The status line alone, or a status without a body, is no answer.
    if (!Perform(SecureUrl(server, path), t, 30000) || body.empty()) {
        TellTooLarge(t, server, tooLarge);
        return false;
    }
    for (const char c : body) {
        const auto b = static_cast<unsigned char>(c);
        if (everyByte ? b != 0 : (b >= 10 && b <= 127))
            out += c;
    }
    return true;
}

std::vector<unsigned char> ReadAll(const CString& path)
{
    std::ifstream in(ToFsPath(path), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool HttpGet(const CString& server, const CString& path, CString& out)
{
    return Get(server, path, out, false);
}

bool HttpGetAll(const CString& server, const CString& path, CString& out)
{
    return Get(server, path, out, true);
}

bool HttpGet(const CString& server, const CString& path, CString& out, const std::atomic<int>* stop,
             CString* tooLarge)
{
    return Get(server, path, out, false, stop, tooLarge);
}

bool HttpGetAll(const CString& server, const CString& path, CString& out, const std::atomic<int>* stop,
                CString* tooLarge)
{
    return Get(server, path, out, true, stop, tooLarge);
}

bool HttpDownloadFile(const CString& server, const CString& path, const CString& target,
                      const DownloadProgress& progress, long long /*expectedKb*/,
                      const std::atomic<int>* stop, int64_t limit, CString* tooLarge)
{
    bool ok = false;
    {
        std::ofstream file(ToFsPath(target), std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        Transfer t(limit);
        t.file = &file;
        t.progress = &progress;
        t.stop = stop;
        ok = Perform(SecureUrl(server, path), t, 30L * 60 * 1000);
        file.close();
        // Nothing, or a page or notice of a proxy or a network's login, is
        // no whole answer: it fails as a download, not as its signature.
        ok = ok && !file.fail() && !(stop && stop->load()) && t.budget.GetTaken() > 0 && !IsNotTheFile(t);
        if (!ok)
            TellTooLarge(t, server, tooLarge);
    }
    if (!ok)
        DeleteFileQuiet(target);   // a partial file is never left to be used
    return ok;
}

CString GetUpdatePublicKey()
{
    const CString testKey = TestSetting(kTestOnlyUpdatePublicKey);
    if (testKey.IsEmpty())
        return kBuiltInUpdateKey;
    const std::vector<unsigned char> pem = ReadAll(testKey);
    return CString(std::string(pem.begin(), pem.end()));
}

bool VerifyUpdateSignature(const CString& file, const CString& signatureFile)
{
    const CString pem = GetUpdatePublicKey();
    BIO* bio = BIO_new_mem_buf(pem.GetString(), pem.GetLength());
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key)
        return false;
    bool ok = false;
    const std::vector<unsigned char> data = ReadAll(file);
    const std::vector<unsigned char> signature = ReadAll(signatureFile);
    if (EVP_PKEY_get_id(key) == EVP_PKEY_ED25519 && signature.size() == 64 && !data.empty()) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
             && EVP_DigestVerify(ctx, signature.data(), signature.size(), data.data(), data.size()) == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return ok;
}
