#pragma once
// Typing bookings into the entry dialog as a person does, and reading back
// what the data file holds.
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "cashbook/Buchung.h"
#include "platform/Dialog.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

/// Every booking of the data file, in the order stored.
inline std::vector<CBuchung> Buchungen()
{
    std::vector<CBuchung> all;
    CBuchung b;
    while (b.ReadNext())
        all.push_back(b);
    return all;
}

inline int FocusId()
{
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->GetDlgCtrlID() : 0;
}

/// Waits until the focus is on control \p id of the dialog.
inline bool WaitForFocus(int id)
{
    return TestDriver::WaitUntil([id] { return FocusId() == id; });
}

/// One booking as a person types it: each field, then Tab to the next.
struct Eingabe {
    const char* datum;
    const char* beleg;
    const char* konto;
    const char* betrag;
    const char* ust;
    const char* text;
};

/// Types \p e into the dialog from the date field on (the field the dialog
/// opens in), in tab order. Fields already holding text are replaced, as
/// the focus moving in by Tab selects their text; null keeps a field, ""
/// deletes it.
inline void TypeBuchung(const Eingabe& e)
{
    const std::pair<int, const char*> kFields[] = {{IDC_BE_DATUM, e.datum},  {IDC_BE_BELEG, e.beleg},
                                                   {IDC_BE_KONTO, e.konto},  {IDC_BE_BETRAG, e.betrag},
                                                   {IDC_BE_MWST, e.ust},     {IDC_BE_TEXT, e.text}};
    for (size_t i = 0; i < std::size(kFields); ++i) {
        ASSERT_TRUE(WaitForFocus(kFields[i].first)) << "field " << kFields[i].first << " focus " << FocusId();
        if (kFields[i].second && !*kFields[i].second)
            TestDriver::PressKey(VK_DELETE);
        else if (kFields[i].second)
            TestDriver::TypeText(nullptr, Cp(kFields[i].second));
        if (i + 1 < std::size(kFields))
            TestDriver::PressKey(VK_TAB);
    }
}

/// Types \p e, then Enter books it.
inline void TypeAndBook(const Eingabe& e)
{
    ASSERT_NO_FATAL_FAILURE(TypeBuchung(e));
    TestDriver::PressKey(VK_RETURN);
}

/// A dialog step: the booking typed, then Enter.
inline std::function<void(CDialog&)> Book(const Eingabe& e)
{
    return [e](CDialog&) { TypeAndBook(e); };
}

/// A dialog step: Esc closes the entry.
inline std::function<void(CDialog&)> Close()
{
    return [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); };
}
