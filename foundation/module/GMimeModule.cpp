// The module "tarvelio-mime.so": the MIME engine (foundation/MimeEngine.h)
// on GMime 3. It is loaded by the program when it builds or reads its first
// mail and shares nothing with it but that interface.
#include <fcntl.h>
#include <gmime/gmime.h>

#include "foundation/MimeEngine.h"

namespace {

/// Releases a GObject at the end of a scope.
template <typename T>
struct MimeRef {
    T* p = nullptr;
    // Takes over a reference the caller already owns and adds none, so borrowed objects must not
    // be wrapped. Null is allowed.
    explicit MimeRef(T* object) : p(object) {}
    ~MimeRef() { if (p) g_object_unref(p); }
    MimeRef(const MimeRef&) = delete;
    MimeRef& operator=(const MimeRef&) = delete;
};

// GMime answers null for absent values, and a std::string must not be built from null.
std::string Text(const char* text) { return text ? text : ""; }

// What Parse hands to CollectPart through GMime's untyped user pointer.
struct PartWalk {
    bool withContent;
    MimeMailIn* mail;
};

// Called by GMime for each part it walks. A file name alone makes a part an attachment: the
// disposition is not looked at, so a named inline image counts too, while unnamed body texts are
// passed over.
void CollectPart(GMimeObject*, GMimeObject* part, gpointer user)
{
    auto* walk = static_cast<PartWalk*>(user);
    if (!GMIME_IS_PART(part))
        return;
    const char* name = g_mime_part_get_filename(GMIME_PART(part));
    if (!name || !*name)
        return;
    MimeMailIn::Attachment attachment;
    attachment.name = name;
    if (walk->withContent) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
        if (content) {
            MimeRef<GMimeStream> stream(g_mime_stream_mem_new());
            // Writing through the wrapper undoes the transfer encoding, so the content holds the
            // file's bytes and not their base64 text.
            g_mime_data_wrapper_write_to_stream(content, stream.p);
            // The array belongs to the stream, so it is copied before the stream is released.
            GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
            if (bytes)
                attachment.content.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
        }
    }
    walk->mail->attachments.push_back(std::move(attachment));
}

class GMimeEngine final : public IMimeEngine {
public:
    // GMime must be initialized before any other call to it; as the engine is reached through an
    // instance, this has happened by then.
    GMimeEngine() { g_mime_init(); }

    // On failure the mail text stays empty and unreadable holds the zero-based index of the
    // attachment that could not be opened, 2 for the third one. On success unreadable is not set.
    bool Build(const MimeMailOut& mail, std::string& mime, size_t& unreadable) const override
    {
        mime.clear();
        MimeRef<GMimeMessage> message(g_mime_message_new(TRUE));
        g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_FROM,
                                   mail.fromName.empty() ? nullptr : mail.fromName.c_str(), mail.fromAddress.c_str());
        g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_TO, nullptr, mail.to.c_str());
        g_mime_message_set_subject(message.p, mail.subject.c_str(), "utf-8");
        GDateTime* now = g_date_time_new_now_local();
        g_mime_message_set_date(message.p, now);
        g_date_time_unref(now);
        // The domain after the last '@' becomes the right half of the message id; without an '@'
        // it is "localhost".
        const size_t at = mail.fromAddress.rfind('@');
        char* id = g_mime_utils_generate_message_id(at == std::string::npos ? "localhost"
                                                                            : mail.fromAddress.c_str() + at + 1);
        g_mime_message_set_message_id(message.p, id);
        g_free(id);

        MimeRef<GMimeTextPart> body(g_mime_text_part_new_with_subtype("plain"));
        g_mime_text_part_set_text(body.p, mail.text.c_str());
        if (mail.attachments.empty()) {
            // The message takes its own reference, so the body may be released at the end of the
            // scope. The same holds for the parts added below.
            g_mime_message_set_mime_part(message.p, GMIME_OBJECT(body.p));
        } else {
            MimeRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
            g_mime_multipart_add(mixed.p, GMIME_OBJECT(body.p));
            for (size_t i = 0; i < mail.attachments.size(); ++i) {
                GError* error = nullptr;
                // Only opens the file; its bytes are read when the message is turned into text, so
                // files must stay unchanged until then and all of them are open at once.
                MimeRef<GMimeStream> stream(g_mime_stream_fs_open(mail.attachments[i].path.c_str(), O_RDONLY, 0, &error));
                if (!stream.p) {
                    if (error)
                        g_error_free(error);
                    unreadable = i;
                    return false;
                }
                // The default encoding here says that the file's bytes are not encoded yet; the
                // base64 set on the part below is what the output gets.
                MimeRef<GMimeDataWrapper> content(
                    g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
                MimeRef<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
                g_mime_part_set_content(part.p, content.p);
                g_mime_part_set_content_encoding(part.p, GMIME_CONTENT_ENCODING_BASE64);
                g_mime_part_set_filename(part.p, mail.attachments[i].name.c_str());
                g_mime_multipart_add(mixed.p, GMIME_OBJECT(part.p));
            }
            g_mime_message_set_mime_part(message.p, GMIME_OBJECT(mixed.p));
        }
        GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
        // Mail is sent with CR LF line ends, whatever the platform uses.
        g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
        // Builds the whole mail in memory, attachments included: 3 MB of file become over 4 MB of
        // base64, briefly held twice while copied.
        char* text = g_mime_object_to_string(GMIME_OBJECT(message.p), options);
        g_mime_format_options_free(options);
        mime = Text(text);
        g_free(text);
        return true;
    }

    // Clears the result first, so a failed parse leaves no values of an earlier mail. Without
    // withContent the attachments carry names only, which spares decoding them.
    bool Parse(const std::string& raw, bool withContent, MimeMailIn& mail) const override
    {
        mail = MimeMailIn();
        MimeRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
        MimeRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.p));
        MimeRef<GMimeMessage> message(g_mime_parser_construct_message(parser.p, nullptr));
        if (!message.p)
            return false;
        // The list and the date below are borrowed from the message and must not be released here.
        // Groups are skipped; without a mailbox the address stays empty.
        if (InternetAddressList* from = g_mime_message_get_from(message.p)) {
            for (int i = 0; i < internet_address_list_length(from); ++i) {
                InternetAddress* address = internet_address_list_get_address(from, i);
                if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
                    mail.fromAddress = Text(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
                    break;
                }
            }
        }
        mail.subject = Text(g_mime_message_get_subject(message.p));
        // The fields keep the time zone of the Date header: 23:30 at -0500 stays 23:30 and is not
        // turned into local time.
        if (GDateTime* date = g_mime_message_get_date(message.p)) {
            mail.hasDate = true;
            mail.year = g_date_time_get_year(date);
            mail.month = g_date_time_get_month(date);
            mail.day = g_date_time_get_day_of_month(date);
            mail.hour = g_date_time_get_hour(date);
            mail.minute = g_date_time_get_minute(date);
        }
        PartWalk walk{withContent, &mail};
        // Runs CollectPart before it returns, so the walk may live on the stack.
        g_mime_message_foreach(message.p, &CollectPart, &walk);
        return true;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const IMimeEngine* TarvelioMimeEngine(int interfaceVersion)
{
    // Built at the first call, whatever version is asked for, which also initializes GMime; later
    // calls share the same instance.
    static const GMimeEngine engine;
    return interfaceVersion == IMimeEngine::kInterfaceVersion ? &engine : nullptr;
}
