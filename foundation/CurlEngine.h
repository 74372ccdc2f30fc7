#pragma once
// The transfers of the program (HTTP(S) of the web services and the update,
// SMTP and IMAP of the mail) run on libcurl, which brings some twenty-five
// libraries of its own (TLS, HTTP/2, SSH, LDAP, Kerberos, IDN...). So it
// lives in the module "tarvelio-net.so" beside the program and is loaded at
// the first network use, not at the program's start. This interface is all
// the program and the module share: libcurl's own types and constants (its
// header has only types and macros, so the program does not link libcurl)
// and one typed function for each call the program makes, instead of the
// variadic curl_easy_setopt and curl_easy_getinfo.
#include <curl/curl.h>

#include <string>
#include <type_traits>

#include "platform/CString.h"

/// The module (beside the program) and its entry, const ICurlEngine*
/// (int interfaceVersion): its engine for kInterfaceVersion, else null.
inline constexpr char kCurlModuleName[] = "tarvelio-net.so";
inline constexpr char kCurlModuleEntry[] = "TarvelioCurlEngine";

class ICurlEngine {
public:
    /// The module and the program must be of one build: the module's entry
    /// takes this number and answers null for another.
    static constexpr int kInterfaceVersion = 2;

    /// curl_global_init; the loader calls it once, before any other call.
    virtual CURLcode GlobalInit(long flags) const = 0;
    virtual CURL* EasyInit() const = 0;
    virtual void EasyCleanup(CURL* curl) const = 0;
    /// Forgets the options; the connection cache stays.
    virtual void EasyReset(CURL* curl) const = 0;
    virtual CURLcode EasyPerform(CURL* curl) const = 0;

    // A transfer run step by step in a multi handle, so that the program
    // can look at its own stop flag while the server keeps silent. The
    // connections of the transfers a multi handle ran stay with it for the
    // next.
    virtual CURLM* MultiInit() const = 0;
    virtual void MultiCleanup(CURLM* multi) const = 0;
    virtual CURLMcode MultiAddHandle(CURLM* multi, CURL* curl) const = 0;
    virtual CURLMcode MultiRemoveHandle(CURLM* multi, CURL* curl) const = 0;
    /// Moves the transfers on as far as they go without waiting;
    /// \p running gets how many have not ended.
    virtual CURLMcode MultiPerform(CURLM* multi, int* running) const = 0;
    /// Waits for something to do, at most \p timeoutMs.
    virtual CURLMcode MultiPoll(CURLM* multi, int timeoutMs) const = 0;
    /// The next note of an ended transfer (its result), null when there is
    /// none; valid until the next call.
    virtual CURLMsg* MultiInfoRead(CURLM* multi) const = 0;

    // One setter per kind of option; an option of another kind is refused
    // with CURLE_BAD_FUNCTION_ARGUMENT instead of being read as the wrong
    // type.
    virtual CURLcode SetLong(CURL* curl, CURLoption option, long value) const = 0;
    virtual CURLcode SetOffset(CURL* curl, CURLoption option, curl_off_t value) const = 0;
    /// Texts, lists and the callbacks' data; libcurl keeps the pointer.
    virtual CURLcode SetPointer(CURL* curl, CURLoption option, const void* value) const = 0;
    /// The write, header and read functions (one type).
    virtual CURLcode SetFunction(CURL* curl, CURLoption option, curl_write_callback function) const = 0;
    virtual CURLcode SetFunction(CURL* curl, CURLoption option, curl_debug_callback function) const = 0;
    virtual CURLcode SetFunction(CURL* curl, CURLoption option, curl_xferinfo_callback function) const = 0;

    /// Refused like the setters for information of another kind.
    virtual CURLcode GetLong(CURL* curl, CURLINFO info, long* value) const = 0;
    virtual CURLcode GetOffset(CURL* curl, CURLINFO info, curl_off_t* value) const = 0;

    /// Null when there is no memory; \p list is then unchanged.
    virtual curl_slist* SlistAppend(curl_slist* list, const char* text) const = 0;
    virtual void SlistFreeAll(curl_slist* list) const = 0;
    virtual const char* StrError(CURLcode code) const = 0;
    /// \p text percent-encoded, freed with Free; null when there is no memory.
    virtual char* Escape(const char* text, int length) const = 0;
    virtual void Free(void* pointer) const = 0;

protected:
    ~ICurlEngine() = default;
};

/// The engine, the module loaded (and libcurl set up) at the first call, from
/// any thread. Null when the module is missing or of another build: the
/// first failure is written to standard error, and shown to the user once
/// when asked from the user interface's thread.
const ICurlEngine* GetCurlEngine();

/// What the user is told when a network action cannot run because the
/// module could not be loaded (Windows-1252, formatted), naming the reason.
CString MissingCurlModuleMessage();

/// The engine of the module at the absolute \p path, loaded now; null with
/// \p error set (naming the path) when it cannot be loaded or is of another
/// build.
const ICurlEngine* LoadCurlModule(const std::string& path, std::string& error);

/// For the tests: the engine from now on is the module at \p path (empty:
/// the program's own again), loaded at the next use as at the program's
/// first.
void UseCurlModuleForTests(const std::string& path);

/// Sets the options of one transfer one after the other; ok() turns false
/// at the first one refused and the later ones are not set. The kind of a
/// number (long or curl_off_t) follows from its option.
class CurlOptions {
public:
    CurlOptions(const ICurlEngine& engine, CURL* curl, bool ok = true) : m_engine(engine), m_curl(curl), m_ok(ok) {}

    template <typename Number>
        requires std::is_integral_v<Number>
    void operator()(CURLoption option, Number value)
    {
        if (m_ok)
            m_ok = (option >= CURLOPTTYPE_OFF_T ? m_engine.SetOffset(m_curl, option, curl_off_t(value))
                                                : m_engine.SetLong(m_curl, option, long(value))) == CURLE_OK;
    }
    /// Texts, lists and data.
    template <typename Pointee>
        requires(!std::is_function_v<Pointee>)
    void operator()(CURLoption option, Pointee* value)
    {
        if (m_ok)
            m_ok = m_engine.SetPointer(m_curl, option, value) == CURLE_OK;
    }
    /// Callbacks, of one of the types the engine takes.
    template <typename Function>
        requires std::is_function_v<Function>
    void operator()(CURLoption option, Function* function)
    {
        if (m_ok)
            m_ok = m_engine.SetFunction(m_curl, option, function) == CURLE_OK;
    }

    bool ok() const { return m_ok; }

private:
    const ICurlEngine& m_engine;
    CURL* m_curl;
    bool m_ok;
};
