#pragma once
// The "new" marks of one bank account's transactions from one source, as
// every fetch or import moves them: the transactions it stores are new, the
// ones new before lose their mark. They change in batches, each all or
// nothing, in an order from which a run that was killed between any two
// writes leaves marks by which the next run tells the transactions the user
// has seen from those never shown:
//  1. the older marks are tagged "vorher" (seen: they go),
//  2. transactions stored before and new again (re-dated ones) are changed,
//     marked new and "ungemeldet",
//  3. the new transactions are appended, marked new and "ungemeldet",
//  4. the older marks go with their tag,
//  5. the new ones lose "ungemeldet": the run has ended.
// A run that finds "ungemeldet" marks follows one that did not end: its
// transactions still marked new were never shown and keep the mark; the
// rest of the marks go. A failure in 1 to 4 takes the new transactions
// back; the marks left then change nothing that the next run would misread.
#include <vector>

#include "platform/WinTypes.h"
#include "store/VarBase.h"

class CBankingItem;

class CNeuMarken {
public:
    /// The marks of the transactions of account \p kontoId from \p quelle;
    /// \p aendern changes each renewed transaction in step 2 (see Renew).
    CNeuMarken(DWORD kontoId, int quelle, void (*aendern)(CBankingItem&) = nullptr);

    /// Takes the marks of the stored transaction \p t, as read; called for
    /// each stored transaction of the account and source, before Store.
    void Note(const CBankingItem& t);
    /// The stored transaction \p t (instead of Note) is changed by the
    /// constructor's \p aendern in step 2 and is then new again. \p aendern
    /// must not make the record longer.
    void Renew(const CBankingItem& t);

    /// Appends \p neue (each gets a new record id) and moves the marks, the
    /// store open over all steps. False when the store refused a step: the
    /// new transactions that reached the file are removed again.
    bool Store(const std::vector<CBankingItem*>& neue);

    /// Transactions that a run before stored but did not end: still new to
    /// the user after Store.
    int GetUngemeldet() const { return m_offen ? int(m_ohneVorher.size()) : 0; }

private:
    bool Belongs(const CBankingItem& t) const;

    DWORD m_kontoId;
    int m_quelle;
    void (*m_aendern)(CBankingItem&);            // for the renewed ones
    bool m_offen = false;                        // a run before did not end
    std::vector<CVarBase::RunRef> m_vorher;      // tagged by a run that did not end
    std::vector<CVarBase::RunRef> m_ohneVorher;  // marked new without the tag
    std::vector<CVarBase::RunRef> m_ungemeldet;  // still "ungemeldet"
    std::vector<CVarBase::RunRef> m_renew;
};
