/*
 * Reads and writes one text, and lets the path's ending alone choose between a plain file and an
 * archive. Line ends are converted only on the plain side; an archive's entry is taken and stored
 * as it stands. Both directions find the entry by the same name cut from the path, so renaming an
 * archive hides its entry from the reader. Failed reads come back as "", the same as an empty
 * text, while failed archive writes also show a message.
 */
#include "foundation/ZipText.h"

#include <string>

#include "foundation/AppInfo.h"
#include "foundation/CredentialCipher.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Scramble.h"
#include "foundation/TextFunctions.h"
#include "foundation/ZipArchive.h"

namespace {

bool IsZipPath(const CString& path)
{
    return path.GetLength() >= 4 && path.Right(4).CompareNoCase(".zip") == 0;
}

/// The single entry's name: the archive's file name without ".zip".
CString EntryNameOf(const CString& path)
{
    // Cuts four characters unchecked, so the path must have passed IsZipPath first.
    const CString name = GetFileNamePart(path);
    return name.Left(name.GetLength() - 4);
}

CString ReadPlainText(const CString& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return CString();
    CString text;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        size_t lineEnd = end;
        // Drops just the one carriage return before the line end; "a\r\nb" becomes "a\nb\n", the
        // last line gaining its line end.
        if (lineEnd > start && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        text.Append(bytes.data() + start, static_cast<int>(lineEnd - start));
        text += '\n';
        start = end + 1;
    }
    return text;
}

}  // namespace

CString ReadTextOrZip(const CString& path)
{
    if (!IsZipPath(path))
        return ReadPlainText(path);
    CZipArchive zip;
    if (!zip.Open(path))
        return CString();
    if (zip.HasEncryptedEntries())
        zip.SetPassword(DeriveZipPassword(path));
    const CString entryName = EntryNameOf(path);
    for (int i = 0; i < zip.GetEntryCount(); ++i) {
        if (zip.GetEntryName(i) != entryName)
            continue;
        std::string data;
        // The first entry of that name decides; when it cannot be read, no later one is tried.
        return zip.ReadEntry(i, data) ? CString(std::move(data)) : CString();
    }
    return CString();
}

bool WriteTextOrZip(const CString& path, const CString& text)
{
    if (!IsZipPath(path)) {
        CString crlf(text);
        // Expects bare "\n" in the text, as ReadPlainText returns it.
        crlf.Replace("\n", "\r\n");
        return WriteFileAtomic(path, crlf.view());
    }
    CZipArchive zip;
    CString message;
    if (!zip.Create(path)) {
        message.Format("Failed to create zipfile %s", path.GetString());
        ShowHtmlMessage(message, MB_OK);
        return false;
    }
    const CString entryName = EntryNameOf(path);
    if (!zip.AddData(entryName, text.str())) {
        message.Format("Failed to append new entry %s to zip", entryName.GetString());
        ShowHtmlMessage(message, MB_OK);
        return false;
    }
    if (!zip.Close()) {
        ShowHtmlMessage(zip.GetLastError(), MB_OK);
        return false;
    }
    return true;
}

// Folder and later extensions do not count: rechnung.xml.zip and rechnung.pdf.zip both use
// "rechnung". The offset must be the one in force when the archive was encrypted.
CString DeriveZipPassword(const CString& path)
{
    const CString name = GetNameBeforeDot(GetFileNamePart(path));
    if (name.IsEmpty())
        return CString();
    return Sha256Hex(ScrambleText(name, CAppInfo::Get().m_zipPasswordOffset));
}
