// The EU VAT reconciliation of the internal mode in its web form: the
// shop's orders of a period come from the maker's web interface; each order
// whose number is a booking's receipt number and whose sum is the booking's
// amount sets the booking's revenue account, VAT rate, EU country and VAT
// id. The outcome is printed as a table.
#include "evaluations/EuUstAbgleichWeb.h"

#include <cstdlib>
#include <string>

#include "cashbook/Buchung.h"
#include "cashbook/Festschreibung.h"
#include "dialogs/NewFrame.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/UStAbgleich.h"
#include "evaluations/VarWebApi.h"
#include "evaluations/WebApiDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonValue.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

namespace {

// The revenue accounts AbgleichEuBestellungen chooses from; 0 stands for no account there and in
// the table.
constexpr int32_t kKontoOhneUst = 8120;
constexpr int32_t kKontoSteuerfrei = 8125;
constexpr int32_t kKontoEuUst = 8331;
constexpr int32_t kBelegAb = 300000;   // order numbers lie above it

/// A member's text whether it came as a string or a number.
CString Text(const XJsonValue& v)
{
    return v.GetType() == JSON_STRING ? v.GetText() : v.ToString();
}

/// The date of a "yyyy-mm-dd..." text; no date when it is none.
CDatum DatumAus(const XJsonValue& v)
{
    const CString text = Text(v);
    // The length is tested first because the characters at 4 and 7 and the day at 8 to 9 are read
    // afterwards. "2024-03-05T10:00" becomes 5 March 2024; the time is dropped.
    if (text.GetLength() < 10 || text[4] != '-' || text[7] != '-')
        return CDatum();
    const CDatum d(atoi(text.Mid(8, 2)), atoi(text.Mid(5, 2)), atoi(text.Left(4)));
    return d.IsValid() ? d : CDatum();
}

void AddCells(CUStAbgleich& table, std::initializer_list<CString> cells)
{
    CStringArray row;
    for (const CString& cell : cells)
        row.Add(cell);
    table.AddRow(row);
}

// One order takes three rows: its eight cells in the column order of FillEuAbgleichTabelle, the
// customer's name and VAT id, and a rule. An order without an account shows an empty account cell.
void AddOrderRows(CUStAbgleich& table, const EuBestellung& order)
{
    const XJsonValue& o = *order.json;
    const XJsonValue& user = o["user"];
    const CDatum datum = DatumAus(o["time"]);
    const CDatum zahlung = DatumAus(o["paymenttime"]);
    CString konto;
    if (order.konto > 0)
        konto.Format("%04d", order.konto);
    AddCells(table, {datum.IsSet() ? FormatDatum(datum) : CString(" "), Text(o["id"]),
                     FormatBetragGrouped(o["sum"].GetInt()), Text(user["countryid"]),
                     FormatBetragKurz(o["tax"].GetInt(), "%"), konto,
                     zahlung.IsSet() ? FormatDatum(zahlung) : CString(" "), Text(o["payment"])});
    CString kunde;
    kunde.Format("%s %s", Text(user["name"]).GetString(), Text(user["taxid"]).GetString());
    AddCells(table, {kunde});
    AddCells(table, {"<line>"});
}

}  // namespace

// Goes once through the bookings and writes each outcome into the matching order, from which
// FillEuAbgleichTabelle later builds its sections. The json pointers in the orders must stay valid
// for the whole call. Bookings without a fitting order are passed over and not counted.
EuAbgleichErgebnis AbgleichEuBestellungen(std::vector<EuBestellung>& orders, const CDatum& ab)
{
    EuAbgleichErgebnis result;
    CBuchung c;
    while (c.ReadNext()) {
        if (c.m_datum.IsBefore(ab) || c.m_belegnummer <= kBelegAb)
            continue;
        CString nummer;
        nummer.Format("%d", c.m_belegnummer);
        EuBestellung* order = nullptr;
        // A booking can take only an order that no other booking has claimed. As the claim is made
        // further down, a booking with the right number but another amount leaves the order free
        // for a later one.
        for (EuBestellung& o : orders)
            if (o.nummer == nummer && o.buchungId == 0) {
                order = &o;
                break;
            }
        // A booking is the order's only when the amount is the order's too.
        if (!order || c.m_betrag != (*order->json)["sum"].GetInt())
            continue;
        const XJsonValue& o = *order->json;
        const int32_t satz = o["tax"].GetInt();
        // The VAT id counts only when the order is marked tax-free; otherwise it stays empty,
        // which the account choice below depends on.
        const CString ustId = o["taxfree"].GetInt() == 1 ? Text(o["user"]["taxid"]) : CString();
        const int32_t land = FindEuLand(Text(o["user"]["countryid"]));
        // The first match decides. A rate of 0 gives 8120 before VAT id or country are looked at;
        // another rate gives 8125 with a VAT id, 8331 without one but with a country that was
        // found. Failing all that the result is 0 and the booking is left alone.
        const int32_t konto = satz == 0 ? kKontoOhneUst
                              : !ustId.IsEmpty() ? kKontoSteuerfrei
                              : land >= 0 ? kKontoEuUst
                                          : 0;
        if (konto == 0)
            continue;
        // Claimed before the outcome is known, so an order that proves correct or locked is not
        // given to a second booking.
        order->buchungId = c.GetId();
        CBuchungInfo info;
        c.GetInfo(0, info);
        // All four values must agree, the VAT id without regard to case. Then nothing is saved and
        // the data file is not marked as changed.
        if (c.m_gegenkonto == konto && c.m_ustSatz == satz && c.m_euLand == land
            && info.m_ustId.CompareNoCase(ustId) == 0) {
            order->konto = konto;
            ++result.korrekt;
            continue;
        }
        // A closed period or the daily cash lock keeps the booking as it is.
        if (GetSperrDatum(c).IsSet()) {
            // konto stays 0 here; the flag alone moves the order from the section of orders not
            // found to that of the locked ones.
            order->gesperrt = true;
            ++result.gesperrt;
            continue;
        }
        // The changes go into a copy, as c is also the cursor that ReadNext moves on.
        CBuchung neu = c;
        neu.m_euLand = land;
        neu.m_gegenkonto = konto;
        neu.m_ustSatz = satz;
        CString text = info.m_text;
        // Line ends and blanks at the end are removed so that the VAT id follows on the very next
        // line: "Order\r\n" becomes "Order\r\nID:" and the id.
        text.TrimRight("\r\n ");
        if (konto == kKontoSteuerfrei)
            text += "\r\nID:" + ustId;
        neu.SetText(text);
        if (!GetMainStore().SaveRecord(neu))
            continue;
        SetDataFileChanged();
        // Set only after the booking was saved, so the table lists an order as booked only when
        // the store holds the new values.
        order->konto = konto;
        ++result.geaendert;
    }
    return result;
}

void FillEuAbgleichTabelle(const std::vector<EuBestellung>& orders, CUStAbgleich& table)
{
    table.AddColumn("Datum", 0, 11);
    table.AddColumn("ID", 0, 8);
    table.AddColumn("Betrag", 2, 10);
    table.AddColumn("CID", 1, 4);
    table.AddColumn("Steuer", 1, 8);
    table.AddColumn("Konto", 1, 6);
    table.AddColumn("Zahlung", 0, 11);
    table.AddColumn("Zahlart", 0, 10);
    table.m_stretchColumn = table.GetSize() - 1;
    // Adds one section on a new page: the heading, a rule, a blank row and the orders that take
    // accepts. Only the section of locked orders disappears when empty; the other two keep their
    // heading to show that there was nothing to list.
    const auto section = [&](UINT heading, auto take) {
        bool any = false;
        for (const EuBestellung& o : orders)
            any = any || take(o);
        if (!any && heading == IDS_INTERN_WEB_GESPERRT)
            return;
        AddCells(table, {"<newpage>"});
        AddCells(table, {LoadStringId(heading)});
        AddCells(table, {"<line>"});
        AddCells(table, {" "});
        for (const EuBestellung& o : orders)
            if (take(o))
                AddOrderRows(table, o);
    };
    // The three conditions exclude each other, because AbgleichEuBestellungen gives an order
    // either an account or the lock flag. Each order is therefore printed once.
    section(IDS_INTERN_WEB_GEBUCHT, [](const EuBestellung& o) { return o.konto > 0; });
    section(IDS_INTERN_WEB_NICHT_GEFUNDEN, [](const EuBestellung& o) { return o.konto == 0 && !o.gesperrt; });
    section(IDS_INTERN_WEB_GESPERRT, [](const EuBestellung& o) { return o.gesperrt; });
}

// Settings, download, question, reconciliation and report follow one another, and bookings are
// touched only after the user has agreed. False means it ended before that point; true means the
// reconciliation has run, even if no booking was changed.
bool EuUstAbgleichWeb(const CZeitraum& zeitraum, CWnd* parent)
{
    // Without an address and credentials the settings are asked for first.
    const WebApiSettings settings = LoadWebApiSettings();
    if ((settings.server.IsEmpty() || settings.user.IsEmpty() || LoadWebApiPassword(settings.user).IsEmpty())
        && !EditWebApiSettings(parent))
        return false;

    CVarWebApi api;
    CString path;
    path.Format("ordereu?from=%s&to=%s", zeitraum.GetFrom().FormatCompact().GetString(),
                zeitraum.GetTo().FormatCompact().GetString());
    const CString reply = api.Get(path);
    XJsonValue json;
    // An empty reply, text that is no JSON and JSON that is no object all end in the same message,
    // extended by the interface's own error text when there is one.
    if (reply.IsEmpty() || !json.Parse(std::string(reply.GetString())) || json.GetType() != JSON_OBJECT) {
        CString text = LoadStringId(IDS_INTERN_WEB_FEHLER);
        if (!api.GetError().IsEmpty())
            text += "<br><br>" + api.GetError();
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    std::vector<EuBestellung> orders;
    // Each member's name is the order number that is compared with the receipt numbers. The orders
    // keep pointers into json, so json must neither change nor go away while they are in use.
    for (int i = 0; i < json.GetCount(); ++i)
        if (json.GetAt(i).GetType() == JSON_OBJECT)
            orders.push_back({json.GetAt(i).GetName(), &json.GetAt(i)});
    if (orders.empty()) {
        ShowHtmlMessageId(IDS_INTERN_WEB_LEER, MB_ICONWARNING);
        return false;
    }
    CString frage;
    FormatStringId(frage, IDS_INTERN_EU_FRAGE, int(orders.size()), zeitraum.GetCaption().GetString());
    // Cancel is the default button, so a hasty Enter changes no bookings.
    if (ShowHtmlMessage(frage, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return false;

    CDatum ab = zeitraum.GetFrom();
    // Bookings may be dated up to 14 days before the period: from 1.1.2024 the search begins on
    // 18.12.2023. It never begins before 1.12.2014, so a period from that day is not extended.
    // There is no upper limit.
    ab.SubDays(14);
    if (ab.IsBefore(CDatum(1, 12, 2014)))
        ab = CDatum(1, 12, 2014);
    AbgleichEuBestellungen(orders, ab);

    CUStAbgleich table;
    FillEuAbgleichTabelle(orders, table);
    int links = 10, oben = 10, rechts = 10, unten = 10;
    GetOptionTable().GetDruckRand(links, oben, rechts, unten);
    const CString titel = zeitraum.GetCaption();
    // Both documents are shared by the whole process; without clearing them the report would be
    // added to the previous printout.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    table.PrintReport(g_DruckHoch, titel, CString(), false, links, oben, rechts, unten);
    table.PrintReport(g_DruckQuer, titel, CString(), true, links, oben, rechts, unten);
    // With another kind of main window the cast gives null: the documents are filled but no
    // preview opens.
    if (auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd()))
        frame->ShowPrintPage();
    return true;
}
