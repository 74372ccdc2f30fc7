#pragma once
// Mails with PDF receipts for the inbox tests: the receipts written with the
// program's own PDF writer, the mails written out as MIME by hand (as a
// shop's mail program would), so that the program's reading is tested
// against text it did not make itself.
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "platform/Dc.h"
#include "platform/CString.h"

namespace TestMails {

/// A one-page receipt whose text holds \p lines (Windows-1252).
inline std::string ReceiptPdf(const std::vector<const char*>& lines)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    int top = 80;
    for (const char* line : lines) {
        w.SetFont(0, 12);
        RECT r{60, top, 540, top + 20};
        w.DrawTextBox(line, r, DT_SINGLELINE);
        top += 24;
    }
    w.ClosePage();
    const CString path = CString(testing::TempDir().c_str()) + "receipt-tmp.pdf";
    std::string bytes;
    if (!w.WritePdf14() || !w.SaveToFile(path) || !ReadWholeFile(path, bytes))
        return std::string();
    DeleteFileQuiet(path);
    return bytes;
}

struct Attachment {
    std::string nameUtf8;
    std::string contentType;
    std::string bytes;
};

/// A multipart mail (CRLF lines) with a text part and \p attachments; names
/// outside ASCII go as RFC 2231 parameters, like most mail programs send them.
inline std::string Mail(const std::string& from, const std::string& subjectUtf8, const std::string& date,
                        const std::vector<Attachment>& attachments)
{
    const std::string boundary = "=_tarvelio_test_boundary";
    std::string subject = subjectUtf8;
    bool ascii = true;
    for (unsigned char c : subjectUtf8)
        ascii = ascii && c < 0x80;
    if (!ascii)
        subject = "=?utf-8?B?" + QByteArray::fromStdString(subjectUtf8).toBase64().toStdString() + "?=";
    std::string mime = "From: " + from + "\r\nTo: steuer@localhost\r\nSubject: " + subject + "\r\nDate: " + date +
                       "\r\nMessage-ID: <" + std::to_string(std::hash<std::string>()(from + subjectUtf8 + date)) +
                       "@test>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + boundary +
                       "\"\r\n\r\n--" + boundary +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAnbei Ihre Unterlagen.\r\n";
    for (const Attachment& a : attachments) {
        std::string disposition;
        bool plain = true;
        for (unsigned char c : a.nameUtf8)
            plain = plain && c < 0x80 && c != ' ';
        if (plain) {
            disposition = "attachment; filename=\"" + a.nameUtf8 + "\"";
        } else {
            std::string encoded;
            for (unsigned char c : a.nameUtf8) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                encoded += (std::isalnum(c) || c == '.' || c == '-' || c == '_') ? std::string(1, static_cast<char>(c)) : hex;
            }
            disposition = "attachment; filename*=utf-8''" + encoded;
        }
        mime += "--" + boundary + "\r\nContent-Type: " + a.contentType + "\r\nContent-Disposition: " + disposition +
                "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        const std::string base64 = QByteArray::fromStdString(a.bytes).toBase64().toStdString();
        for (size_t i = 0; i < base64.size(); i += 76)
            mime += base64.substr(i, 76) + "\r\n";
    }
    mime += "--" + boundary + "--\r\n";
    return mime;
}

}  // namespace TestMails
