/*
 * Builds a bookkeeping file through the main store: options and accounts first, then bookings in
 * batches, then PDF documents on some of them. The account table supplies the stored accounts and
 * also the tax rate and flags of the ordinary bookings, while the index lists weight how often an
 * account is drawn. All draws come from one generator with a fixed seed, so adding or removing a
 * draw changes the bookings after it.
 */
#include "BenchData.h"

#include <algorithm>
#include <map>
#include <random>
#include <unistd.h>
#include <vector>

#include "cashbook/Buchung.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "store/DataFile.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

namespace BenchData {
namespace {

// Rates are in hundredths of a percent, so 1900 is 19 %. In art, 0 marks the cash and bank
// accounts, 1 income and 2 expenses.
struct KontoDef {
    int32_t nummer, art, satz;
    const char* name;   // Windows-1252
    BOOL euSteuerfrei, privat, euAnderesLand, zusammenfassen;
};

// Row order matters: the index lists and the two private constants below address rows by position.
const KontoDef kKonten[] = {
    {1000, 0, 0, "Kasse", 0, 0, 0, 0},
    {1200, 0, 0, "Sparkasse Girokonto", 0, 0, 0, 0},
    {1210, 0, 0, "Tagesgeld", 0, 0, 0, 0},
    {1220, 0, 0, "Volksbank", 0, 0, 0, 0},
    {8400, 1, 1900, "Erl\xF6se 19 %", 0, 0, 0, 0},
    {8300, 1, 700, "Erl\xF6se 7 %", 0, 0, 0, 0},
    {8100, 1, 0, "Steuerfreie Ums\xE4tze", 0, 0, 0, 0},
    {8125, 1, 0, "Steuerfreie EU-Lieferungen", 1, 0, 0, 0},
    {8320, 1, 0, "Erl\xF6se EU-L\xE4nder", 0, 0, 1, 0},
    {1890, 1, 0, "Privateinlagen", 0, 1, 0, 0},
    {1800, 2, 0, "Privatentnahmen", 0, 1, 0, 0},
    {3400, 2, 1900, "Wareneingang 19 %", 0, 0, 0, 0},
    {3300, 2, 700, "Wareneingang 7 %", 0, 0, 0, 0},
    {3425, 2, 1900, "Innergemeinschaftlicher Erwerb", 1, 0, 0, 0},
    {4210, 2, 0, "Miete", 0, 0, 0, 1},
    {4360, 2, 0, "Versicherungen", 0, 0, 0, 0},
    {4530, 2, 1900, "Kfz-Kosten", 0, 0, 0, 0},
    {4650, 2, 1900, "Bewirtung", 0, 0, 0, 0},
    {4670, 2, 700, "Reisekosten", 0, 0, 0, 0},
    {4910, 2, 1900, "Porto", 0, 0, 0, 0},
    {4920, 2, 1900, "Telefon", 0, 0, 0, 0},
    {4930, 2, 1900, "B\xFCrobedarf", 0, 0, 0, 0},
    {4970, 2, 0, "Nebenkosten des Geldverkehrs", 0, 0, 0, 0},
};
// Indexes into kKonten.
const int kEinnahmen[] = {4, 4, 4, 5, 5, 6, 7, 8};
// Repeated indexes are weights: row 11 (account 3400) is drawn 2 times in 13. The draws use the
// list lengths 8 and 13 as literals, which must follow any change here.
const int kAusgaben[] = {11, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
constexpr int kPrivateinlage = 9, kPrivatentnahme = 10;

// The split literals end a hex escape: without the split, the c after \xE4 would be read as
// another hex digit.
const char* const kKunden[] = {"M\xFCller GmbH", "B\xE4" "ckerei Sch\xF6n", "Gr\xFCn & Partner", "Weber KG",
                               "Hofmann", "Stra\xDF" "enbau Klein", "Fischer e.K.", "Zimmermann"};
const char* const kWaren[] = {"Ware", "Beratung", "Reparatur", "Lieferung", "Material", "Wartung"};

/// A small valid PDF file: the documents the generator attaches.
const char kPdf[] =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

}  // namespace

bool WriteBookkeeping(const CString& path, int count)
{
    ::unlink(path);
    CVarBase& store = GetMainStore();
    store.SetFileName(path);
    GetOptionTable().Load();
    if (!GetOptionTable().SetInt(4, 1000))   // the cash account
        return false;
    for (const KontoDef& d : kKonten) {
        CKonto k;
        k.m_nummer = d.nummer;
        k.m_art = d.art;
        k.m_ustSatz = d.satz;
        k.m_bezeichnung = d.name;
        k.m_euSteuerfrei = d.euSteuerfrei;
        k.m_privat = d.privat;
        k.m_euUstAnderesLand = d.euAnderesLand;
        k.m_zusammenfassen = d.zusammenfassen;
        // Amounts are in cents, so each finance account opens with 10,000.00.
        k.m_anfangsbestand = d.art == 0 ? 1000000 : 0;
        k.m_symbol = d.art == 0 ? 3 : 12;
        if (!store.InsertRecord(k, true))
            return false;
    }

    std::mt19937 random(20240101);
    // Gives 0 to n - 1; n must be above 0. The standard fixes the numbers of mt19937 but not those
    // of its distribution classes, which could differ between libraries.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::map<int32_t, int32_t> belege;   // last receipt number per finance account
    std::vector<DWORD> mitDokument;
    std::vector<CBuchung> batch(10000);
    std::vector<CVarData*> pointers;
    // The inner loop advances done: a count of 25000 gives batches of 10000, 10000 and 5000.
    for (int done = 0; done < count;) {
        pointers.clear();
        const int n = std::min(count - done, static_cast<int>(batch.size()));
        for (int i = 0; i < n; ++i, ++done) {
            CBuchung& b = batch[size_t(i)];
            // Batch objects are reused, and fields such as m_markierung and m_euLand are set only
            // on some bookings, so each one starts with Init.
            b.Init();
            b.m_datum = CDatum(1 + pick(28), 1 + pick(12), kJahr);
            b.m_erfassungsdatum = b.m_datum;
            if (pick(200) == 0)
                b.m_markierung = 1 + pick(4);
            const int kind = pick(100);
            if (kind < 40) {
                b.m_finanzkonto = 1000;
            } else if (kind < 85) {
                b.m_finanzkonto = 1200;
            } else if (kind < 95) {
                b.m_finanzkonto = 1220;
            } else if (kind < 98) {   // transfers between the finance accounts
                b.m_finanzkonto = 1200;
                // Each target gets a third of the transfers: 1210 directly, the other two by
                // halving the rest.
                b.m_gegenkonto = pick(3) == 0 ? 1210 : pick(2) ? 1000 : 1220;
                b.m_betrag = (pick(2) ? 1 : -1) * (1000 + pick(50000));
                b.m_text.Format("Umbuchung %d", done);
                continue;
            } else {   // between two ledger accounts
                b.m_finanzkonto = 4930;
                b.m_gegenkonto = 4650;
                b.m_betrag = -(100 + pick(10000));
                b.m_ustSatz = 1900;
                b.m_text.Format("Umbuchung Bewirtung %d", done);
                continue;
            }
            const bool income = pick(100) < 55;
            int konto = income ? kEinnahmen[pick(8)] : kAusgaben[pick(13)];
            if (income && pick(50) == 0)
                konto = kPrivateinlage;
            else if (!income && pick(20) == 0)
                konto = kPrivatentnahme;
            const KontoDef& other = kKonten[konto];
            b.m_gegenkonto = other.nummer;
            b.m_betrag = (income ? 1 : -1) * (1 + pick(20000));   // up to 200,00
            if (other.nummer == 4210)
                b.m_betrag = -(50000 + pick(100000));
            if (pick(30) == 0)
                b.m_betrag = -b.m_betrag;   // refunds and credit notes
            b.m_ustSatz = other.satz;
            // A missing map entry starts at 0, so the first receipt of an account is 1. The map
            // lives outside the batch loop, which keeps the numbering running across batches.
            b.m_belegnummer = ++belege[b.m_finanzkonto];
            if (other.euAnderesLand) {
                static const int32_t kLaender[] = {16, 6, 9, 15};
                static const int32_t kSaetze[] = {2000, 2000, 2200, 2100};
                const int l = pick(4);
                // One index reads both arrays, so country and rate stay paired.
                b.m_euLand = kLaender[l];
                b.m_ustSatz = kSaetze[l];
            }
            const char* kunde = kKunden[pick(8)];
            if (other.euSteuerfrei)
                b.m_text.Format("Rechnung %d %s\r\nID:ATU%08d", done, kunde, pick(99999999));
            else
                b.m_text.Format("%s %s Rechnung %d", kWaren[pick(6)], kunde, done);
        }
        for (int i = 0; i < n; ++i)
            pointers.push_back(&batch[size_t(i)]);
        if (!store.AppendRecords(pointers))
            return false;
        // 10000 is a multiple of 2000, so the spacing holds across batches: 100000 bookings give
        // 50 ids. They are taken before the next batch overwrites the objects.
        for (int i = 0; i < n; i += 2000)
            mitDokument.push_back(batch[size_t(i)].GetId());
    }
    store.SetFileName("daten.vdt");
    ActivateDataFile(path);

    // A few bookings with a document, attached as the booking card does.
    const CString pdf = GetFolderPart(path) + "beleg.pdf";
    if (!WriteFileAtomic(pdf, std::string_view(kPdf, sizeof kPdf - 1)))
        return false;
    // Bookings are loaded again by id because batch holds only the last round.
    for (DWORD id : mitDokument) {
        CBuchung b;
        if (!GetMainStore().LoadRecord(b, id) || !b.AttachDokument(pdf, nullptr) || !GetMainStore().SaveRecord(b))
            return false;
    }
    ::unlink(pdf);
    SetDataFileChanged(false);
    return true;
}

}  // namespace BenchData
