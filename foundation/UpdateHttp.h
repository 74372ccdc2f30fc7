#pragma once
// The small HTTPS functions of the online update: a GET of a path on a
// server, the download of a file with progress and a stop flag, and the
// check of a downloaded file's signature against the program's public key.
//
// Every request goes over https with TLS 1.2 or newer and full peer and host
// verification; a plain http address is refused before anything is sent.
// Answers are held to ReplyLimit::kUpdateInfo, downloads to the limit their
// caller gives; a longer one fails, and the caller may ask for the message.
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/CString.h"

/// GET of \p path on \p server ("https://host[:port]/base/"); the body's
/// bytes from 10 to 127 are appended to \p out. False on any failure (no
/// https, no connection, a status outside 200 to 299, fewer bytes than the
/// Content-Length announced, an empty body).
bool HttpGet(const CString& server, const CString& path, CString& out);
/// As HttpGet, but every byte of the body except 0 is kept.
bool HttpGetAll(const CString& server, const CString& path, CString& out);
/// HttpGet and HttpGetAll that end early, with false, once \p stop is set:
/// the flag is read with every block and about once a second while the
/// transfer waits, connecting included. When the server's answer is too
/// large, \p tooLarge (when given) gets the message for the user.
bool HttpGet(const CString& server, const CString& path, CString& out, const std::atomic<int>* stop,
             CString* tooLarge = nullptr);
bool HttpGetAll(const CString& server, const CString& path, CString& out, const std::atomic<int>* stop,
                CString* tooLarge = nullptr);

/// Progress of a download: bytes received so far.
using DownloadProgress = std::function<void(long long received)>;

/// Downloads \p path on \p server into \p target (replaced). \p progress is
/// called from the calling thread after each block; \p stop is read between
/// blocks. True only when the file came whole: a status of 200 to 299, as
/// many bytes as announced, at least one, no text in its place (a type of
/// text such as text/html or text/plain, or a body that begins as an HTML
/// page, also behind a UTF-8 or UTF-16 byte-order mark), the stop flag not
/// set and the file within \p limit bytes. On false the
/// file is deleted, and past the limit \p tooLarge (when given) gets the
/// message for the user.
bool HttpDownloadFile(const CString& server, const CString& path, const CString& target,
                      const DownloadProgress& progress, long long expectedKb,
                      const std::atomic<int>* stop, int64_t limit,
                      CString* tooLarge = nullptr);

/// True when \p signatureFile holds a valid Ed25519 signature (64 raw bytes)
/// of the whole of \p file under the program's update key (see
/// GetUpdatePublicKey).
bool VerifyUpdateSignature(const CString& file, const CString& signatureFile);

/// The public key the update downloads are checked against, PEM. Built into
/// the program; only the test setting "TestOnlyUpdatePublicKey" replaces it.
CString GetUpdatePublicKey();

// --- settings for the tests only ------------------------------------------
// Tests run their own update server with a key pair and a certificate made
// at test time. These two values exist for them alone and are never written
// by the program: an empty value keeps the built-in key and the system's
// certificate authorities.
//
// settings.ini [test] "TestOnlyUpdatePublicKey": path of a PEM public key.
// settings.ini [test] "TestOnlyUpdateCaFile": path of a PEM CA file.
inline constexpr const char* kTestOnlyUpdatePublicKey = "TestOnlyUpdatePublicKey";
inline constexpr const char* kTestOnlyUpdateCaFile = "TestOnlyUpdateCaFile";
