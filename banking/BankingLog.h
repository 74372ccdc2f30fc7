#pragma once
// The banking log "protokoll.txt" in the program folder. The online
// clients append to it during a banking run; after a failure the user opens
// it or mails it to support. It must never hold a secret: every line is
// written with the PIN, the TAN and the API credentials that the log was
// told about masked, in the forms they take inside FinTS messages and URLs
// as well.
#include <cstdio>
#include <vector>

#include "platform/CString.h"

class CBankingLog {
public:
    CBankingLog() = default;
    ~CBankingLog() { Close(); }
    CBankingLog(const CBankingLog&) = delete;
    CBankingLog& operator=(const CBankingLog&) = delete;

    /// "protokoll.txt" in the program folder.
    static CString GetPath();

    /// Opens the log for appending, creating it. False when it cannot be
    /// opened; the writes then do nothing (a run works without its log).
    bool Open();
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    /// The PIN shows as one "P" per character.
    void SetPin(const CString& pin) { m_pin = pin; }
    /// The TAN shows as "TTTTTT" whatever its length.
    void SetTan(const CString& tan) { m_tan = tan; }
    /// Any further secret (API password, signature, key) shows as "********".
    void AddSecret(const CString& secret);

    /// Appends the masked \p text and a line break.
    void WriteLine(const char* text);
    /// \p text with every known secret masked.
    CString Mask(const char* text) const;

private:
    std::FILE* m_file = nullptr;
    CString m_pin;
    CString m_tan;
    std::vector<CString> m_secrets;
};

/// Deletes the banking log; a missing file or a file error is ignored.
void DeleteBankingLog();
