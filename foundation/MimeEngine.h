#pragma once
// The engine that builds outgoing mails as MIME and reads fetched ones.
// It is GMime, which brings GLib, GObject, GIO and gpgme with it; so it
// lives in the module "tarvelio-mime.so" beside the program and is loaded
// when the first mail is built or read, not at the program's start. This
// interface is all the program and the module share: plain structs of
// std::string, texts in UTF-8, no library's types. The Windows-1252 side
// stays with BuildMimeMail and ParseMail.
#include <string>
#include <vector>

class CString;

/// An outgoing mail, texts in UTF-8.
struct MimeMailOut {
    struct Attachment {
        std::string path;   ///< the file in the file system's own form
        std::string name;   ///< the name the mail gives it
    };
    std::string fromAddress;
    std::string fromName;   ///< "" : the address alone
    std::string to;
    std::string subject;
    std::string text;
    std::vector<Attachment> attachments;
};

/// What a mail tells, texts in UTF-8.
struct MimeMailIn {
    struct Attachment {
        std::string name;      ///< the file name as the mail gives it
        std::string content;   ///< decoded bytes
    };
    std::string fromAddress;   ///< the first mailbox's address
    std::string subject;
    bool hasDate = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;   ///< in the mail's own zone
    std::vector<Attachment> attachments;   ///< every part with a file name
};

class IMimeEngine {
public:
    /// The module and the program must be of one build: the module's entry
    /// takes this number and answers null for another.
    static constexpr int kInterfaceVersion = 1;

    /// The MIME form (CRLF lines) of \p mail, dated now and given a message
    /// id on the sender's domain: the headers encoded, the text as a plain
    /// part, every attachment base64 with its name. False with \p unreadable
    /// the index of the first attachment that cannot be opened.
    virtual bool Build(const MimeMailOut& mail, std::string& mime, size_t& unreadable) const = 0;
    /// Reads \p raw (RFC 5322 with MIME); the attachments' contents only
    /// with \p withContent. False when it is no mail.
    virtual bool Parse(const std::string& raw, bool withContent, MimeMailIn& mail) const = 0;

protected:
    ~IMimeEngine() = default;
};

inline constexpr char kMimeModuleName[] = "tarvelio-mime.so";
/// The module's entry, const IMimeEngine* (int interfaceVersion): its
/// engine for kInterfaceVersion, else null.
inline constexpr char kMimeModuleEntry[] = "TarvelioMimeEngine";

/// The engine, the module loaded at the first call. Null when the module is
/// missing or of another build; the first failure is written to standard
/// error. Callers tell the user with MimeModuleMissingText().
const IMimeEngine* GetMimeEngine();
/// The user's text (Windows-1252 mark-up) of a missing engine, naming the
/// module's path and the reason; "" while the engine is there.
CString MimeModuleMissingText();

/// Loads the module at the absolute \p path and answers its engine; null
/// with \p error set when it cannot be loaded or is of another build.
const IMimeEngine* LoadMimeModule(const std::string& path, std::string& error);
/// Makes the next use load the module at \p path instead of the program's
/// own ("" : the program's own again). For the tests of a missing module.
void ReloadMimeModuleFrom(const std::string& path);
