// The EU VAT reconciliation of the internal mode in its file form: the
// shop's orders to other EU countries (a ";" text file the user chooses)
// set the other account, VAT rate and EU country of the bookings whose
// receipt number is the order number and whose amount is the order's price.
// Bookings of a closed period or under the daily cash lock stay as they are.
#include "cashbook/EuUstAbgleich.h"

#include <fstream>
#include <string>
#include <vector>

#include "cashbook/Buchung.h"
#include "cashbook/Festschreibung.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/LeadingInt.h"
#include "foundation/Today.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/VarBase.h"

namespace {

constexpr int32_t kKontoOhneUst = 8120;
constexpr int32_t kKontoEuUst = 8331;
constexpr int32_t kBelegAb = 300000;   // order numbers lie above it

// One line of the order file. zeile keeps it as read, so that an order left over can be written
// out again unchanged.
struct Bestellung {
    int32_t nummer = 0;
    int32_t satz = 0;
    CString land;
    int32_t preis = 0;
    CString zeile;
};

int32_t Zahl(const CString& text)
{
    return ReadLeadingInt(std::string_view(text.GetString(), size_t(text.GetLength())));
}

// Finds a column by its heading, so the order of the columns in the file does not matter. The cell
// is copied because Trim changes it.
int FindSpalteNoCase(const CTokenList& kopf, const char* name)
{
    for (int i = 0; i < kopf.GetCount(); ++i) {
        CString zelle = kopf.GetAt(i);
        if (zelle.Trim().CompareNoCase(name) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// Collects the orders in offen, then goes once through the stored bookings and takes out each
// order that is settled; what remains goes to a list file. Returns the number of bookings changed,
// 0 for each early exit.
int EuUstAbgleichCsv()
{
    CString name, path;
    if (!ChooseOpenFile(LoadStringId(IDS_INTERN_TEXTDATEIEN), nullptr, name, path))
        return 0;
    // Binary mode leaves a "\r" at the end of each line, which would stick to the last column;
    // ohneZeilenende removes it.
    std::ifstream in(ToFsPath(path), std::ios::binary);
    if (!in) {
        ShowFileErrorBox(path);
        return 0;
    }
    std::string line;
    if (!std::getline(in, line))
        return 0;
    auto ohneZeilenende = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
    };
    ohneZeilenende(line);
    const CString kopfZeile(line.c_str());
    CTokenList kopf;
    kopf.Split(kopfZeile, ";");
    const int cId = FindSpalteNoCase(kopf, "ID"), cUst = FindSpalteNoCase(kopf, "USt"),
              cLand = FindSpalteNoCase(kopf, "Land"), cZahlung = FindSpalteNoCase(kopf, "Zahlung"),
              cUstId = FindSpalteNoCase(kopf, "USt-ID"), cPreis = FindSpalteNoCase(kopf, "Preis");
    // The indexes are used on every data line below, so one missing heading ends the run before
    // anything is read.
    if (cId < 0 || cUst < 0 || cLand < 0 || cZahlung < 0 || cUstId < 0 || cPreis < 0) {
        AfxMessageBox(LoadStringId(IDS_INTERN_FALSCHES_FORMAT), MB_OK);
        return 0;
    }
    CZeitraum zeitraum;
    // The last 30 days are the least period; payment dates outside it only widen it.
    zeitraum.InitLast30Days();
    std::vector<Bestellung> offen;
    while (std::getline(in, line)) {
        ohneZeilenende(line);
        const CString zeile(line.c_str());
        CTokenList z;
        z.Split(zeile, ";");
        // Orders with a VAT id are left out entirely, so they do not turn up in the list of
        // leftovers either.
        if (!z.GetAt(cUstId).IsEmpty())
            continue;
        Bestellung b;
        b.nummer = Zahl(z.GetAt(cId));
        b.satz = Zahl(z.GetAt(cUst));
        b.land = z.GetAt(cLand);
        b.land.Trim();
        b.preis = Zahl(z.GetAt(cPreis));
        b.zeile = zeile;
        offen.push_back(b);
        CDatum zahlung;
        // An unreadable payment date leaves the period as it is, but the order still counts.
        if (zahlung.Parse(z.GetAt(cZahlung))) {
            if (zahlung.IsBefore(zeitraum.GetFrom()))
                zeitraum.SetFrom(zahlung);
            if (zeitraum.GetTo().IsBefore(zahlung))
                zeitraum.SetTo(zahlung);
        }
    }
    if (offen.empty()) {
        AfxMessageBox(LoadStringId(IDS_INTERN_KEINE_DATEN), MB_OK);
        return 0;
    }
    CString frage;
    FormatStringId(frage, IDS_INTERN_EU_FRAGE, int(offen.size()), zeitraum.GetCaption().GetString());
    if (ShowHtmlMessage(frage, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return 0;

    CDatum ab = zeitraum.GetFrom();
    // Bookings may lie up to 14 days before the period: a start of 05.03.2024 becomes 20.02.2024.
    // The start is never earlier than 01.12.2014, so 10.12.2014 gives that day and not 26.11.2014.
    ab.SubDays(14);
    if (ab.IsBefore(CDatum(1, 12, 2014)))
        ab = CDatum(1, 12, 2014);
    int geaendert = 0, korrekt = 0, gesperrt = 0;
    CBuchung c;
    while (c.ReadNext()) {
        if (c.m_datum.IsBefore(ab) || c.m_belegnummer <= kBelegAb)
            continue;
        auto it = offen.begin();
        while (it != offen.end() && it->nummer != c.m_belegnummer)
            ++it;
        if (it == offen.end())
            continue;
        // No country and rate 0 means account 8120 at rate 0 without a country. Any other order
        // needs a country FindEuLand knows; if not, the booking is passed over and the order ends
        // in the list.
        const bool ohneUst = it->land.IsEmpty() && it->satz == 0;
        const int32_t land = ohneUst ? -1 : FindEuLand(it->land);
        if (!ohneUst && land < 0)
            continue;
        const int32_t konto = ohneUst ? kKontoOhneUst : kKontoEuUst;
        const int32_t satz = ohneUst ? 0 : it->satz;
        // Tested before the amount, so a booking that already has the right values settles its
        // order even at a different price.
        const bool richtig = c.m_gegenkonto == konto && c.m_ustSatz == satz && (ohneUst || c.m_euLand == land);
        if (richtig) {
            ++korrekt;
            // erase makes the iterator invalid; the loop goes on at once and searches from begin()
            // for the next booking.
            offen.erase(it);
            continue;
        }
        // Changed only when the amount is the order's too.
        if (c.m_betrag != it->preis)
            continue;
        // The order stays in offen, so it is counted as locked and also written to the list below.
        if (GetSperrDatum(c).IsSet()) {
            ++gesperrt;
            continue;
        }
        // The change goes into a copy, so c stays as read for the next ReadNext, even if the save
        // fails.
        CBuchung neu = c;
        neu.m_gegenkonto = konto;
        neu.m_ustSatz = satz;
        neu.m_euLand = land;
        // Only a successful save settles the order; after a failed one it stays in offen and
        // reaches the list.
        if (GetMainStore().SaveRecord(neu)) {
            SetDataFileChanged();
            ++geaendert;
            offen.erase(it);
        }
    }
    CString text;
    FormatStringId(text, IDS_INTERN_EU_ERGEBNIS, geaendert, korrekt);
    if (gesperrt > 0) {
        CString teil;
        FormatStringId(teil, IDS_INTERN_EU_GESPERRT, gesperrt);
        text += teil;
    }
    if (!offen.empty()) {
        // Written beside the chosen file, replacing an earlier list. It starts with the same
        // heading line, so it can itself be chosen as input.
        const CString liste = GetFolderPart(path) + "nicht_gefunden.txt";
        std::ofstream out(ToFsPath(liste), std::ios::binary | std::ios::trunc);
        out << kopfZeile.GetString() << "\r\n";
        for (const Bestellung& b : offen)
            out << b.zeile.GetString() << "\r\n";
        // Closed before out is tested, because a write error may show only when the buffer is
        // flushed; the message then says whether the list was written.
        out.close();
        CString teil;
        FormatStringId(teil, out ? IDS_INTERN_EU_NICHT_GEFUNDEN : IDS_INTERN_EU_NICHT_GESCHRIEBEN, int(offen.size()),
                       liste.GetString());
        text += teil;
    }
    ShowHtmlMessage(text, MB_ICONINFORMATION);
    return geaendert;
}
