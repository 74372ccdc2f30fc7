// Bank accounts (type 101), bank transactions (102) and recognition rules
// (13) go through the store and come back with every field; their stored
// forms keep the layouts older files were written in.
#include <algorithm>
#include <memory>
#include <string>

#include "BankingFixture.h"
#include "foundation/Scramble.h"
#include "store/VarArchiv.h"

namespace {

// The record comes in by non-const reference because Serialize works in both directions, and
// writing can change more than the archive: an account still holding its password and signature
// puts them into the secret store on the way. Every test that calls this on such an account
// therefore leaves secrets behind until DeleteSecrets is called.
std::string Bytes(CVarData& rec)
{
    // The flag chooses the direction, true for writing and false for reading. Here the archive is
    // only a memory buffer, so the result is the bare stored form, without anything the store may
    // add around a record.
    auto ar = std::make_unique<CVarArchiv>(true);
    rec.Serialize(*ar);
    return std::string(reinterpret_cast<const char*>(ar->GetData()), ar->GetByteCount());
}

// Counterpart of Bytes: it starts from a freshly constructed T, so a field the bytes don't carry
// shows its constructor default. A test that has to see old values being overwritten must call
// Serialize on a filled object instead.
template <typename T>
T ReadBack(const std::string& bytes)
{
    auto ar = std::make_unique<CVarArchiv>(false);
    ar->SetReadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    T r;
    r.Serialize(*ar);
    return r;
}

// Gives the fields values that differ from the constructor's, so that one lost on the way shows up
// as a difference. A new stored field needs a telling value here and a line in ExpectSameKonto,
// otherwise the round trip doesn't notice it.
CBankingKonto FullKonto()
{
    CBankingKonto k;
    k.m_art = CBankingKonto::ART_PAYPAL;
    k.m_symbol = 12;
    // The f is written as \x66 because a hex escape takes in every hex digit that follows: "\xE4f"
    // would be read as one oversized character. After \x66 comes a t, which is no hex digit, so
    // the escape ends there.
    k.SetBezeichnung("PayPal Gesch\xE4\x66tlich");
    k.m_abrufDatum = CDatum(14, 3, 2025);
    k.m_abrufZeit.Set(9, 30);
    k.m_waehrungen.Add("EUR");
    k.m_waehrungen.Add("USD");
    k.m_salden.Set("EUR", 123456);
    // One balance is negative, so the sign has to survive the trip as well.
    k.m_salden.Set("USD", -500);
    k.m_buchungskonto = 1210;
    k.m_paypalEmail = "shop@example.com";
    k.m_sandbox = 1;
    k.m_paypalDatei = 1;
    k.m_einrichtungOffen = 1;
    // The odd one out among the switches: its default is 1, so 0 is the value that proves it was
    // stored.
    k.m_gebuehrenIgnorieren = 0;
    k.m_deaktiviert = 1;
    k.m_reserviertFlag = 1;
    // Thirty entries, "0", "7", "14" up to "203": each is different, so a lost or swapped one is
    // found by its position.
    for (int i = 0; i < 30; ++i)
        k.m_finTsDaten.Add(CString(std::to_string(i * 7).c_str()));
    k.m_csvImport.m_importDatei = "/home/u/umsaetze.csv";
    k.m_csvImport.m_musterDatei = "umsaetze.def";
    k.m_csvImport.m_feldtrenner = ";";
    k.m_csvImport.m_kopfzeilen = 3;
    k.m_csvImport.m_spaltenzahl = 9;
    k.m_csvImport.m_zeichensatz = 1;
    // Slots 0, 3, 6, 9 and 12 get -1, the value of a column that isn't assigned, and the others
    // their own index. Both kinds are thus stored side by side, and a shift by one slot changes
    // what is read.
    for (int s = 0; s < CsvFormat::SLOT_COUNT; ++s)
        k.m_csvImport.m_format.m_spalten[s] = s % 3 ? s : -1;
    k.m_csvImport.m_format.m_datumsFormat = 2;
    k.m_csvImport.m_format.m_waehrungFest = 1;
    k.m_csvImport.m_format.m_saldoPosition = 1;
    k.m_csvImport.m_format.m_sollKennzeichen = "Soll";
    k.m_csvImport.m_format.m_habenKennzeichen = "Haben";
    k.m_csvImport.m_format.m_festeWaehrung = "CHF";
    k.m_apiBenutzer = "api_user";
    k.m_apiPasswort = "GeheimesPasswort9";
    k.m_apiSignatur = "SignaturXYZ123";
    // The PIN lives in the object only. It is set here so that the tests can show it appears
    // neither in the bytes nor in a loaded account.
    k.SetSessionPin("12345");
    return k;
}

// Compares the stored content but neither the record id nor the session PIN, which isn't stored.
// It must return void because ASSERT_EQ leaves the function with a plain return.
void ExpectSameKonto(const CBankingKonto& a, const CBankingKonto& b)
{
    EXPECT_EQ(a.m_art, b.m_art);
    EXPECT_EQ(a.m_symbol, b.m_symbol);
    EXPECT_EQ(a.m_bezeichnung, b.m_bezeichnung);
    EXPECT_EQ(a.m_abrufDatum, b.m_abrufDatum);
    EXPECT_EQ(a.m_abrufZeit, b.m_abrufZeit);
    EXPECT_EQ(a.m_waehrungen.GetSize(), b.m_waehrungen.GetSize());
    for (int i = 0; i < a.m_waehrungen.GetSize(); ++i)
        EXPECT_EQ(a.m_waehrungen.GetAt(i), b.m_waehrungen.GetAt(i));
    // An assertion and not an expectation, since the loop below indexes both lists by the size of
    // the first. A failure ends only this helper; the calling test goes on.
    ASSERT_EQ(a.m_salden.GetCount(), b.m_salden.GetCount());
    for (int i = 0; i < a.m_salden.GetCount(); ++i) {
        EXPECT_EQ(a.m_salden.GetNameAt(i), b.m_salden.GetNameAt(i));
        EXPECT_EQ(a.m_salden.GetValueAt(i), b.m_salden.GetValueAt(i));
    }
    EXPECT_EQ(a.m_buchungskonto, b.m_buchungskonto);
    EXPECT_EQ(a.m_paypalEmail, b.m_paypalEmail);
    EXPECT_EQ(a.m_sandbox, b.m_sandbox);
    EXPECT_EQ(a.m_paypalDatei, b.m_paypalDatei);
    EXPECT_EQ(a.m_einrichtungOffen, b.m_einrichtungOffen);
    EXPECT_EQ(a.m_gebuehrenIgnorieren, b.m_gebuehrenIgnorieren);
    EXPECT_EQ(a.m_deaktiviert, b.m_deaktiviert);
    EXPECT_EQ(a.m_reserviertFlag, b.m_reserviertFlag);
    ASSERT_EQ(a.m_finTsDaten.GetSize(), b.m_finTsDaten.GetSize());
    for (int i = 0; i < a.m_finTsDaten.GetSize(); ++i)
        EXPECT_EQ(a.m_finTsDaten.GetAt(i), b.m_finTsDaten.GetAt(i));
    const CsvImportDef &x = a.m_csvImport, &y = b.m_csvImport;
    EXPECT_EQ(x.m_importDatei, y.m_importDatei);
    EXPECT_EQ(x.m_musterDatei, y.m_musterDatei);
    EXPECT_EQ(x.m_feldtrenner, y.m_feldtrenner);
    EXPECT_EQ(x.m_kopfzeilen, y.m_kopfzeilen);
    EXPECT_EQ(x.m_spaltenzahl, y.m_spaltenzahl);
    EXPECT_EQ(x.m_zeichensatz, y.m_zeichensatz);
    for (int s = 0; s < CsvFormat::SLOT_COUNT; ++s)
        EXPECT_EQ(x.m_format.m_spalten[s], y.m_format.m_spalten[s]) << s;
    EXPECT_EQ(x.m_format.m_datumsFormat, y.m_format.m_datumsFormat);
    EXPECT_EQ(x.m_format.m_waehrungFest, y.m_format.m_waehrungFest);
    EXPECT_EQ(x.m_format.m_saldoPosition, y.m_format.m_saldoPosition);
    EXPECT_EQ(x.m_format.m_sollKennzeichen, y.m_format.m_sollKennzeichen);
    EXPECT_EQ(x.m_format.m_habenKennzeichen, y.m_format.m_habenKennzeichen);
    EXPECT_EQ(x.m_format.m_festeWaehrung, y.m_format.m_festeWaehrung);
    EXPECT_EQ(a.m_apiBenutzer, b.m_apiBenutzer);
    // The secrets travel through the secret store, named by the reference.
    EXPECT_EQ(a.GetSecretRef(), b.GetSecretRef());
    // LoadSecrets fills the object it is called on, and the parameters are const, so copies are
    // loaded. Both sides then hold what the secret store returns, whatever was in memory before:
    // the account just built still has its password, the one read back has an empty field.
    CBankingKonto secretsA = a, secretsB = b;
    EXPECT_EQ(secretsA.LoadSecrets(), secretsB.LoadSecrets());
    EXPECT_EQ(secretsA.m_apiPasswort, secretsB.m_apiPasswort);
    EXPECT_EQ(secretsA.m_apiSignatur, secretsB.m_apiSignatur);
}

// The SEPA fields are filled whatever the argument says; only the flag follows it. With false the
// object therefore holds values that its stored form leaves out, and what is read back differs
// from it in just these fields.
CBankingItem FullItem(bool sepa)
{
    CBankingItem t;
    t.m_quelle = CBankingItem::QUELLE_STRIPE;
    t.m_kontoId = 77;
    t.m_datum = CDatum(31, 1, 2025);
    t.m_uhrzeit.Set(23, 59);
    // The amounts are whole numbers in the smallest unit and fit together: 10000 in m_oamt and 350
    // in m_coam make up the 10350 that was debited.
    t.m_betrag = -10350;
    t.m_gebuehr = 35;
    t.m_waehrung = "EUR";
    t.m_buchungsschluessel = 105;
    t.m_verwendung = "Zeile 1\r\nZeile 2";
    t.m_name = "Stadtwerke";
    t.m_kontonummer = "DE02120300000000202051";
    t.m_bank = "BYLADEM1001";
    t.m_buchungstext = "FOLGELASTSCHRIFT";
    t.m_zusatztext = "alt";
    // The chosen bits lie in both halves of the sixteen bit flag word, so that a lost or swapped
    // byte shows. Bits 11 and 15 are also among those that hold the booking day, so an item from
    // here starts out with stray bits there.
    for (int bit : {0, 3, 4, 5, 11, 15})
        t.SetFlag(bit, true);
    t.SetFlag(CBankingItem::FLAG_SEPAGEPARST, sepa);
    t.m_regelId = 9;
    t.m_lesart = 4242;
    t.m_gebuchtAuf = "1200,4400";
    t.m_gebuchterBetrag = -10000;
    t.m_sepaVerwendung = "Strom";
    t.m_credId = "DE98ZZZ09999999999";
    t.m_kundenId = "M-12";
    t.m_endToEndId = "E2E";
    t.m_oamt = 10000;
    t.m_coam = 350;
    return t;
}

// The SEPA fields are compared whatever the flag says. For an item stored without the flag, the
// caller has to empty them in the expected object first.
void ExpectSameItem(const CBankingItem& a, const CBankingItem& b)
{
    EXPECT_EQ(a.m_quelle, b.m_quelle);
    EXPECT_EQ(a.m_kontoId, b.m_kontoId);
    EXPECT_EQ(a.m_datum, b.m_datum);
    EXPECT_EQ(a.m_uhrzeit, b.m_uhrzeit);
    EXPECT_EQ(a.m_betrag, b.m_betrag);
    EXPECT_EQ(a.m_gebuehr, b.m_gebuehr);
    EXPECT_EQ(a.m_waehrung, b.m_waehrung);
    EXPECT_EQ(a.m_buchungsschluessel, b.m_buchungsschluessel);
    EXPECT_EQ(a.m_verwendung, b.m_verwendung);
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_kontonummer, b.m_kontonummer);
    EXPECT_EQ(a.m_bank, b.m_bank);
    EXPECT_EQ(a.m_buchungstext, b.m_buchungstext);
    EXPECT_EQ(a.m_zusatztext, b.m_zusatztext);
    // Flags are compared one at a time with the bit number in the message, so a failure names the
    // bit and not just two differing words.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.GetFlag(i), b.GetFlag(i)) << i;
    EXPECT_EQ(a.m_regelId, b.m_regelId);
    EXPECT_EQ(a.m_lesart, b.m_lesart);
    EXPECT_EQ(a.m_gebuchtAuf, b.m_gebuchtAuf);
    EXPECT_EQ(a.m_gebuchterBetrag, b.m_gebuchterBetrag);
    EXPECT_EQ(a.m_sepaVerwendung, b.m_sepaVerwendung);
    EXPECT_EQ(a.m_credId, b.m_credId);
    EXPECT_EQ(a.m_kundenId, b.m_kundenId);
    EXPECT_EQ(a.m_endToEndId, b.m_endToEndId);
    EXPECT_EQ(a.m_oamt, b.m_oamt);
    EXPECT_EQ(a.m_coam, b.m_coam);
}

// Values are picked against the defaults of a new rule: CHF where it has EUR, country 9 where it
// has -1. OlderRecordWithoutTailBlocks relies on this too, since it reads a shorter record over
// such a rule and expects the old values to be gone.
CRegel FullRegel()
{
    CRegel r;
    r.m_name = "Miete";
    r.m_kontoFilter = 1;
    r.m_kontoId = 5;
    r.m_zweckAktiv = 1;
    r.m_zweckMuster = "miete|pacht & januar";
    r.m_ausschlussAktiv = 1;
    r.m_verwendungNicht = "storno";
    r.m_nameAktiv = 1;
    r.m_nameMuster = "Vermieter";
    r.m_betragAktiv = 1;
    r.m_betrag = 80000;
    r.m_waehrung = "CHF";
    r.m_richtung = CRegel::RICHTUNG_AUSGABEN;
    r.m_bearbeitet = 1;
    r.m_betragsArt = CRegel::BETRAG_SPLIT;
    r.m_festBetrag = 70000;
    r.m_hauptKonto = 4400;
    r.m_gebuehrKonto = 8400;
    r.m_hauptTextArt = CRegel::TEXT_FEST_AUFTRAGGEBER;
    r.m_gebuehrTextArt = CRegel::TEXT_VERWENDUNG;
    r.m_buchungsText = "Miete B\xFCro";
    r.m_gebuehrText = "Nebenkosten";
    r.m_hauptUstSatz = 1900;
    r.m_gebuehrUstSatz = 700;
    r.m_credIdAktiv = 1;
    r.m_credIdText = "DE98";
    r.m_mandatAktiv = 1;
    r.m_mandatText = "M-12";
    r.m_reserviertFlag = 1;
    r.m_reserviertText = "frei";
    r.m_euLand = 9;
    // A fixed day in the past, because a new rule starts with today's date: a reader that skipped
    // the field would otherwise go unnoticed.
    r.m_datum = CDatum(2, 5, 2024);
    return r;
}

// Like the other comparisons it leaves out the record id, so a rule can be compared with one that
// was never inserted.
void ExpectSameRegel(const CRegel& a, const CRegel& b)
{
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_kontoFilter, b.m_kontoFilter);
    EXPECT_EQ(a.m_kontoId, b.m_kontoId);
    EXPECT_EQ(a.m_zweckAktiv, b.m_zweckAktiv);
    EXPECT_EQ(a.m_zweckMuster, b.m_zweckMuster);
    EXPECT_EQ(a.m_ausschlussAktiv, b.m_ausschlussAktiv);
    EXPECT_EQ(a.m_verwendungNicht, b.m_verwendungNicht);
    EXPECT_EQ(a.m_nameAktiv, b.m_nameAktiv);
    EXPECT_EQ(a.m_nameMuster, b.m_nameMuster);
    EXPECT_EQ(a.m_betragAktiv, b.m_betragAktiv);
    EXPECT_EQ(a.m_betrag, b.m_betrag);
    EXPECT_EQ(a.m_waehrung, b.m_waehrung);
    EXPECT_EQ(a.m_richtung, b.m_richtung);
    EXPECT_EQ(a.m_bearbeitet, b.m_bearbeitet);
    EXPECT_EQ(a.m_betragsArt, b.m_betragsArt);
    EXPECT_EQ(a.m_festBetrag, b.m_festBetrag);
    EXPECT_EQ(a.m_hauptKonto, b.m_hauptKonto);
    EXPECT_EQ(a.m_gebuehrKonto, b.m_gebuehrKonto);
    EXPECT_EQ(a.m_hauptTextArt, b.m_hauptTextArt);
    EXPECT_EQ(a.m_gebuehrTextArt, b.m_gebuehrTextArt);
    EXPECT_EQ(a.m_buchungsText, b.m_buchungsText);
    EXPECT_EQ(a.m_gebuehrText, b.m_gebuehrText);
    EXPECT_EQ(a.m_hauptUstSatz, b.m_hauptUstSatz);
    EXPECT_EQ(a.m_gebuehrUstSatz, b.m_gebuehrUstSatz);
    EXPECT_EQ(a.m_credIdAktiv, b.m_credIdAktiv);
    EXPECT_EQ(a.m_credIdText, b.m_credIdText);
    EXPECT_EQ(a.m_mandatAktiv, b.m_mandatAktiv);
    EXPECT_EQ(a.m_mandatText, b.m_mandatText);
    EXPECT_EQ(a.m_reserviertFlag, b.m_reserviertFlag);
    EXPECT_EQ(a.m_reserviertText, b.m_reserviertText);
    EXPECT_EQ(a.m_euLand, b.m_euLand);
    EXPECT_EQ(a.m_datum, b.m_datum);
}

}  // namespace

using BankingRecords = BankingTest;

TEST_F(BankingRecords, RoundTripsThroughTheStore)
{
    // InsertRecord gives the record its id in the object passed in, so these four must be named
    // variables: the later loads ask for konto.GetId() and the like.
    CBankingKonto konto = FullKonto();
    CBankingItem mitSepa = FullItem(true), ohneSepa = FullItem(false);
    CRegel regel = FullRegel();
    CVarBase& store = GetMainStore();
    ASSERT_TRUE(store.InsertRecord(konto, true));
    ASSERT_TRUE(store.InsertRecord(mitSepa, true));
    ASSERT_TRUE(store.InsertRecord(ohneSepa, true));
    ASSERT_TRUE(store.InsertRecord(regel, true));

    CBankingKonto k;
    ASSERT_TRUE(store.LoadRecord(k, konto.GetId()));
    ExpectSameKonto(konto, k);
    EXPECT_EQ(k.GetSessionPin(), "");  // never stored

    CBankingItem t;
    ASSERT_TRUE(store.LoadRecord(t, mitSepa.GetId()));
    ExpectSameItem(mitSepa, t);
    // Without the SEPA flag the SEPA block is neither written nor read: a
    // reused object comes back with empty SEPA fields.
    ASSERT_TRUE(store.LoadRecord(t, ohneSepa.GetId()));
    EXPECT_EQ(t.m_sepaVerwendung, "");
    EXPECT_EQ(t.m_coam, 0);
    // ohneSepa can't serve as the expected value, since in memory it still has its SEPA texts and
    // numbers. The same item is built anew and those six fields are cleared.
    CBankingItem erwartet = FullItem(false);
    erwartet.m_sepaVerwendung.Empty();
    erwartet.m_credId.Empty();
    erwartet.m_kundenId.Empty();
    erwartet.m_endToEndId.Empty();
    erwartet.m_oamt = erwartet.m_coam = 0;
    ExpectSameItem(erwartet, t);

    CRegel r;
    ASSERT_TRUE(store.LoadRecord(r, regel.GetId()));
    ExpectSameRegel(regel, r);

    // Grown past its run and saved: moved, still whole.
    k.m_bezeichnung = CString(std::string(900, 'x').c_str());
    ASSERT_TRUE(store.SaveRecord(k));
    // A fresh object, so that nothing left over in k can hide a field missing from the moved
    // record.
    CBankingKonto again;
    ASSERT_TRUE(store.LoadRecord(again, k.GetId()));
    ExpectSameKonto(k, again);
    // One account and not two: after the move the old place must no longer be found as a record.
    // The items and the rule must have survived the move as well.
    EXPECT_EQ(All<CBankingKonto>().size(), 1u);
    EXPECT_EQ(All<CBankingItem>().size(), 2u);
    EXPECT_EQ(All<CRegel>().size(), 1u);
}

// Checks a new account's defaults and the place and bits of its flag byte, both of which older
// files depend on.
TEST(BankingKontoRecord, DefaultsAndFlagByte)
{
    CBankingKonto k;
    EXPECT_EQ(k.GetTypeCode(), 101);
    EXPECT_EQ(k.m_art, 0);
    EXPECT_EQ(k.m_symbol, -1);
    EXPECT_FALSE(k.m_abrufDatum.IsSet());
    EXPECT_EQ(k.m_abrufZeit.GetHour(), -1);
    EXPECT_EQ(k.m_waehrungen.GetSize(), 0);
    EXPECT_EQ(k.m_salden.GetCount(), 0);
    EXPECT_EQ(k.m_gebuehrenIgnorieren, 1);
    EXPECT_EQ(k.m_sandbox + k.m_paypalDatei + k.m_einrichtungOffen + k.m_deaktiviert + k.m_reserviertFlag, 0);

    // Art, symbol, name, date, time, three empty lists, ledger account and
    // e-mail come before the flag byte.
    constexpr size_t kFlagByte = 4 + 4 + 1 + 4 + 2 + 4 + 4 + 4 + 4 + 1;
    // Bit 3 (0x08) stands for m_gebuehrenIgnorieren and bit 4 (0x10) for m_deaktiviert, so both
    // together give 0x18. The other flags keep their 0, which lets the whole byte be compared.
    const struct { int gebuehren, deaktiviert; unsigned char want; } kFlags[] = {
        {1, 0, 0x08}, {1, 1, 0x18}, {0, 1, 0x10}, {0, 0, 0x00}};
    // The offset adds up to 32 and holds only while the texts and lists before it are empty: a
    // text takes its characters plus a closing zero byte, a list at least its four byte count.
    // That is why k stays as constructed apart from the two flags.
    for (const auto& f : kFlags) {
        k.m_gebuehrenIgnorieren = f.gebuehren;
        k.m_deaktiviert = f.deaktiviert;
        EXPECT_EQ(static_cast<unsigned char>(Bytes(k)[kFlagByte]), f.want);
    }
}

// Checks which stored hour and minute bytes are accepted as a time and what an unusable pair turns
// into.
TEST(BankingKontoRecord, StoredTimeOfDay)
{
    CBankingKonto k;
    k.m_abrufZeit.Set(7, 5);
    const std::string stored = Bytes(k);
    // Two numbers, the zero byte of the empty name and the date make 13, so the hour is byte 13
    // and the minute byte 14.
    constexpr size_t kHour = 4 + 4 + 1 + 4;
    // An hour of -1 stored in one byte is 255. A pair is taken or refused as a whole: for 12:60
    // the hour 12 would be valid alone, yet hour -1 and minute 0 are expected.
    const struct { unsigned char hour, minute; int wantHour, wantMinute; } kCases[] = {
        {7, 5, 7, 5},
        {255, 0, -1, 0},   // the stored "no time"
        {24, 0, -1, 0},    // not a time: the default stays
        {12, 60, -1, 0},
    };
    for (const auto& c : kCases) {
        // Each case patches its own copy of the 7:05 record, so only the two time bytes differ
        // between the cases.
        std::string bytes = stored;
        bytes[kHour] = static_cast<char>(c.hour);
        bytes[kHour + 1] = static_cast<char>(c.minute);
        const CBankingKonto r = ReadBack<CBankingKonto>(bytes);
        EXPECT_EQ(r.m_abrufZeit.GetHour(), c.wantHour) << int(c.hour);
        EXPECT_EQ(r.m_abrufZeit.GetMinute(), c.wantMinute) << int(c.hour);
    }
}

TEST(BankingKontoRecord, CredentialsNeverInPlainText)
{
    CBankingKonto k = FullKonto();
    // This call does two things the rest depends on: it produces the bytes, and it moves the
    // password and signature into the secret store under the key that the bytes carry.
    const std::string bytes = Bytes(k);
    EXPECT_EQ(bytes.find("GeheimesPasswort9"), std::string::npos);
    EXPECT_EQ(bytes.find("SignaturXYZ123"), std::string::npos);
    EXPECT_EQ(bytes.find("12345"), std::string::npos);  // the session PIN
    CBankingKonto r = ReadBack<CBankingKonto>(bytes);
    // Not even scrambled: the record holds only the secret store's key.
    EXPECT_TRUE(r.m_apiPasswort.IsEmpty());
    EXPECT_TRUE(r.m_apiSignatur.IsEmpty());
    EXPECT_FALSE(r.GetSecretRef().IsEmpty());
    EXPECT_TRUE(r.LoadSecrets());
    EXPECT_EQ(r.m_apiPasswort, "GeheimesPasswort9");
    EXPECT_EQ(r.m_apiSignatur, "SignaturXYZ123");
    // Saved again without reading them, they stay in the store; a deleted
    // account takes them along.
    CBankingKonto first = ReadBack<CBankingKonto>(bytes);
    // first never loaded its secrets, so its password and signature are empty when it is written.
    // Writing must then keep the reference and leave the stored secrets alone; taking the empty
    // fields as new values would wipe them.
    CBankingKonto again = ReadBack<CBankingKonto>(Bytes(first));
    EXPECT_TRUE(again.LoadSecrets());
    EXPECT_EQ(again.m_apiSignatur, "SignaturXYZ123");
    again.DeleteSecrets();
    // Built from the first bytes, which carry the same key as again. Once the entry is deleted
    // through one object, each other copy of the account fails to load it.
    CBankingKonto gone = ReadBack<CBankingKonto>(bytes);
    EXPECT_FALSE(gone.LoadSecrets());
}

TEST(BankingKontoRecord, LongerStoredSlotListIsSkipped)
{
    // A definition with 16 stored slots: the surplus two are dropped and
    // the fields after them still read right.
    auto ar = std::make_unique<CVarArchiv>(true);
    // ExchangeString takes a variable it can also write to, because the same call reads when the
    // archive does. Literals therefore pass through s, and the numbers below through v.
    CString s;
    for (const char* text : {"datei.csv", "muster.def", ";"}) {
        s = text;
        ar->ExchangeString(s);
    }
    // The last number is the count of slots that follow, here 16 where the current definition has
    // 14. The 2 and the 1 are what m_kopfzeilen and m_zeichensatz must show.
    for (int32_t v : {2, 7, 1, 16})
        ar->ExchangeInt(v);
    // Slot i holds 100 + i, so the last one kept, slot 13, must read 113. If 114 and 115 weren't
    // consumed, m_datumsFormat would come back as 114 instead of 1.
    for (int32_t i = 0; i < 16; ++i) {
        int32_t v = i + 100;
        ar->ExchangeInt(v);
    }
    for (int32_t v : {1, 0, 1})
        ar->ExchangeInt(v);
    for (const char* text : {"D", "C", ""}) {
        s = text;
        ar->ExchangeString(s);
    }
    const std::string bytes(reinterpret_cast<const char*>(ar->GetData()), ar->GetByteCount());
    // The definition is read on its own and not as part of an account, so the bytes need nothing
    // but its own fields.
    auto in = std::make_unique<CVarArchiv>(false);
    in->SetReadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    CsvImportDef def;
    def.Serialize(*in);
    EXPECT_EQ(def.m_kopfzeilen, 2);
    EXPECT_EQ(def.m_zeichensatz, 1);
    EXPECT_EQ(def.m_format.m_spalten[13], 113);
    EXPECT_EQ(def.m_format.m_datumsFormat, 1);
    EXPECT_EQ(def.m_format.m_saldoPosition, 1);
    EXPECT_EQ(def.m_format.m_sollKennzeichen, "D");
    EXPECT_EQ(def.m_format.m_habenKennzeichen, "C");
}

// The payer's and the payee's columns an import finds in a file's heading
// are no part of the stored definition: it keeps its fourteen slots, byte
// for byte, and reads back without them.
TEST(BankingKontoRecord, ThePayerAndPayeeColumnsOfAFileAreNotStored)
{
    // The definition's own bytes: the record's scrambled texts differ each time.
    const auto definition = [](CsvImportDef& def) {
        auto ar = std::make_unique<CVarArchiv>(true);
        def.Serialize(*ar);
        return std::string(reinterpret_cast<const char*>(ar->GetData()), ar->GetByteCount());
    };
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_CSV;
    CsvFormat& f = konto.m_csvImport.m_format;
    f.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    f.m_spalten[CsvFormat::SLOT_NAME] = 4;
    f.m_spalten[CsvFormat::SLOT_BETRAG] = 8;
    // Taken before the two extra columns are set, to compare with afterwards. It is 93 bytes long:
    // 4 for the first texts, 12 for three numbers, 4 for the count, 56 for the slots, 12 for three
    // more numbers and 5 for the last texts. A text counted as 2 is one default character and its
    // zero byte.
    const std::string ohne = definition(konto.m_csvImport);
    f.m_zahlerSpalte = 3;
    f.m_empfaengerSpalte = 4;
    EXPECT_EQ(definition(konto.m_csvImport), ohne);
    // Three texts and three numbers, the count, fourteen slots, three numbers and three texts.
    EXPECT_EQ(ohne.size(), size_t(1 + 1 + 2) + 3 * 4 + 4 + 14 * 4 + 3 * 4 + 2 + 2 + 1);
    // Goes through the whole account this time. The payer and payee columns come back as -1, not
    // assigned, while the name column 4, which has a slot of its own, is kept.
    const CBankingKonto gelesen = ReadBack<CBankingKonto>(Bytes(konto));
    EXPECT_EQ(gelesen.m_csvImport.m_format.m_zahlerSpalte, -1);
    EXPECT_EQ(gelesen.m_csvImport.m_format.m_empfaengerSpalte, -1);
    EXPECT_EQ(gelesen.m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_NAME), 4);
}

TEST(BankingItemRecord, DefaultsAndSepaBlock)
{
    CBankingItem t;
    EXPECT_EQ(t.GetTypeCode(), 102);
    EXPECT_FALSE(t.m_datum.IsSet());
    EXPECT_EQ(t.m_uhrzeit.GetHour(), -1);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(t.GetFlag(i));
    CBankingItem mit = FullItem(true), ohne = FullItem(false);
    // Each text counts its characters plus a zero byte: "Strom" 6, the creditor id 19, "M-12" 5
    // and "E2E" 4. With two four byte numbers that makes 42. The flag word has the same size in
    // both items, so the block is the whole difference.
    const size_t sepaBlock = 6 + 19 + 5 + 4 + 4 + 4;  // four texts and two numbers
    EXPECT_EQ(Bytes(mit).size() - Bytes(ohne).size(), sepaBlock);
}

// A FinTS turnover dated by its value date notes the day its statement
// says the bank booked it as days from that date in flag bits no version
// used before (6, 7, 11 to 15), so that the stored form stays as it was
// and a line stored before, with none of them set, notes nothing. Noted
// so, a turnover counts as sent again by fewer fetches, never by more: a
// day too far after its value date is noted as the last that can be, one
// too far before as not known. What else writes the flag word keeps it.
TEST(BankingItemRecord, TheDayATurnoverDatedByItsValueDateWasBookedLivesInSpareFlags)
{
    using B = CBankingItem::Buchungstag;
    // One case: the value date, the day handed to SetBuchungstag, and the kind and day expected
    // back. The last field only counts when the kind is Bekannt.
    struct Case {
        const char* what;
        CDatum valuta, gebucht;
        B art;
        CDatum gelesen;
    };
    // Seven bits give 128 patterns. The days from 63 before to 62 after take 126 of them, which
    // leaves one for a day not known and the one with no bit set for nothing noted. The cases sit
    // on both sides of each limit: 1 January 2025 plus 62 days is 30 + 28 + 4, so 4 March, and a
    // day later is cut back to that.
    const Case kCases[] = {
        {"booked on its value date", CDatum(12, 3, 2025), CDatum(12, 3, 2025), B::Bekannt, CDatum(12, 3, 2025)},
        {"booked the Friday before", CDatum(17, 3, 2025), CDatum(14, 3, 2025), B::Bekannt, CDatum(14, 3, 2025)},
        {"booked after its value date, over the turn of the year", CDatum(30, 12, 2024), CDatum(2, 1, 2025),
         B::Bekannt, CDatum(2, 1, 2025)},
        {"booked 62 days after", CDatum(1, 1, 2025), CDatum(4, 3, 2025), B::Bekannt, CDatum(4, 3, 2025)},
        {"booked 63 days after: noted 62 after", CDatum(1, 1, 2025), CDatum(5, 3, 2025), B::Bekannt,
         CDatum(4, 3, 2025)},
        {"booked a year after: noted 62 after", CDatum(1, 1, 2025), CDatum(1, 1, 2026), B::Bekannt,
         CDatum(4, 3, 2025)},
        {"booked 63 days before", CDatum(5, 3, 2025), CDatum(1, 1, 2025), B::Bekannt, CDatum(1, 1, 2025)},
        {"booked 64 days before: not known", CDatum(6, 3, 2025), CDatum(1, 1, 2025), B::Unbekannt, CDatum()},
        {"no day given: not known", CDatum(5, 3, 2025), CDatum(), B::Unbekannt, CDatum()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The item comes with bits 11 and 15 already set. SetBuchungstag must therefore replace
        // all seven bits; merely adding its own to them would give a different day.
        CBankingItem t = FullItem(true);
        t.m_datum = c.valuta;
        // Taken after the value date is set, so that the date itself doesn't count as a difference
        // below.
        const std::string vorher = Bytes(t);
        t.SetBuchungstag(c.gebucht);
        EXPECT_TRUE(t.GetFlag(CBankingItem::FLAG_VALUTA));
        // The stored form keeps its size; only the flag word differs, and
        // there only bit 3 and the seven spare bits.
        const std::string nachher = Bytes(t);
        ASSERT_EQ(nachher.size(), vorher.size());
        for (int i = 0; i < 16; ++i) {
            // True for the bits SetBuchungstag may change: bit 3, the mark of the value date, and
            // those listed in kBuchungstagBits. Every other bit must still be as FullItem set it.
            const bool frei = i == 3 || std::count(std::begin(CBankingItem::kBuchungstagBits),
                                                   std::end(CBankingItem::kBuchungstagBits), i) > 0;
            if (!frei)
                EXPECT_EQ(t.GetFlag(i), FullItem(true).GetFlag(i)) << i;
        }
        // Counts differing bytes. Sixteen flags fill two bytes, so at most two may differ; it can
        // be fewer when the new pattern happens to match the bits already there.
        size_t anders = 0;
        for (size_t i = 0; i < vorher.size(); ++i)
            anders += vorher[i] != nachher[i];
        EXPECT_LE(anders, 2u);
        // Read back, and after what the pages and fetches do to the flag
        // word of a stored line: its SEPA fields read, booked, its marks of
        // a run changed.
        CBankingItem gelesen = ReadBack<CBankingItem>(nachher);
        // The SEPA fields are taken from this text, and parsing it also sets a flag in the same
        // word that holds the booking day.
        gelesen.m_verwendung = "SVWZ+Strom";
        gelesen.ParseSepaFields();
        gelesen.SetGebucht(true);
        gelesen.SetNeu(false);
        gelesen.SetFlag(CBankingItem::FLAG_UNGEMELDET, true);
        gelesen.SetFlag(CBankingItem::FLAG_NEU_VORHER, true);
        // Stored and read a second time, so the day has to survive both the flag changes and
        // another trip.
        gelesen = ReadBack<CBankingItem>(Bytes(gelesen));
        CDatum tag;
        EXPECT_EQ(gelesen.GetBuchungstag(tag), c.art);
        if (c.art == B::Bekannt)
            EXPECT_EQ(tag, c.gelesen);
        // Clearing takes away the seven bits and the value date mark together, and nothing else:
        // booked, parsed and unreported must still be set.
        gelesen.ClearBuchungstag();
        EXPECT_EQ(gelesen.GetBuchungstag(tag), B::Ohne);
        EXPECT_FALSE(gelesen.GetFlag(CBankingItem::FLAG_VALUTA));
        EXPECT_TRUE(gelesen.IsGebucht() && gelesen.IsSepaGeparst() && gelesen.GetFlag(CBankingItem::FLAG_UNGEMELDET));
    }
    // Stored before the day was noted: the mark of its value date alone,
    // as the version before this one stored it, or none.
    CBankingItem alt = FullItem(false);
    // FullItem sets two of these bits, and a line stored before the day was noted has none. After
    // the loop the value date mark is still set, which alone must read as Ohne and not as
    // Unbekannt.
    for (const int bit : CBankingItem::kBuchungstagBits)
        alt.SetFlag(bit, false);
    CDatum tag;
    EXPECT_EQ(ReadBack<CBankingItem>(Bytes(alt)).GetBuchungstag(tag), B::Ohne);
    alt.SetFlag(CBankingItem::FLAG_VALUTA, false);
    EXPECT_EQ(ReadBack<CBankingItem>(Bytes(alt)).GetBuchungstag(tag), B::Ohne);
    // The spare bits without the mark of a value date note nothing.
    alt.SetFlag(CBankingItem::kBuchungstagBits[1], true);
    EXPECT_EQ(ReadBack<CBankingItem>(Bytes(alt)).GetBuchungstag(tag), B::Ohne);
}

TEST(RegelRecord, OlderRecordWithoutTailBlocks)
{
    // Written by an older program: flag bits 6 and 7 clear, nothing after
    // the text modes.
    auto ar = std::make_unique<CVarArchiv>(true);
    CString s;
    // Both helpers write to the same archive in the order they are called, so the calls below are
    // the record's layout. Moving one of them shifts each field after it.
    const auto text = [&](const char* t) { s = t; ar->ExchangeString(s); };
    const auto number = [&](int32_t v) { ar->ExchangeInt(v); };
    text("Alt");
    number(3);
    text("miete");
    text("");
    text("");
    number(5000);
    text("EUR");
    // The flags are handed over by address, since the same call fills them when reading. The last
    // two are the ones that announce the tail blocks, and being off they tell the reader to stop
    // after the text modes.
    int on = 1, off = 0;
    ar->ExchangeFlags8(&off, &on, &off, &on, &off, &on, &off, &off);
    // The first number is the direction, 2, and the fourth the main account, 4400. Different
    // values in neighbouring fields make a shift by one visible.
    for (int32_t v : {2, 1, 0, 4400, 0})
        number(v);
    text("Fest");
    text("");
    // The last numbers of the old form: 1900 is the main tax rate and 3 the main text mode. The
    // archive ends here, so an attempt to read a tail block would find no data.
    for (int32_t v : {1900, 0, 3, 0})
        number(v);
    const std::string bytes(reinterpret_cast<const char*>(ar->GetData()), ar->GetByteCount());

    CRegel r = FullRegel();  // every field set, so defaults show
    auto in = std::make_unique<CVarArchiv>(false);
    in->SetReadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    // Called directly and not through ReadBack, which would start with a new rule and couldn't
    // show whether old values are reset.
    r.Serialize(*in);
    EXPECT_EQ(r.m_name, "Alt");
    EXPECT_EQ(r.m_zweckAktiv, 1);
    EXPECT_EQ(r.m_betragAktiv, 1);
    EXPECT_EQ(r.m_bearbeitet, 1);
    EXPECT_EQ(r.m_richtung, 2);
    EXPECT_EQ(r.m_hauptKonto, 4400);
    EXPECT_EQ(r.m_hauptUstSatz, 1900);
    EXPECT_EQ(r.m_hauptTextArt, 3);
    EXPECT_EQ(r.m_credIdAktiv, 0);
    EXPECT_EQ(r.m_mandatAktiv, 0);
    EXPECT_EQ(r.m_reserviertFlag, 0);
    EXPECT_EQ(r.m_credIdText, "");
    EXPECT_EQ(r.m_reserviertText, "");
    EXPECT_EQ(r.m_euLand, -1);
    // No date at all, unlike a new rule, which starts with today: a record without the block must
    // not seem to have been made on the day it is read.
    EXPECT_FALSE(r.m_datum.IsSet());
}

TEST(RegelRecord, WrittenWithBothTailBlocks)
{
    GetWaehrung("EUR");
    CRegel r;
    EXPECT_EQ(r.GetTypeCode(), 13);
    EXPECT_EQ(r.m_waehrung, "EUR");
    EXPECT_EQ(r.m_euLand, -1);
    EXPECT_TRUE(r.m_datum.IsSet());  // today
    // Name, account id, three texts, amount, currency: then the flags.
    const std::string bytes = Bytes(r);
    // Adds up to 16: the four empty texts take one byte each, the account id and the amount four
    // each, and "EUR" four with its zero byte. 0xC0 is bits 6 and 7, so even a rule with nothing
    // filled in announces both tail blocks.
    const size_t flags = 1 + 4 + 1 + 1 + 1 + 4 + 4;
    EXPECT_EQ(static_cast<unsigned char>(bytes[flags]) & 0xC0, 0xC0);
}

namespace {

// How each type is filled and made to grow.
struct KontoTraits {
    using T = CBankingKonto;
    // The symbol doubles as the key by which the life cycle test recognises a record after it was
    // stored; the other two types use their amount.
    static T Make(int i) { CBankingKonto k = FullKonto(); k.m_symbol = i; return k; }
    static void Resize(T& r, int bytes) { r.m_bezeichnung = CString(std::string(bytes, 'k').c_str()); }
    static int Key(const T& r) { return r.m_symbol; }
};
// Even numbers get the SEPA block and odd ones don't, so items of both layouts lie in the store
// together.
struct ItemTraits {
    using T = CBankingItem;
    static T Make(int i) { CBankingItem t = FullItem(i % 2 == 0); t.m_betrag = i; return t; }
    static void Resize(T& r, int bytes) { r.m_verwendung = CString(std::string(bytes, 'v').c_str()); }
    static int Key(const T& r) { return r.m_betrag; }
};
// Growth goes into the purpose pattern, a text in the middle of the record, so the fields behind
// it have to move along.
struct RegelTraits {
    using T = CRegel;
    static T Make(int i) { CRegel r = FullRegel(); r.m_betrag = i; return r; }
    static void Resize(T& r, int bytes) { r.m_zweckMuster = CString(std::string(bytes, 'z').c_str()); }
    static int Key(const T& r) { return r.m_betrag; }
};

// The parameter isn't used in the class itself. It is there because a typed suite needs a class
// template, and it hands the chosen traits to the test as TypeParam.
template <typename Traits>
class BankingRecordLife : public BankingTest {};

using RecordKinds = testing::Types<KontoTraits, ItemTraits, RegelTraits>;
// Has to stand before the first TYPED_TEST of the suite; LifeCycle then runs once for each traits
// type, so a new record type only needs traits and an entry in the list.
TYPED_TEST_SUITE(BankingRecordLife, RecordKinds);

}  // namespace

// Insert among other records, grow (moved), shrink, delete and iterate.
TYPED_TEST(BankingRecordLife, LifeCycle)
{
    using T = typename TypeParam::T;
    // Through the four steps below, key 1 is deleted, 2 grows, 3 shrinks and 4 is left alone.
    CVarBase& store = GetMainStore();
    std::vector<T> records;
    for (int i = 1; i <= 4; ++i) {
        records.push_back(TypeParam::Make(i));
        // The element in the vector is passed, not a temporary, so it keeps the id that the later
        // saves and loads need.
        ASSERT_TRUE(store.InsertRecord(records.back(), true));
        CBuchung neighbour;  // another type between them
        neighbour.m_betrag = i;
        ASSERT_TRUE(store.InsertRecord(neighbour, true));
    }
    TypeParam::Resize(records[1], 3000);
    ASSERT_TRUE(store.SaveRecord(records[1]));
    TypeParam::Resize(records[2], 1);
    ASSERT_TRUE(store.SaveRecord(records[2]));
    // There is no separate delete call: saving a record with status 0 is what removes it, as the
    // failed load further down confirms.
    records[0].SetStatus(0);
    ASSERT_TRUE(store.SaveRecord(records[0]));

    std::vector<int> keys;
    // this->template is needed because the base class depends on the template parameter, so the
    // compiler can't look up All or know it to be a template by itself.
    for (const T& r : this->template All<T>())
        keys.push_back(TypeParam::Key(r));
    // A record that was moved may turn up at another place in the iteration, so the keys are
    // sorted and the order isn't part of the check.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{2, 3, 4}));
    T grown;
    ASSERT_TRUE(store.LoadRecord(grown, records[1].GetId()));
    T expected = records[1];
    T back = grown;
    // Sizes and not bytes are compared, because an account's scrambled texts come out differently
    // each time it is written. With the grown text of 3000 characters the size still shows whether
    // the record was cut short.
    EXPECT_EQ(Bytes(expected).size(), Bytes(back).size());
    T deleted;
    EXPECT_FALSE(store.LoadRecord(deleted, records[0].GetId()));
    // The four neighbours of the other type must have outlived the move, the shrinking and the
    // deletion next to them.
    EXPECT_EQ(this->template All<CBuchung>().size(), 4u);
}

namespace {

// A record of an older version keeps password and signature scrambled in
// its last two texts: they are read, and the next save moves them into the
// secret store and out of the record.
TEST(BankingKontoRecord, OlderRecordsLoseTheirSecretsOnTheNextSave)
{
    // No secrets are set, so the last two texts of its record stand for empty ones and can be
    // swapped for scrambled secrets to get the older form.
    CBankingKonto ohne;
    ohne.m_art = CBankingKonto::ART_PAYPAL;
    const std::string neu = Bytes(ohne);
    // The last two texts are the (scrambled, empty) secrets: cut them off.
    const size_t endFirst = neu.rfind('\0', neu.size() - 2);
    ASSERT_NE(endFirst, std::string::npos);
    // Finds the zero byte in front of the first of the two texts and steps past it, in the same
    // example to n - 6, where "ab" begins. This needs the field before them to end in a zero byte,
    // as a text does.
    const size_t cut = neu.rfind('\0', endFirst - 1) + 1;
    const std::string alt = neu.substr(0, cut) + ScrambleText("AltesPasswort5").GetString() +
                            std::string(1, '\0') + ScrambleText("AlteSignatur6").GetString() + std::string(1, '\0');
    CBankingKonto gelesen = ReadBack<CBankingKonto>(alt);
    EXPECT_EQ(gelesen.m_apiPasswort, "AltesPasswort5");
    EXPECT_EQ(gelesen.m_apiSignatur, "AlteSignatur6");
    // gelesen still holds both secrets from the old record, so this write is the one that moves
    // them into the secret store.
    const std::string gespeichert = Bytes(gelesen);
    for (const char* secret : {"AltesPasswort5", "AlteSignatur6"}) {
        EXPECT_EQ(gespeichert.find(secret), std::string::npos);
        EXPECT_EQ(gespeichert.find(ScrambleText(secret).GetString()), std::string::npos);
    }
    CBankingKonto wieder = ReadBack<CBankingKonto>(gespeichert);
    // Empty at first, since the new record carries only the reference; the values come back with
    // LoadSecrets.
    EXPECT_TRUE(wieder.m_apiPasswort.IsEmpty());
    ASSERT_TRUE(wieder.LoadSecrets());
    EXPECT_EQ(wieder.m_apiPasswort, "AltesPasswort5");
    EXPECT_EQ(wieder.m_apiSignatur, "AlteSignatur6");
    // Removes the entries this test made in the secret store, which would otherwise outlast it.
    wieder.DeleteSecrets();
}

}  // namespace
