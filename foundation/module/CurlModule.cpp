// The module "tarvelio-net.so": the transfers of the program
// (foundation/CurlEngine.h) on libcurl. Loaded by the program at its first
// network use; shares nothing with it but that interface.
#include "foundation/CurlEngine.h"

namespace {

/// Whether \p option takes a value of the kind whose options start at
/// \p type (CURLOPTTYPE_LONG, _OBJECTPOINT, _FUNCTIONPOINT, _OFF_T).
bool OptionOfType(CURLoption option, int type)
{
    // libcurl numbers its options in blocks of 10000 per type: CURLOPT_URL is 10002, so it lies in
    // the object block from 10000 to 19999 and is refused as a long.
    return option >= type && option < type + 10000;
}

/// Whether \p info answers a value of \p type (CURLINFO_LONG, _OFF_T).
bool InfoOfType(CURLINFO info, int type)
{
    // The type sits in the bits above the item's number: CURLINFO_RESPONSE_CODE is 0x200002, and
    // masked it gives 0x200000, which is CURLINFO_LONG.
    return (info & CURLINFO_TYPEMASK) == type;
}

// Stateless forwarding to libcurl; handles and lists belong to the caller. The setters and getters
// exist because curl_easy_setopt and curl_easy_getinfo are variadic: a value of the wrong type
// would be misread there, so a mismatched option is refused before libcurl sees it.
class CurlEngine final : public ICurlEngine {
public:
    CURLcode GlobalInit(long flags) const override { return curl_global_init(flags); }
    CURL* EasyInit() const override { return curl_easy_init(); }
    void EasyCleanup(CURL* curl) const override { curl_easy_cleanup(curl); }
    void EasyReset(CURL* curl) const override { curl_easy_reset(curl); }
    CURLcode EasyPerform(CURL* curl) const override { return curl_easy_perform(curl); }

    CURLM* MultiInit() const override { return curl_multi_init(); }
    void MultiCleanup(CURLM* multi) const override { curl_multi_cleanup(multi); }
    CURLMcode MultiAddHandle(CURLM* multi, CURL* curl) const override { return curl_multi_add_handle(multi, curl); }
    CURLMcode MultiRemoveHandle(CURLM* multi, CURL* curl) const override
    {
        return curl_multi_remove_handle(multi, curl);
    }
    CURLMcode MultiPerform(CURLM* multi, int* running) const override { return curl_multi_perform(multi, running); }
    CURLMcode MultiPoll(CURLM* multi, int timeoutMs) const override
    {
        // Waits on the transfers' own sockets only. The count of ready sockets is not asked for,
        // so progress shows through MultiPerform.
        return curl_multi_poll(multi, nullptr, 0, timeoutMs, nullptr);
    }
    CURLMsg* MultiInfoRead(CURLM* multi) const override
    {
        // The count of remaining messages is dropped; callers read until null comes back. A
        // message must be used before its handle is removed, as libcurl then frees it.
        int left = 0;
        return curl_multi_info_read(multi, &left);
    }

    CURLcode SetLong(CURL* curl, CURLoption option, long value) const override
    {
        if (!OptionOfType(option, CURLOPTTYPE_LONG))
            return CURLE_BAD_FUNCTION_ARGUMENT;
        return curl_easy_setopt(curl, option, value);
    }
    CURLcode SetOffset(CURL* curl, CURLoption option, curl_off_t value) const override
    {
        if (!OptionOfType(option, CURLOPTTYPE_OFF_T))
            return CURLE_BAD_FUNCTION_ARGUMENT;
        return curl_easy_setopt(curl, option, value);
    }
    // libcurl copies most strings, but keeps the bare pointer for lists, callback data and
    // CURLOPT_POSTFIELDS, so those must outlive the transfer.
    CURLcode SetPointer(CURL* curl, CURLoption option, const void* value) const override
    {
        if (!OptionOfType(option, CURLOPTTYPE_OBJECTPOINT))
            return CURLE_BAD_FUNCTION_ARGUMENT;
        // libcurl reads every such option as a plain pointer.
        return curl_easy_setopt(curl, option, const_cast<void*>(value));
    }
    CURLcode SetFunction(CURL* curl, CURLoption option, curl_write_callback function) const override
    {
        // These three callbacks share one signature. The options are compared by name because the
        // function block also holds callbacks of other signatures, which a range check would let
        // through.
        const bool data = option == CURLOPT_WRITEFUNCTION || option == CURLOPT_HEADERFUNCTION ||
                          option == CURLOPT_READFUNCTION;
        return data ? curl_easy_setopt(curl, option, function) : CURLE_BAD_FUNCTION_ARGUMENT;
    }
    CURLcode SetFunction(CURL* curl, CURLoption option, curl_debug_callback function) const override
    {
        return option == CURLOPT_DEBUGFUNCTION ? curl_easy_setopt(curl, option, function)
                                               : CURLE_BAD_FUNCTION_ARGUMENT;
    }
    CURLcode SetFunction(CURL* curl, CURLoption option, curl_xferinfo_callback function) const override
    {
        return option == CURLOPT_XFERINFOFUNCTION ? curl_easy_setopt(curl, option, function)
                                                  : CURLE_BAD_FUNCTION_ARGUMENT;
    }

    CURLcode GetLong(CURL* curl, CURLINFO info, long* value) const override
    {
        // libcurl writes through the pointer, so its type must match the item; when refused, the
        // value stays untouched.
        return InfoOfType(info, CURLINFO_LONG) ? curl_easy_getinfo(curl, info, value) : CURLE_BAD_FUNCTION_ARGUMENT;
    }
    CURLcode GetOffset(CURL* curl, CURLINFO info, curl_off_t* value) const override
    {
        return InfoOfType(info, CURLINFO_OFF_T) ? curl_easy_getinfo(curl, info, value) : CURLE_BAD_FUNCTION_ARGUMENT;
    }

    curl_slist* SlistAppend(curl_slist* list, const char* text) const override
    {
        // Returns the list's head, or null on failure, in which case the old list still exists and
        // must still be freed by the caller.
        return curl_slist_append(list, text);
    }
    void SlistFreeAll(curl_slist* list) const override { curl_slist_free_all(list); }
    const char* StrError(CURLcode code) const override { return curl_easy_strerror(code); }
    // A length of 0 makes libcurl measure the text itself. The result must be released with Free
    // below, not with the program's own allocator.
    char* Escape(const char* text, int length) const override { return curl_easy_escape(nullptr, text, length); }
    void Free(void* pointer) const override { curl_free(pointer); }
};

}  // namespace

// C linkage keeps the name unmangled so that it can be looked up in the loaded module. A differing
// version gets null, since calls through another class layout would go astray. The engine is a
// static of the module: callers must not delete it, nor use it after unloading.
extern "C" __attribute__((visibility("default"))) const ICurlEngine* TarvelioCurlEngine(int interfaceVersion)
{
    static const CurlEngine engine;
    return interfaceVersion == ICurlEngine::kInterfaceVersion ? &engine : nullptr;
}
