/*
 * Decides whether a booking's date lies in a closed period, and moves the closing forward as
 * bookings are saved. Two locks work side by side, the closing date of the whole bookkeeping and
 * the last locked cash day, both read from the option table when asked. GetSperrDatum answers
 * quietly, the two tests show the message, and AdvanceFestschreibung stores the dates that they
 * read later.
 */
#include "cashbook/Festschreibung.h"

#include <algorithm>

#include "cashbook/Buchung.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

void ShowFestgeschriebenMessage(const CDatum& datum)
{
    CString text;
    FormatStringResource(text, 355, FormatDatum(datum));
    ShowHtmlMessage(text, MB_ICONWARNING);
}

CDatum GetSperrDatum(const CBuchung& b)
{
    const COptionTable& options = GetOptionTable();
    const int32_t kasse = options.GetKassenkonto();
    if (kasse == b.m_finanzkonto || kasse == b.m_gegenkonto) {
        // The from date just switches the cash lock on; it is not compared with the booking's
        // date. With cash locked to 10.03. and a closing date of 31.01., a cash booking of 05.03.
        // yields 10.03., while one of 15.03. falls through to the closing and yields no date.
        const CDatum ab = options.GetKasseFestschreibAb();
        const CDatum bis = options.GetKasseFestschreibBis();
        if (ab.IsSet() && bis.IsSet() && b.m_datum.IsNotAfter(bis))
            return bis;
    }
    if (options.GetFestschreiben() == 0)
        return CDatum();
    const CDatum closing = options.GetFestschreibDatum();
    if (!closing.IsSet() || b.m_datum.IsAfter(closing))
        return CDatum();
    return closing;
}

bool CBuchung::IsFestgeschrieben() const
{
    const CDatum sperre = GetSperrDatum(*this);
    if (!sperre.IsSet())
        return false;
    ShowFestgeschriebenMessage(sperre);
    return true;
}

bool AnyBuchungFestgeschrieben(const CDWordArray& ids)
{
    const int n = ids.GetSize();
    if (n == 0)
        return false;
    if (n == 1) {
        CBuchung b;
        return GetMainStore().LoadRecord(b, ids.GetAt(0)) && b.IsFestgeschrieben();
    }
    const COptionTable& options = GetOptionTable();
    CDatum closing;
    if (options.GetFestschreiben() != 0)
        closing = options.GetFestschreibDatum();
    CDatum cashLock;
    if (options.GetKasseFestschreibAb().IsSet())
        cashLock = options.GetKasseFestschreibBis();
    if (!closing.IsSet() && !cashLock.IsSet())
        return false;

    // One pass over the store replaces a load per id; binary_search needs the sorted copy.
    std::vector<DWORD> wanted(ids.GetData(), ids.GetData() + n);
    std::sort(wanted.begin(), wanted.end());
    const int32_t kasse = options.GetKassenkonto();
    bool any = false, anyCash = false;
    CDatum earliest, earliestCash;
    CBuchung b;
    while (b.ReadNext()) {
        if (!std::binary_search(wanted.begin(), wanted.end(), b.GetId()))
            continue;
        if (!any || b.m_datum.IsBefore(earliest))
            earliest = b.m_datum;
        any = true;
        if (b.m_finanzkonto == kasse || b.m_gegenkonto == kasse) {
            if (!anyCash || b.m_datum.IsBefore(earliestCash))
                earliestCash = b.m_datum;
            anyCash = true;
        }
    }
    // The earliest date is enough: if it lies after the lock, the others do too. Dates 15.04. and
    // 20.03. against a closing of 31.03. lock the whole selection.
    if (closing.IsSet() && any && earliest.IsNotAfter(closing)) {
        ShowFestgeschriebenMessage(closing);
        return true;
    }
    if (cashLock.IsSet() && anyCash && earliestCash.IsNotAfter(cashLock)) {
        ShowFestgeschriebenMessage(cashLock);
        return true;
    }
    return false;
}

CDatum GetVormonatsende(const CDatum& datum)
{
    if (!datum.IsSet())
        return CDatum();
    int month = datum.GetMonth() - 1;
    int year = datum.GetYear();
    if (month < 1) {
        month = 12;
        --year;
    }
    return CDatum(CDatum::MonthLength(month, year), month, year);
}

void AdvanceFestschreibung(const CBuchung& b)
{
    COptionTable& options = GetOptionTable();
    // Once a date is stored, later bookings do not move the closing here.
    if (options.GetFestschreiben() == 1 && !options.GetFestschreibDatum().IsSet() && b.m_datum.IsSet())
        options.SetFestschreibDatum(GetVormonatsende(b.m_datum));
    if (options.GetKasseFestschreibAb().IsSet() && options.GetKassenkonto() == b.m_finanzkonto &&
        b.m_datum.IsSet()) {
        CDatum d = b.m_datum;
        d.SubDays(1);
        const CDatum bis = options.GetKasseFestschreibBis();
        // A booking of 12.03. locks up to 11.03., so its own day stays open. The lock does not go
        // back: with 14.03. stored, 11.03. changes nothing.
        if (!bis.IsSet() || d.IsAfter(bis))
            options.SetKasseFestschreibBis(d);
    }
}
