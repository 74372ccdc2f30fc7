#include "foundation/MailCurl.h"

#include <algorithm>
#include <cstring>

size_t ReadMailUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<MailUpload*>(user);
    const size_t n = std::min(size * count, upload->data->size() - upload->pos);
    std::memcpy(buffer, upload->data->data() + upload->pos, n);
    upload->pos += n;
    return n;
}

int LogMailProtocol(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* sink = static_cast<MailLogSink*>(user);
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    const char* prefix = type == CURLINFO_HEADER_OUT ? "> " : type == CURLINFO_HEADER_IN ? "< " : "* ";
    const std::string chunk(data, size);
    size_t start = 0;
    while (start < chunk.size()) {
        size_t end = chunk.find('\n', start);
        if (end == std::string::npos)
            end = chunk.size();
        std::string line = chunk.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        *sink->text += prefix + sink->mask(line, type == CURLINFO_HEADER_OUT, sink->inAuth, sink->secret) + "\n";
        start = end + 1;
    }
    return 0;
}
