// User flow: an account number typed key by key into the entry dialog's
// account field. The first digit opens the list of matching accounts; the
// keys that follow while it is open go into the field and narrow the list,
// and Tab takes the account whose number was typed - or whose name, typed
// in small letters. The booking takes that account's rate and standard
// text, not those of an account the first keys completed to.
#include "EntryFlow.h"

#include "controls/AutoComboBox2.h"

#include <cctype>
#include <cstring>

namespace {

using FlowAccountKeysTest = EntryFlowTest;

TEST_F(FlowAccountKeysTest, KeysTypedWhileTheListIsOpenGoIntoTheField)
{
    struct Case {
        const char* keys;
        int32_t konto, satz;
        bool ausgabe;
        const char* text;   // the account's standard text
    };
    // Each number shares its first digit with accounts listed before it,
    // which the first key alone would complete to.
    const Case kCases[] = {{"4930", 4930, 1900, true, ""},             // after 4120 Gehälter
                           {"1890", 1890, 0, false, "Einlage"},        // after 1000 Kasse
                           {"8400", 8400, 1900, false, ""},            // after 8125 and 8300
                           {"privats", 1810, 0, true, ""}};            // after Privatentnahmen ("Entnahme")
    for (const Case& c : kCases) {
        int listed = -1;
        bool open = false;
        CString shown;
        const int stored = EnterBookings({[&](CDialog& d) {
                                              auto* combo = dynamic_cast<CAutoComboBox2*>(d.GetDlgItem(IDC_BE_KONTO));
                                              ASSERT_NE(combo, nullptr);
                                              ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
                                              TestDriver::TypeText(nullptr, "14.03.2024");
                                              TestDriver::PressKey(VK_TAB);
                                              TestDriver::PressKey(VK_TAB);
                                              ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO));
                                              // One key at a time, as a person types: the list
                                              // is open before the second key comes.
                                              TestDriver::PressKey(std::toupper(c.keys[0]));
                                              ASSERT_TRUE(TestDriver::WaitUntil([&] { return combo->GetDroppedState() != FALSE; }));
                                              for (const char* k = c.keys + 1; *k; ++k) {
                                                  TestDriver::PressKey(std::toupper(*k));
                                                  TestDriver::ProcessEvents();
                                              }
                                              open = combo->GetDroppedState() != FALSE;
                                              listed = combo->GetCount();
                                              shown = combo->GetWindowTextString();
                                              TestDriver::PressKey(VK_TAB);
                                              ASSERT_TRUE(WaitForFocus(IDC_BE_BETRAG)) << FocusId();
                                              TestDriver::TypeText(nullptr, "53,50");
                                              TestDriver::PressKey(VK_RETURN);
                                          },
                                          [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }});
        EXPECT_TRUE(open) << c.keys;
        EXPECT_EQ(listed, 1) << c.keys;   // narrowed to the one account
        EXPECT_EQ(shown.Left(int(strlen(c.keys))).CompareNoCase(c.keys), 0) << shown.GetString();
        ASSERT_EQ(stored, 1) << c.keys;
        const CBuchung b = Buchungen().back();
        EXPECT_EQ(b.m_gegenkonto, c.konto) << c.keys;
        EXPECT_EQ(b.m_ustSatz, c.satz) << c.keys;
        EXPECT_EQ(b.m_betrag, c.ausgabe ? -5350 : 5350) << c.keys;
        EXPECT_EQ(b.m_text, c.text) << c.keys;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.keys;
    }
}

}  // namespace
