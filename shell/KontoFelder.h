#pragma once
// The account fields of the dialogs that book bank transactions (the
// collective booking, the booking of a rule): boxes that complete account
// numbers and names, the "Wählen" link to the account chooser, and the
// EU-country link of an income account booked at another EU country's VAT,
// whose country can also be typed as its code into the VAT field. Each
// dialog helper that changes values reads the dialog's fields first (a
// refused field stops it) and writes them back after. Below them, the
// EU-country texts, rates and popups they are made of.
#include <cstdint>
#include <functional>

#include "platform/CString.h"
#include "platform/WinUser.h"

class CAutoComboBox2;
class CComboBox;
class CWnd;
struct CKontoInfo;

/// The main account as the dialog's fields stand, asked after reading them.
using KontoNachFeldern = std::function<int32_t()>;

/// Makes child \p id of \p dlg box \p combo and fills it with the accounts
/// of the directory.
void InitKontoCombo(CAutoComboBox2& combo, UINT id, CWnd& dlg);
/// The "Wählen" link: the account chooser. True when an account was chosen:
/// \p nummer, \p text as its field shows it and \p konto its entry (null
/// for a number the chart does not hold); the fields are not written back.
bool ChooseKontoFor(CWnd& dlg, int32_t& nummer, CString& text, const CKontoInfo*& konto);
/// Shows or hides EU-country link \p id of \p dlg; it names \p euLand.
void ShowEuLandLink(CWnd& dlg, UINT id, bool show, int32_t euLand);
/// A click on EU-country link \p id: the country popup. True when a country
/// (or none) was chosen; \p ustSatz is then its rate for account \p konto.
bool ChooseEuLandIn(CWnd& dlg, UINT id, const KontoNachFeldern& konto, int32_t& euLand, int32_t& ustSatz);
/// VAT field \p ustId lost the focus: a country code typed there chooses
/// that country, and the field its rate for account \p konto (shown in it;
/// no other field is read or shown). True when a code was taken.
bool TakeEuLandCode(CWnd& dlg, UINT ustId, const KontoNachFeldern& konto, int32_t& euLand, int32_t& ustSatz);
/// Before OK: an account \p konto not booked at another EU country's VAT
/// has no country; one that is and has none yet asks for it (message 453,
/// then the popup under account box \p kontoId). False when the user
/// dismissed the popup: the dialog stays open.
bool ConfirmEuLand(CWnd& dlg, UINT kontoId, int32_t konto, int32_t& euLand, int32_t& ustSatz);

/// The text of an EU-country link: "<link>Belgien (BE)</link>", or
/// "Kein EU-Land" in red for -1.
CString EuLandLinkText(int32_t euLand);
/// The VAT rate of EU country \p euLand for account \p konto: its reduced
/// rate when the account asks for it, else its standard rate (also when
/// \p konto is 0 or not in the directory); 0 for no country.
int32_t EuLandSatzFuer(int32_t konto, int32_t euLand);
/// Clicking an EU-country link: a popup under \p link with "Kein EU-Land"
/// and the 28 countries. True when something was chosen: \p euLand is the
/// country (-1 for "Kein EU-Land") and \p ustSatz its rate for \p konto
/// (0 for none). False when dismissed; nothing changes.
bool ChooseEuLandLink(CWnd* parent, CWnd* link, int32_t konto, int32_t& euLand, int32_t& ustSatz);
/// The country whose code was typed into a VAT field: \p typed upper-cased
/// is two characters, the first A-Z, and a country's code. Its index, else -1.
int32_t EuLandAusCode(CString typed);

/// An account combo box the user is not typing in shows the start of its
/// text: a long account name keeps its number in sight.
void ShowKontoAnfang(CComboBox& combo);

/// After message 453: the EU country of an account booked with another EU
/// country's VAT, chosen from a popup under \p anchor ("Kein EU-Land" and
/// the 28 countries). True when a country was chosen: \p euLand is its
/// index and \p ustSatz its reduced or standard rate as account \p konto asks.
bool ChooseEuLandFor(CWnd* parent, CWnd* anchor, int32_t konto, int32_t& euLand, int32_t& ustSatz);
