/*
 * Reads the password stored in a data file and compares typed entries with it. AskDataFilePassword
 * fetches the stored text through ReadDataFilePassword, then asks until an entry matches or the
 * user cancels, and wipes both texts before it leaves that loop.
 */
#include "store/FilePassword.h"

#include <openssl/crypto.h>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "store/DataFile.h"
#include "store/OptionItem.h"
#include "store/VarBase.h"

void WipeSecret(CString& secret)
{
    const int length = secret.GetLength();
    // A plain memset just before the text is released could be dropped by the compiler;
    // OPENSSL_cleanse is not.
    if (length > 0)
        OPENSSL_cleanse(secret.GetBuffer(length), static_cast<size_t>(length));
    secret.ReleaseBuffer(0);
    secret.Empty();
}

CString ReadDataFilePassword(const CString& path)
{
    if (!FileExists(path))
        return CString();
    CVarBase& store = GetSecondStore();
    store.SetFileName(path);
    CString password;
    COptionItemExtern item;
    while (item.ReadNext()) {
        if (item.m_optionId == OPT_KENNWORT) {
            // Wipes the password of an earlier record before a later one replaces it.
            WipeSecret(password);
            password = item.m_value;
        }
    }
    WipeSecret(item.m_value);
    return password;
}

bool AskDataFilePassword(const CString& path, bool* asked)
{
    CString stored = ReadDataFilePassword(path);
    if (asked)
        *asked = !stored.IsEmpty();
    if (stored.IsEmpty())
        return true;
    CDataFilePrompts* prompts = GetDataFilePrompts();
    const CString fileName = GetFileNamePart(path);
    for (;;) {
        CString entry;
        // Without installed prompts nobody can be asked, which counts as a cancel.
        if (!prompts || !prompts->AskPassword(fileName, entry)) {
            WipeSecret(entry);
            WipeSecret(stored);
            return false;
        }
        const bool match = entry.CompareNoCase(stored) == 0;
        // The result is kept in match, so the entry is gone before any message appears.
        WipeSecret(entry);
        if (match) {
            WipeSecret(stored);
            return true;
        }
        ShowHtmlMessageId(140, MB_ICONWARNING);
    }
}

bool CheckNewPasswordEntries(const CString& password, const CString& repetition)
{
    if (password.CompareNoCase(repetition) == 0)
        return true;
    ShowHtmlMessageId(287, MB_ICONINFORMATION);
    return false;
}
