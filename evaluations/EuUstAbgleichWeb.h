#pragma once
// The EU VAT reconciliation of the internal mode in its web form: the
// shop's orders from the maker's web interface set the bookings' accounts,
// and the outcome is printed as a report table. The booking page starts it
// through the cash book's services (CashbookServices).
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CUStAbgleich;
class CZeitraum;
class XJsonValue;
class CWnd;

/// One order of the web interface as the reconciliation sees it.
struct EuBestellung {
    CString nummer;          ///< the member name: the order number
    const XJsonValue* json = nullptr;
    int32_t konto = 0;       ///< target account the booking has now; 0 none
    DWORD buchungId = 0;     ///< the matched booking
    bool gesperrt = false;   ///< matched, but its booking lies in a closed period
};

/// What a web reconciliation did.
struct EuAbgleichErgebnis {
    int geaendert = 0;
    int korrekt = 0;
    int gesperrt = 0;
};

/// Matches the orders with the stored bookings dated from \p ab on whose
/// receipt number (above 300000) is an order number and whose amount is the
/// order's sum, and sets other account, VAT rate, EU country and VAT-id line
/// as the order says. Bookings of a closed period or under the daily cash
/// lock stay as they are and their orders are marked.
EuAbgleichErgebnis AbgleichEuBestellungen(std::vector<EuBestellung>& orders, const CDatum& ab);
/// The report table of the orders: booked ones, those not found, and those
/// whose booking is locked.
void FillEuAbgleichTabelle(const std::vector<EuBestellung>& orders, CUStAbgleich& table);

/// The web form for \p zeitraum: fetches the orders, asks before changing,
/// reconciles and fills both print documents with the report. False when
/// nothing was printed (no data, an error, or the question was declined).
bool EuUstAbgleichWeb(const CZeitraum& zeitraum, CWnd* parent);
