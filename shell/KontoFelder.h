#pragma once
// The account fields of the dialogs that book bank transactions (the
// collective booking, the booking of a rule): boxes that complete account
// numbers and names, the "Wählen" link to the account chooser, and the
// EU-country link of an income account booked at another EU country's VAT,
// whose country can also be typed as its code into the VAT field. Each
// helper that changes values reads the dialog's fields first (a refused
// field stops it) and writes them back after.
#include <cstdint>
#include <functional>

#include "platform/WinUser.h"

class CAutoComboBox2;
class CString;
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
/// that country, and the field its rate for account \p konto. True when a
/// code was taken.
bool TakeEuLandCode(CWnd& dlg, UINT ustId, const KontoNachFeldern& konto, int32_t& euLand, int32_t& ustSatz);
/// Before OK: an account \p konto not booked at another EU country's VAT
/// has no country; one that is and has none yet asks for it (message 453,
/// then the popup under account box \p kontoId). False when the user
/// dismissed the popup: the dialog stays open.
bool ConfirmEuLand(CWnd& dlg, UINT kontoId, int32_t konto, int32_t& euLand, int32_t& ustSatz);
