#pragma once
// The open file's ledger accounts held in memory as compact summaries, looked
// up by account number many times per screen. Misses never give a null: they
// give an empty summary that carries the asked number.
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CDWordMap;
class CKonto;

/// The summary of one ledger account.
struct CKontoInfo {
    DWORD m_id = 0;              // record id of the account
    int32_t m_art = 0;           // 0 finance, 1 income, 2 expense
    int32_t m_nummer = 0;
    int32_t m_symbol = 0;
    CString m_bezeichnung;
    CString m_standardtext;
    int32_t m_anfangsbestand = 0;
    int32_t m_ustSatz = 0;
    BOOL m_euSteuerfrei = 0;
    BOOL m_privat = 0;
    BOOL m_euUstAnderesLand = 0;
    int32_t m_euSatzArt = 0;
    CString m_gruppe;

    /// Every number 0 and every text empty.
    void Clear() { *this = CKontoInfo(); }
    void SetFromKonto(const CKonto& konto);
};

class CKontenVerzeichnis {
public:
    /// Appends the summary of \p konto; the digit width grows to the length
    /// of its number. False when memory runs out.
    bool Add(const CKonto& konto);
    /// Index of the first summary with \p nummer, or -1.
    int FindIndex(int32_t nummer) const;
    int FindIndexById(DWORD id) const;
    /// The summary of \p nummer; for a miss a cleared one carrying \p nummer.
    CKontoInfo Get(int32_t nummer) const;
    /// The summary of record \p id; a cleared one for a miss.
    CKontoInfo GetById(DWORD id) const;
    /// The summary at \p index; an empty one when out of range.
    const CKontoInfo& GetAt(int index) const;
    /// The summary at \p index to update in place; nullptr when out of range.
    CKontoInfo* GetEditable(int index);
    int GetCount() const { return static_cast<int>(m_infos.size()); }
    int GetSize() const { return GetCount(); }
    /// Orders the summaries by account number.
    void Sort();
    /// Deletes all summaries; the digit width goes back to 3.
    void RemoveAll();
    /// Largest count of characters of an added account number (3 when empty).
    int GetDigitWidth() const { return m_width; }
    /// Refills the directory from the account records of the main store and
    /// sorts it. False when the store cannot be opened.
    bool Reload();

private:
    std::vector<std::unique_ptr<CKontoInfo>> m_infos;
    int m_width = 3;
    bool m_sorted = true;  // numbers ascending: lookups search by halves
};

/// The process-wide directory of the open file.
CKontenVerzeichnis& GetKontenVerzeichnis();

/// Merges the amounts of accounts that share a group (ignoring case) into
/// the first account of the group in the order of \p sums; the others leave
/// the map.
void MergeKontoGruppen(CDWordMap& sums);

/// \p nummer zero-padded to the directory's digit width: at least 3 and at
/// most 6 digits (longer numbers keep their own length).
CString FormatKontonummer(int32_t nummer);
