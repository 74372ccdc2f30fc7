#include "banking/BankingRun.h"

// The FinTS worker, apart from the clients' workers: it reaches the FinTS
// access operations of the bank account, which the user interface brings.
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvLayout.h"
#include "banking/NeuMarken.h"
#include "banking/UmsatzAbgleich.h"
#include "fints/CamtFrueher.h"
#include "fints/FinApi.h"
#include "fints/FinKontoDaten.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinUmsatz.h"
#include "fints/Mt940Frueher.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "store/VarBase.h"

// A fetch holds at most what a statement file holds.
static_assert(CFinApi::kMaxUmsaetze == kMaxAuszugUmsaetze);
static_assert(CFinApi::kMaxBytes == kMaxAuszugBytes);

namespace {

constexpr UINT kHeadingAbruf = 29098;
constexpr UINT kHeadingSync = 29099;
constexpr UINT kMsgKontodaten = 29094;
constexpr UINT kMsgNichtGespeichert = 30830;

/// The look at Cancel while stored transactions are read: every so many,
/// and after so many bytes of their texts (a record holds up to some
/// 60 000 bytes: so many of them are hundreds of megabytes).
constexpr size_t kBlickSaetze = 4096;
constexpr size_t kBlickBytes = size_t(1) << 20;

/// The bytes of the texts of \p t that may be long.
size_t TextBytes(const CBankingItem& t)
{
    return size_t(t.m_verwendung.GetLength()) + size_t(t.m_name.GetLength()) + size_t(t.m_buchungstext.GetLength());
}

void RedateTo2021(CBankingItem& t)
{
    CDatum d;
    d.SetRaw(t.m_datum.GetStoredDay(), 1, 2021);
    t.m_datum = d.GetClamped();
}

// How the bank may have sent a camt entry to an earlier version in another
// encoding than now: as ISO-8859-15, which the versions before the one that
// stored purposes of elements as their JSON text read as ISO-8859-1; as UTF-8 without a word of it, which the versions
// before the XML reader read in the code page; with its letters above 0x7F
// as entities or character references, which those read as blanks.
enum class Gesendet { Latin9, Utf8OhneMarke, Entitaeten };

/// The reading marks below which the versions that read \p wie so are.
int32_t LesartenBis(Gesendet wie)
{
    return wie == Gesendet::Latin9 ? CBankingItem::kLesartZweckJson : CBankingItem::kLesartCamtLatin1;
}

/// Whether a version that had \p text as \p wie read it otherwise.
bool LiestAnders(const CString& text, Gesendet wie)
{
    const std::string_view t = text.view();
    return std::any_of(t.begin(), t.end(), [wie](char z) {
        const auto c = static_cast<unsigned char>(z);
        return wie == Gesendet::Latin9 ? Cp1252ToLatin9(c) != c : c >= 0x80;
    });
}

/// \p text as a version read it that had it as \p wie; \p id: an
/// end-to-end id, whose blanks the reading dropped.
CString AlsGesendet(const CString& text, Gesendet wie, bool id)
{
    const std::string_view t = text.view();
    if (wie == Gesendet::Utf8OhneMarke)
        return CString(Cp1252ToUtf8(t));
    std::string out;
    out.reserve(t.size());
    for (const char z : t) {
        const auto c = static_cast<unsigned char>(z);
        if (wie == Gesendet::Latin9)
            out += char(Cp1252ToLatin9(c));
        else if (c < 0x80)
            out += z;
        else if (!id)
            out += ' ';
    }
    return CString(std::move(out));
}

/// Turnover \p u read as a version that had it as \p wie: false where that
/// reads as \p u.
bool AlsGesendet(const FinUmsatz& u, Gesendet wie, FinUmsatz& alt)
{
    const auto texte = [](auto& f) {
        return std::array{&f.payerAccount, &f.payerBankCode, &f.purpose,    &f.bookingText,
                          &f.payerName,    &f.endToEndId,    &f.creditorId, &f.mandateId};
    };
    const auto vorher = texte(u);
    if (std::none_of(vorher.begin(), vorher.end(), [wie](const CString* t) { return LiestAnders(*t, wie); }))
        return false;
    alt = u;
    alt.frueher.reset();
    alt.vorige = false;
    alt.bisher = false;
    for (CString* text : texte(alt))
        if (LiestAnders(*text, wie))
            *text = AlsGesendet(*text, wie, text == &alt.endToEndId);
    return true;
}

/// Whether a text of turnover \p u holds a letter that ISO-8859-15 holds at
/// another byte than the code page.
bool HasLatin9Buchstaben(const FinUmsatz& u)
{
    for (const CString* text : {&u.purpose, &u.payerName, &u.bookingText})
        for (const char c : text->view())
            if (Cp1252ToLatin9(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c))
                return true;
    return false;
}

// The days and amounts (UmsatzSchluessel) of the lines that earlier
// versions stored in the account, read from the book when the fetch first
// asks, as a camt page of entries such a version may have read otherwise
// comes: the page is kept for those readings only where one of its entries
// is of such a line's day and amount. A book without them keeps no page.
class CFruehereZeilen {
public:
    CFruehereZeilen(DWORD kontoId, const std::atomic<bool>& abbruch) : m_kontoId(kontoId), m_abbruch(abbruch) {}

    bool Has(const CString& datum, int32_t betrag, CamtFrueher::Art art)
    {
        if (!m_gelesen)
            Lesen();
        CDatum d;
        if (!d.Parse(datum.GetString()))
            return true;   // as a turnover without its date is stored: not to be told
        const std::vector<uint64_t>& zeilen = art == CamtFrueher::Art::VorMarken ? m_vorMarken : m_vorige;
        return std::binary_search(zeilen.begin(), zeilen.end(), UmsatzSchluessel(d.GetClamped(), betrag));
    }

private:
    void Lesen()
    {
        m_gelesen = true;
        CBankingItem t;
        for (size_t gelesen = 1; t.ReadNext(); ++gelesen) {
            if (gelesen % 4096 == 0 && m_abbruch)
                break;   // the fetch ends at once
            if (t.m_quelle != CBankingItem::QUELLE_FINTS || DWORD(t.m_kontoId) != m_kontoId ||
                !t.IsFruehereLesart(CBankingItem::kLesartZweckJson))
                continue;
            if (t.m_datum.GetYear() == 1921 && t.m_datum.GetMonth() == 1)
                RedateTo2021(t);
            m_vorige.push_back(UmsatzSchluessel(t));
            if (t.IsFruehereLesart())
                m_vorMarken.push_back(UmsatzSchluessel(t));
        }
        for (std::vector<uint64_t>* zeilen : {&m_vorMarken, &m_vorige}) {
            std::sort(zeilen->begin(), zeilen->end());
            zeilen->erase(std::unique(zeilen->begin(), zeilen->end()), zeilen->end());
        }
    }

    DWORD m_kontoId;
    const std::atomic<bool>& m_abbruch;
    bool m_gelesen = false;
    // Before the reading marks; before the mark of the version that read
    // ISO-8859-15 as it is.
    std::vector<uint64_t> m_vorMarken, m_vorige;
};

// The turnovers an earlier version stored that none fetched is may be one
// that version read otherwise: a camt entry as it took it (a batch by its
// last transaction, texts before XML was read as XML, a report of
// ISO-8859-15 read as Windows-1252), also one the bank sent it in another
// encoding than now, or MT940 details read from the same bytes as it read
// them.
void LiesFrueher(const FinUmsatzArray& umsaetze, const std::vector<const FinUmsatz*>& geholt,
                 const CString& waehrung, CFinAbgleich& abgleich, const std::atomic<bool>& abbruch)
{
    const std::vector<size_t> offen = abgleich.GetOffene();
    if (offen.empty())
        return;
    // A reading is stored as a turnover and kept only where a line waits
    // for one of its day, amount and account: a page of thousands of
    // entries makes some of them each.
    const auto add = [&](size_t i, const FinUmsatz& u, int lesart, int32_t bis = CBankingItem::kLesartCamtLatin1) {
        if (!abgleich.Wartet(u, bis))
            return;
        CBankingItem t;
        FinUmsatzToBankingItem(u, t);
        if (t.m_waehrung.IsEmpty())
            t.m_waehrung = waehrung;
        abgleich.AddGelesen(i, u, t, lesart, bis);
    };
    // The readings of each, the next one behind the last.
    std::unordered_map<size_t, int> lesarten;
    for (const size_t i : offen) {
        int& lesart = lesarten[i];
        for (const FinUmsatz* f = geholt[i]->frueher.get(); f; f = f->frueher.get())
            add(i, *f, lesart++,
                f->bisher   ? CBankingItem::kLesart
                : f->vorige ? CBankingItem::kLesartZweckJson
                            : CBankingItem::kLesartCamtLatin1);
    }
    // camt: the entries of a kept document read again, each over its own
    // bytes, as the versions that read it otherwise read it.
    std::map<int32_t, std::vector<size_t>> nachDokument;
    for (const size_t i : offen)
        if (const int32_t d = geholt[i]->camtDokument; d >= 0 && size_t(d) < umsaetze.camt.size())
            nachDokument[d].push_back(i);
    for (const auto& [dokument, imDokument] : nachDokument) {
        const std::vector<size_t>& eintraege = imDokument;   // a lambda cannot take a binding
        std::vector<const FinUmsatz*> gesucht;
        for (const size_t i : eintraege)
            gesucht.push_back(geholt[i]);
        const auto gelesen = [&](size_t k, FinUmsatz u, CamtFrueher::Art art) {
            const size_t i = eintraege[k];
            add(i, u, lesarten[i]++,
                art == CamtFrueher::Art::Vorige ? CBankingItem::kLesartZweckJson : CBankingItem::kLesartCamtLatin1);
        };
        // The reading before the XML reader only for lines stored before the
        // reading marks: no other line takes it.
        CamtFrueher::Lies(umsaetze.camt[size_t(dokument)].view(), gesucht, gelesen, &abbruch,
                          abgleich.HasFruehere(CBankingItem::kLesartCamtLatin1));
    }
    if (!umsaetze.mt940.empty()) {
        // The turnovers by where their ":61:" begins, and the record after
        // each (the records are in the statement's order).
        std::vector<std::pair<size_t, size_t>> nachStelle;
        for (const size_t i : offen)
            nachStelle.emplace_back(geholt[i]->mt940At, i);
        std::sort(nachStelle.begin(), nachStelle.end());
        std::vector<Mt940Stelle> gesucht;
        for (const auto& [at, i] : nachStelle) {
            const size_t nach = size_t(geholt[i] - umsaetze.records.data()) + 1;
            gesucht.push_back({at, nach < umsaetze.records.size() ? umsaetze.records[nach].mt940At : std::string::npos});
        }
        const std::vector<Mt940Lesart> lesarten = GetMt940Lesarten(!umsaetze.mt940Seiten.empty());
        for (size_t lesart = 0; lesart < lesarten.size(); ++lesart) {
            const auto gelesen = [&](size_t k, const Mt940Satz& satz) {
                const size_t i = nachStelle[k].second;
                FinUmsatz u = *geholt[i];
                Mt940Satz details = satz;
                TakeMt940Details(details, u);
                add(i, u, int(lesart));
            };
            LiesMt940Frueher(umsaetze.mt940, umsaetze.mt940Seiten, lesarten[lesart], gesucht, gelesen);
        }
    }
    // camt: the bank may have sent an entry to the version that stored it
    // in another encoding than now. Each reading of it so, only for lines
    // of the versions that read the entry so and read that encoding so.
    const bool vorMarken = abgleich.HasFruehere(CBankingItem::kLesartCamtLatin1);
    const bool vorige = abgleich.HasFruehere(CBankingItem::kLesartZweckJson);
    for (size_t k = 0; k < offen.size(); ++k) {
        if (k % 4096 == 4095 && abbruch)
            return;
        const size_t i = offen[k];
        if (geholt[i]->extended == 0)
            continue;
        for (const FinUmsatz* f = geholt[i]; f; f = f->frueher.get()) {
            const int32_t bis = f == geholt[i] || f->bisher ? CBankingItem::kLesart
                                : f->vorige                  ? CBankingItem::kLesartZweckJson
                                                             : CBankingItem::kLesartCamtLatin1;
            for (const Gesendet wie : {Gesendet::Latin9, Gesendet::Utf8OhneMarke, Gesendet::Entitaeten}) {
                const int32_t von = std::min(bis, LesartenBis(wie));
                if (!(von == CBankingItem::kLesartZweckJson ? vorige : vorMarken))
                    continue;
                // Read so, its account as it is: asked before it is copied.
                if (!LiestAnders(f->payerAccount, wie) && !abgleich.Wartet(*f, von))
                    continue;
                FinUmsatz alt;
                if (AlsGesendet(*f, wie, alt))
                    add(i, alt, lesarten[i]++, von);
            }
        }
    }
    abgleich.AbgleichenGelesen();
}

}  // namespace

CamtFrueher::Zeile GetFruehereZeilen(DWORD kontoId, const std::atomic<bool>& abbruch)
{
    auto fruehere = std::make_shared<CFruehereZeilen>(kontoId, abbruch);
    return [fruehere](const CString& datum, int32_t betrag, CamtFrueher::Art art) {
        return fruehere->Has(datum, betrag, art);
    };
}

void FinTsWorker(CBankingRun& run, CFinApi& api)
{
    CBankingKonto& konto = *run.Konto;
    FinKontoDaten daten;
    if (!konto.LoadFinKontoDaten(daten) || !daten.IsValid()) {
        run.Fail(10001, LoadStringAsItStands(kMsgKontodaten));
        return;
    }
    // A cancel ends the exchange on the way and the job with it; the run
    // then ends as cancelled, not as failed.
    api.SetStopFlag(&run.Abbruch);
    const auto failed = [&run, &daten] {
        if (run.Abbruch)
            return;
        CString text;
        const int code = GetFinFehlerText(daten, text);
        run.Fail(code, text);
    };
    if (!konto.IsSynchronised()) {
        run.Heading(kHeadingSync);
        if (!api.Synchronise(daten)) {
            failed();
            return;
        }
        daten.SaveToList(konto.m_finTsDaten);
    }
    if (run.NurSynchronisieren || run.Abbruch)
        return;
    run.Heading(kHeadingAbruf);
    // The bank sends the days from this one on whole again.
    const CDatum ab = daten.GetUmsatzAb();
    api.SetFruehereZeilen(GetFruehereZeilen(konto.GetId(), run.Abbruch));
    FinUmsatzArray umsaetze;
    const bool abgerufen = api.FetchUmsaetze(daten, umsaetze);
    api.SetFruehereZeilen(nullptr);
    if (!abgerufen) {
        failed();
        return;
    }
    // Whether the run is cancelled, looked at \p halt.
    const auto abgebrochen = [&run](CBankingRun::Halt halt) {
        if (run.VorHalt)
            run.VorHalt(halt);
        return run.Abbruch.load();
    };
    // Cancelled after the last exchange: nothing of it is stored, the
    // fetch point stays.
    if (abgebrochen(CBankingRun::Halt::Abruf))
        return;
    daten.SaveToList(konto.m_finTsDaten);

    CZeitraum zeitraum;
    zeitraum.InitLast30Days();
    GetUmsatzZeitraum(umsaetze, zeitraum);
    // The fetched turnovers as they are stored.
    std::vector<const FinUmsatz*> geholt;
    std::vector<CBankingItem> neue;
    geholt.reserve(size_t(umsaetze.count));
    neue.reserve(size_t(umsaetze.count));
    for (int i = 0; i < umsaetze.count; ++i) {
        // Cancelled from here on: nothing of the fetch is stored.
        if (i % 4096 == 4095 && abgebrochen(CBankingRun::Halt::Umsaetze))
            return;
        const FinUmsatz& u = umsaetze[i];
        if (u.kind != 2 || u.date.IsEmpty())
            continue;
        geholt.push_back(&u);
        CBankingItem& n = neue.emplace_back();   // made empty
        // A turnover of megabytes hears Cancel as it becomes a record.
        if (!FinUmsatzToBankingItem(u, n, &run.Abbruch))
            return;
        if (n.m_waehrung.IsEmpty())
            n.m_waehrung = daten.m_waehrung;
    }
    CNeuMarken marken(konto.GetId(), CBankingItem::QUELLE_FINTS, &RedateTo2021);
    CFinAbgleich abgleich(geholt, neue);
    abgleich.SetUmsatzAb(ab);
    abgleich.SetStopFlag(&run.Abbruch);
    // Turnovers earlier versions with reading marks read otherwise (a
    // purpose line of elements as their JSON text; before that a report of
    // ISO-8859-15 read as Windows-1252, a purpose without its structured
    // remittance, a camt text of a letter such a report holds at another
    // byte): what they stored is compared as they read it too.
    const auto liest = [&geholt](bool FinUmsatz::*art) {
        return std::any_of(geholt.begin(), geholt.end(), [art](const FinUmsatz* u) {
            for (const FinUmsatz* f = u->frueher.get(); f; f = f->frueher.get())
                if (f->*art)
                    return true;
            return false;
        });
    };
    if (liest(&FinUmsatz::bisher))
        abgleich.SetFruehereBis(CBankingItem::kLesart);
    else if (liest(&FinUmsatz::vorige) || CamtFrueher::HasLatin1Lesart(umsaetze.camt) ||
             std::any_of(geholt.begin(), geholt.end(),
                         [](const FinUmsatz* u) { return u->extended != 0 && HasLatin9Buchstaben(*u); }))
        abgleich.SetFruehereBis(CBankingItem::kLesartZweckJson);
    CBankingItem t;
    size_t bytes = 0;
    for (size_t gelesen = 1; t.ReadNext(); ++gelesen) {
        bytes += TextBytes(t);
        if (gelesen % kBlickSaetze == 0 || bytes >= kBlickBytes) {
            bytes = 0;
            if (abgebrochen(CBankingRun::Halt::Gespeicherte))
                return;
        }
        if (t.m_quelle != CBankingItem::QUELLE_FINTS || DWORD(t.m_kontoId) != konto.GetId())
            continue;
        // Dated in January 1921 by an old fault: shown as new with its date
        // in 2021, and recognised by that date.
        if (t.m_datum.GetYear() == 1921 && t.m_datum.GetMonth() == 1) {
            marken.Renew(t);
            RedateTo2021(t);
        } else {
            marken.Note(t);
        }
        if (umsaetze.count > 0 && zeitraum.Contains(t.m_datum))
            abgleich.Gespeichert(t);
    }
    if (abgleich.HasFruehere())
        LiesFrueher(umsaetze, geholt, daten.m_waehrung, abgleich, run.Abbruch);
    umsaetze.camt = std::vector<CString>();
    // Cancelled while they were read: nothing of the fetch is stored.
    if (abgebrochen(CBankingRun::Halt::Frueher))
        return;
    // What is still without its turnover came again in another shape.
    abgleich.AbgleichenAehnlich();
    if (abgebrochen(CBankingRun::Halt::Aehnlich))
        return;
    umsaetze.mt940 = std::string();
    const std::vector<bool>& bekannt = abgleich.GetBekannt();
    size_t ziel = 0;
    for (size_t i = 0; i < neue.size(); ++i) {
        if (bekannt[i])
            continue;
        if (ziel != i)
            neue[ziel] = std::move(neue[i]);
        ++ziel;
    }
    neue.resize(ziel);
    // Only a statement stored whole moves the fetch point, and the balance
    // with it.
    const CStringArray waehrungen = konto.m_waehrungen;
    konto.AddWaehrung(daten.m_waehrung);
    if (!StoreRunUmsaetze(marken, neue, konto)) {
        konto.m_waehrungen = waehrungen;
        run.Fail(10003, LoadStringId(kMsgNichtGespeichert));
        return;
    }
    konto.m_salden.RemoveAll();
    konto.m_salden.Add(daten.m_waehrung, daten.m_saldo);
    konto.m_abrufDatum = GetToday().GetClamped();
}
