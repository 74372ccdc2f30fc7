#include "banking/BankingLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fints/FinLog.h"
#include "foundation/ByteArray.h"
#include "foundation/FileSystem.h"

namespace {

// The forms a secret takes in the log's sources: as typed, escaped inside a
// FinTS message ("?" before + : ' ? @) and percent-encoded in a URL.
std::vector<CString> SecretForms(const CString& secret)
{
    CString fints, url;
    for (const char c : secret.view()) {
        if (std::strchr("+:'?@", c) && c != 0)
            fints += '?';
        fints += c;
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || std::strchr("-_.~", c)) {
            url += c;
        } else {
            CString hex;
            hex.Format("%%%02X", u);
            url += hex;
        }
    }
    std::vector<CString> forms{secret};
    for (const CString& f : {fints, url})
        if (f != secret)
            forms.push_back(f);
    return forms;
}

void MaskForms(CString& text, const CString& secret, const CString& mask)
{
    if (secret.IsEmpty())
        return;
    std::vector<CString> forms = SecretForms(secret);
    // The longer forms first, so no form is left half masked.
    std::sort(forms.begin(), forms.end(), [](const CString& a, const CString& b) { return a.GetLength() > b.GetLength(); });
    for (const CString& f : forms)
        text.Replace(f, mask);
}

}  // namespace

CString CBankingLog::GetPath()
{
    // One banking log for the accounts and the FinTS engine.
    return GetFinLogPath();
}

bool CBankingLog::Open()
{
    Close();
    m_file = OpenFileAnsi(GetPath(), "ab");
    return m_file != nullptr;
}

void CBankingLog::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void CBankingLog::AddSecret(const CString& secret)
{
    if (!secret.IsEmpty())
        m_secrets.push_back(secret);
}

CString CBankingLog::Mask(const char* text) const
{
    CString out(text);
    // Longer secrets first: one may contain another.
    std::vector<std::pair<CString, CString>> all;
    for (const CString& s : m_secrets)
        all.emplace_back(s, CString("********"));
    if (!m_pin.IsEmpty())
        all.emplace_back(m_pin, CString('P', m_pin.GetLength()));
    if (!m_tan.IsEmpty())
        all.emplace_back(m_tan, CString("TTTTTT"));
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first.GetLength() > b.first.GetLength(); });
    for (const auto& [secret, mask] : all)
        MaskForms(out, secret, mask);
    return out;
}

void CBankingLog::WriteLine(const char* text)
{
    if (!m_file)
        return;
    // Line ends as the Windows program writes them.
    const CString masked = Mask(text);
    std::string bytes;
    for (const char c : masked.view()) {
        if (c == '\n')
            bytes += '\r';
        if (c != '\r')
            bytes += c;
    }
    bytes += "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    std::fflush(m_file);
}

void DeleteBankingLog()
{
    DeleteFileQuiet(CBankingLog::GetPath());
}
