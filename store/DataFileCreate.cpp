/*
 * Builds a new data file and fills it with a starting chart of accounts and its basic options. The
 * built-in charts pair account numbers with name ids, and a shared table says how an account of
 * that name is set up, so a chart row carries no settings of its own. The accounts, whether from a
 * chart or from another data file, are first gathered as record copies in memory. Only then is the
 * old file at the target removed, the new one made the open file and the copies inserted. This
 * order matters because all reading and writing goes through the one main store, which serves
 * whichever file is open.
 */
#include "store/DataFileCreate.h"

#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/LocaleDefaults.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/Package.h"
#include "store/StoreFile.h"
#include "store/VarBase.h"
#include "store/VarData.h"

namespace {

/// How an account of the default charts is set up; the same name has the
/// same values in every chart.
struct KontoArt {
    // Key of the row: charts and fixed rates refer to it, and the id also goes into the account as
    // its name. Ids must stay unique here, as the lookup returns the first match.
    UINT nameId;
    int32_t art;
    // Wins over a fixed rate: kFesteSaetze is consulted only when this is false.
    bool standardSatz;  // takes the standard VAT rate
    int32_t symbol;
    UINT standardTextId;
    bool privat;
    bool datevAutomatik;
    bool euSteuerfrei;
    bool euUstAnderesLand;
};

// Short names keep the rows of the table below on one line each.
constexpr int32_t F = CKonto::ART_FINANZ;
constexpr int32_t E = CKonto::ART_EINNAHME;
constexpr int32_t A = CKonto::ART_AUSGABE;

// Values are positional in the field order of KontoArt. For example, row 335 is an income account
// at the standard rate with symbol 7 and datevAutomatik set, not private. A name used in a chart
// needs a row here, otherwise its account is left out of the new file.
const KontoArt kKontoArten[] = {
    {297, F, false, 8, 0, false, false, false, false},     // Kasse
    {298, F, false, 9, 0, false, false, false, false},     // Bank
    {337, F, false, 7, 0, false, false, false, false},     // Geldtransit
    {299, A, false, 7, 0, false, false, false, false},     // Durchlaufende Posten
    {301, A, false, 33, 301, false, false, false, false},  // UST-Vorauszahlungen
    {302, A, false, 0, 303, true, false, false, false},    // Privatentnahmen
    {338, A, false, 33, 0, true, false, false, false},     // Privatsteuern
    {304, A, false, 20, 0, true, false, false, false},     // Sonderausgaben beschr. abzugsfähig
    {305, A, false, 42, 0, true, false, false, false},     // Aussergewöhnliche Belastungen
    {309, E, false, 1, 310, true, false, false, false},    // Privateinlagen
    {311, E, false, 34, 0, false, false, false, false},    // Kontokorrentzinsen
    {336, A, true, 29, 0, false, true, false, false},      // Wareneinkauf
    {312, A, false, 4, 0, false, false, false, false},     // Gehälter
    {313, A, false, 33, 0, false, false, false, false},    // Ges.soz.Aufwendungen
    {314, A, false, 4, 0, false, false, false, false},     // Aushilfslöhne
    {315, A, false, 33, 0, false, false, false, false},    // Pauschalsteuer für Aushilfslöhne
    {339, A, false, 16, 0, false, false, false, false},    // Miete
    {331, A, true, 52, 0, false, false, false, false},     // Büromiete
    {306, A, false, 16, 0, false, false, false, false},    // Grundstücksaufwand
    {316, A, false, 53, 0, false, false, false, false},    // Instandhaltung betr. Räume
    {317, A, false, 33, 317, false, false, false, false},  // KFZ-Steuer
    {318, A, false, 35, 0, false, false, false, false},    // KFZ-Versicherung
    {319, A, true, 13, 0, false, false, false, false},     // Laufende KFZ-Betriebskosten
    {330, A, false, 35, 0, false, false, false, false},    // Kilometervergütung
    {320, A, false, 48, 0, false, false, false, false},    // Werbekosten
    {334, A, false, 47, 0, false, false, false, false},    // Fortbildungskosten
    {321, A, false, 39, 0, false, false, false, false},    // Fachliteratur
    {322, A, false, 57, 0, false, false, false, false},    // Bewirtungskosten
    {332, A, false, 60, 0, false, false, false, false},    // Kosten für Geschenke
    {333, A, false, 12, 0, false, false, false, false},    // Sonstige Verkaufskosten
    {323, A, false, 18, 0, false, false, false, false},    // Reisekosten
    {324, A, false, 15, 0, false, false, false, false},    // Porto
    {325, A, true, 17, 0, false, false, false, false},     // Telefon
    {326, A, true, 27, 0, false, false, false, false},     // Bürobedarf
    {327, A, false, 33, 0, false, false, false, false},    // Rechtskosten
    {328, A, false, 2, 329, false, false, false, false},   // Nebenkosten Geldverkehr
    {397, E, false, 55, 0, false, true, true, false},      // Innergemeinschaftliche Lieferung
    {378, E, false, 58, 0, false, false, false, true},     // Einnahmen (EU)
    {335, E, true, 7, 0, false, true, false, false},       // Einnahmen
    {30752, E, false, 7, 0, false, true, false, false},    // Erloese 7 % USt (rate: kFesteSaetze)
};

/// Accounts with a rate of their own instead of none or the standard rate.
struct FesterSatz {
    UINT nameId;
    // In hundredths of a percent, like the standard rate: 700 is 7.00 %.
    int32_t satz;
};

const FesterSatz kFesteSaetze[] = {
    {30752, 700},   // Erloese 7 % USt
};

// Returns 0, meaning no VAT, for a name that is not listed, so ordinary accounts need no entry.
int32_t GetFesterSatz(UINT nameId)
{
    for (const FesterSatz& f : kFesteSaetze)
        if (f.nameId == nameId)
            return f.satz;
    return 0;
}

struct VorlageKonto {
    int32_t nummer;
    UINT nameId;
};

// Indexed directly by the chart value, so the order must match KP_LEER (0) to KP_SPANIEN (6);
// KP_UEBERNEHMEN has no entry. The number given to name 297 (cash) must agree with
// GetVorlageKassenkonto, for example 1600 in SKR04 and 5310 in the French chart, because that
// number is stored as the cash account option.
const std::vector<VorlageKonto> kVorlagen[] = {
    // 0: no chart
    {{1000, 297}, {1200, 298}},
    // 1: SKR03
    {{1000, 297}, {1200, 298}, {1360, 337}, {1590, 299}, {1780, 301}, {1800, 302}, {1810, 338}, {1820, 304},
     {1850, 305}, {1890, 309}, {2110, 311}, {3400, 336}, {4120, 312}, {4130, 313}, {4190, 314}, {4210, 339},
     {4260, 316}, {4510, 317}, {4520, 318}, {4530, 319}, {4610, 320}, {4620, 321}, {4650, 322}, {4670, 323},
     {4910, 324}, {4920, 325}, {4930, 326}, {4950, 327}, {4970, 328}, {8125, 397}, {8300, 30752}, {8331, 378},
     {8400, 335}},
    // 2: SKR04
    {{1600, 297}, {1800, 298}, {1370, 299}, {1460, 337}, {3820, 301}, {2100, 302}, {2150, 338}, {2200, 304},
     {2280, 305}, {2180, 309}, {7310, 311}, {6020, 312}, {6110, 313}, {6030, 314}, {6310, 339}, {6335, 316},
     {7685, 317}, {6520, 318}, {6530, 319}, {6600, 320}, {6820, 321}, {6640, 322}, {6670, 323}, {6800, 324},
     {6805, 325}, {6815, 326}, {6825, 327}, {6855, 328}, {4125, 397}, {4339, 378}, {4400, 335}, {5400, 336}},
    // 3: Netherlands
    {{1000, 297}, {1010, 298}, {1100, 337}, {1590, 299}, {1410, 302}, {1420, 309}, {4120, 312}, {4550, 319},
     {4510, 320}, {4850, 334}, {4860, 321}, {4520, 322}, {4530, 323}, {4540, 332}, {4590, 333}, {4600, 330},
     {4740, 324}, {4750, 325}, {4700, 326}, {4790, 331}, {4810, 328}, {8000, 335}},
    // 4: Great Britain
    {{1000, 297}, {1020, 298}, {1050, 337}, {6000, 302}, {4320, 309}, {7700, 312}, {7750, 314}, {7450, 316},
     {6100, 317}, {6710, 318}, {7250, 319}, {6010, 320}, {7620, 321}, {7800, 322}, {7650, 323}, {7350, 324},
     {7600, 325}, {7550, 326}, {6850, 327}, {6200, 328}, {4000, 335}},
    // 5: France
    {{5310, 297}, {5120, 298}, {4110, 299}, {5400, 337}, {4440, 301}, {4010, 302}, {6780, 304}, {6710, 305},
     {2110, 306}, {2610, 309}, {5180, 311}, {6410, 312}, {6310, 313}, {6470, 314}, {6330, 315}, {6210, 316},
     {6810, 317}, {6160, 318}, {6180, 319}, {6230, 320}, {4230, 322}, {6250, 323}, {6240, 324}, {6260, 325},
     {6060, 326}, {6220, 327}, {6270, 328}, {7010, 335}},
    // 6: Spain
    {{1000, 297}, {1020, 298}, {1572, 337}, {1590, 299}, {1280, 301}, {1800, 302}, {1300, 338}, {1400, 304},
     {2200, 309}, {5050, 336}, {7700, 312}, {6550, 313}, {7720, 314}, {7400, 339}, {7450, 316}, {6720, 317},
     {6710, 318}, {6730, 319}, {6010, 320}, {6020, 321}, {7050, 322}, {7650, 323}, {7610, 324}, {7600, 325},
     {7550, 326}, {6850, 327}, {6880, 328}, {4000, 335}},
};

const KontoArt* FindKontoArt(UINT nameId)
{
    for (const KontoArt& a : kKontoArten)
        if (a.nameId == nameId)
            return &a;
    return nullptr;
}

/// The accounts of a built-in chart as record copies, in chart order.
void BuildVorlage(int vorlage, int32_t standardSatz, CRecordCopyArray& copies)
{
    // The index is not checked here; the caller has to pass 0 to 6.
    for (const VorlageKonto& v : kVorlagen[vorlage]) {
        const KontoArt* a = FindKontoArt(v.nameId);
        if (!a)
            continue;
        // In the French chart these two are ordinary expenses.
        const bool privat = a->privat && !(vorlage == KP_FRANKREICH && (v.nameId == 304 || v.nameId == 305));
        // With a standard rate of 1900, SKR03 account 8400 (name 335) gets 1900, account 8300
        // (name 30752) gets its fixed 700 and account 1000 (name 297) gets 0.
        CKonto konto(v.nummer, a->art, a->standardSatz ? standardSatz : GetFesterSatz(a->nameId), a->nameId, a->symbol, a->datevAutomatik,
                     a->standardTextId, 0, privat, a->euSteuerfrei, a->euUstAnderesLand);
        AddRecordCopy(copies, konto);
    }
}

/// The file at \p path is about to become a new data file: nothing of it
/// may survive. False when it exists and cannot be removed.
bool RemoveOldFile(const CString& path)
{
    if (!FileExists(path))
        return true;
    CVarBase& store = GetMainStore();
    // When the target is the file the main store has open, the store itself has to delete it;
    // removing it directly would go behind the store's back.
    if (IsSameFile(store.GetFileName(), path))
        return store.DeleteFile();
    return DeleteFileQuiet(path);
}

}  // namespace

int GetSprachVorlage(int sprachIndex)
{
    switch (sprachIndex) {
    case 1: return KP_NIEDERLANDE;
    case 2: return KP_GROSSBRITANNIEN;
    case 3: return KP_FRANKREICH;
    case 4: return KP_SPANIEN;
    // Also covers index 0 and unknown values, so the result is always a built-in chart that can
    // index kVorlagen.
    default: return KP_SKR03;
    }
}

int32_t GetVorlageKassenkonto(int vorlage)
{
    switch (vorlage) {
    case KP_SKR04: return 1600;
    case KP_FRANKREICH: return 5310;
    // KP_UEBERNEHMEN ends here too; CreateDataFile then replaces the number with the source file's
    // own option.
    default: return 1000;
    }
}

int CreateDataFile(const CString& path, int vorlage, int mitUst, const CString& sourcePath, int32_t standardSatz)
{
    CLocaleDefaults region;
    region.FromUserLocale();
    const CString waehrung = region.m_currency.IsEmpty() ? CString("EUR") : region.m_currency;
    // Only a negative rate asks for the default; 0 is kept and gives accounts without VAT. If the
    // region has no rate, 1900 (19.00 %) is used.
    if (standardSatz < 0)
        standardSatz = region.m_standardVat > 0 ? region.m_standardVat : 1900;
    // Has to come before the range check, which would turn KP_SPRACHE (-1) into the cash and bank
    // chart.
    if (vorlage == KP_SPRACHE)
        vorlage = GetSprachVorlage(GetSprachIndex());
    if (vorlage == KP_UEBERNEHMEN && sourcePath.IsEmpty())
        vorlage = KP_LEER;
    // Keeps the later index into kVorlagen within bounds. KP_UEBERNEHMEN passes, as it takes the
    // other branch below.
    if (vorlage < KP_LEER || vorlage > KP_UEBERNEHMEN)
        vorlage = KP_LEER;

    // A bookkeeping that is replaced is kept as a safety copy before
    // anything else happens.
    if (CStoreFile::GetFileLength(path) > 0 && SaveSafetyCopy(path, "vor Ersetzen").IsEmpty()) {
        CString text;
        FormatStringResource(text, 30462, path);
        ShowHtmlMessage(text, MB_ICONWARNING);
        // Nothing has been changed yet: the target is untouched and the previously open file is
        // still open.
        return 0;
    }

    CRecordCopyArray copies;
    int32_t kassenkonto = GetVorlageKassenkonto(vorlage);
    if (vorlage == KP_UEBERNEHMEN) {
        // The source must be the open file while its accounts are read. Since they are copied to
        // memory before the target is removed, the source may even be the same file as the target.
        ActivateDataFile(sourcePath);
        CKonto konto;
        while (konto.ReadNext())
            AddRecordCopy(copies, konto);
        // Read while the source is still open, because after the next activation the option table
        // belongs to the new file.
        kassenkonto = GetOptionTable().GetInt(OPT_KASSENKONTO, 1000);
    } else {
        BuildVorlage(vorlage, standardSatz, copies);
    }

    if (!RemoveOldFile(path)) {
        ShowFileErrorBox(path);
        return 0;
    }
    // Activated while still empty, so that the inserts and options below go into the new file and
    // not into the one open before.
    ActivateDataFile(path);
    CVarBase& store = GetMainStore();
    for (int i = 0; i < copies.GetSize(); ++i) {
        CKonto konto;
        if (GetRecordCopyAt(copies, i, konto))
            store.InsertRecord(konto, true);
    }
    COptionTable& options = GetOptionTable();
    options.SetInt(OPT_KASSENKONTO, kassenkonto);
    // Any nonzero value is stored as 1.
    options.SetInt(OPT_UMSATZSTEUER, mitUst ? 1 : 0);
    options.SetString(OPT_WAEHRUNG, waehrung);
    options.GetNeuDatum();

    // The inserts and options above set the flag, so it is cleared after the last of them and
    // before the activation below, which would otherwise back the file up.
    SetDataFileChanged(false);  // setting up the new file is no change to back up
    // The first activation saw an empty file; this second one reloads what is derived from the
    // accounts and options written since.
    ActivateDataFile(path);
    // Done last, so a creation that failed above does not put its path in the recent list.
    AddRecentFile(path);
    return 1;
}
