#include "banking/NeuMarken.h"

#include "banking/BankingItem.h"
#include "store/DataFile.h"

CNeuMarken::CNeuMarken(DWORD kontoId, int quelle, void (*aendern)(CBankingItem&))
    : m_kontoId(kontoId), m_quelle(quelle), m_aendern(aendern)
{
}

bool CNeuMarken::Belongs(const CBankingItem& t) const
{
    return static_cast<DWORD>(t.m_kontoId) == m_kontoId && t.m_quelle == m_quelle;
}

void CNeuMarken::Note(const CBankingItem& t)
{
    if (!Belongs(t))
        return;
    const CVarBase::RunRef run{t.GetFirstBlock(), t.GetId()};
    if (t.GetFlag(CBankingItem::FLAG_UNGEMELDET)) {
        m_offen = true;
        m_ungemeldet.push_back(run);
    }
    if (t.GetFlag(CBankingItem::FLAG_NEU_VORHER))
        m_vorher.push_back(run);
    else if (t.IsNeu())
        m_ohneVorher.push_back(run);
}

void CNeuMarken::Renew(const CBankingItem& t)
{
    if (!Belongs(t))
        return;
    // Its own "ungemeldet" mark says that the run before did not end; the
    // mark itself goes with the others in the last step.
    m_offen = m_offen || t.GetFlag(CBankingItem::FLAG_UNGEMELDET);
    m_renew.push_back({t.GetFirstBlock(), t.GetId()});
}

bool CNeuMarken::Store(const std::vector<CBankingItem*>& neue)
{
    // Seen by the user: the marks a run before tagged, and the other marks
    // unless that run did not end.
    std::vector<CVarBase::RunRef> gesehen = m_vorher;
    if (!m_offen)
        gesehen.insert(gesehen.end(), m_ohneVorher.begin(), m_ohneVorher.end());

    CVarBase& store = GetMainStore();
    // The store stays open over all steps: the data reach the disk with one
    // sync when it is closed, not with one per transaction.
    if (!store.Open())
        return false;
    struct CloseAtEnd {
        CVarBase& store;
        ~CloseAtEnd() { store.Close(); }
    } closeAtEnd{store};

    std::vector<CVarData*> append;
    for (CBankingItem* c : neue) {
        c->m_kontoId = static_cast<int32_t>(m_kontoId);
        c->m_quelle = m_quelle;
        c->m_lesart = CBankingItem::kLesart;
        c->SetNeu(true);
        c->SetFlag(CBankingItem::FLAG_UNGEMELDET, true);
        c->SetFlag(CBankingItem::FLAG_NEU_VORHER, false);
        c->SetId(0);   // every one gets a new record id
        append.push_back(c);
    }
    CBankingItem rec;
    const auto aendern = [this](int flag, bool an, bool neuWeg) {
        return [this, flag, an, neuWeg](CVarData& r) {
            CBankingItem& t = static_cast<CBankingItem&>(r);
            if (Belongs(t)) {
                t.SetFlag(flag, an);
                if (neuWeg)
                    t.SetNeu(false);
            }
            return true;
        };
    };
    const auto erneuern = [this](CVarData& r) {
        CBankingItem& t = static_cast<CBankingItem&>(r);
        if (!Belongs(t))
            return true;
        if (m_aendern)
            m_aendern(t);
        t.SetNeu(true);
        t.SetFlag(CBankingItem::FLAG_UNGEMELDET, true);
        t.SetFlag(CBankingItem::FLAG_NEU_VORHER, false);
        return true;
    };
    const bool ok = store.ChangeRecords(rec, gesehen, aendern(CBankingItem::FLAG_NEU_VORHER, true, false)) &&
                    store.ChangeRecords(rec, m_renew, erneuern) && store.AppendRecords(append) &&
                    store.ChangeRecords(rec, gesehen, aendern(CBankingItem::FLAG_NEU_VORHER, false, true));
    if (!ok) {
        // Each new one is cleared where the append put it: no index is
        // needed, which a lock elsewhere in the file may keep from being read.
        for (CVarData* c : append) {
            if (c->GetFirstBlock() != 0) {
                c->SetStatus(0);
                (void)store.SaveRecord(*c);
            }
        }
        return false;
    }
    // The last step. Should it fail, the transactions stay stored and new,
    // and the next run shows them as new once more: nothing is lost.
    std::vector<CVarBase::RunRef> gemeldet = m_ungemeldet;
    gemeldet.insert(gemeldet.end(), m_renew.begin(), m_renew.end());
    for (const CVarData* c : append)
        gemeldet.push_back({c->GetFirstBlock(), c->GetId()});
    (void)store.ChangeRecords(rec, gemeldet, aendern(CBankingItem::FLAG_UNGEMELDET, false, false));
    for (CBankingItem* c : neue)
        c->SetFlag(CBankingItem::FLAG_UNGEMELDET, false);
    return true;
}
