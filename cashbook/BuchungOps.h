#pragma once
// What every booking page does to one booking or a set of them: edit it in
// the entry dialog, delete it with the document files no other booking
// needs, edit several at once, copy and mark it, and the document file on
// the clipboard. The member operations are declared with CBuchung; this
// header adds the free functions and the two dialogs that the shell
// installs (the entry dialog and the series dialog live above this library).
#include <functional>
#include <memory>
#include <vector>

#include "cashbook/Buchung.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CDruckDokumentBasis;
class CNewListCtrl6;
class CWnd;

/// Whether \p ids holds \p id.
bool ContainsId(const CDWordArray& ids, DWORD id);
/// The rows selected in \p list (null: none), in display order.
std::vector<int> GetSelectedRows(const CNewListCtrl6* list);
/// The record ids of the rows selected in \p list, each once; with
/// \p mitNull a row without a record (the opening row) adds 0.
CDWordArray GetSelectedIds(const CNewListCtrl6* list, bool mitNull);
/// Takes the widths of the columns shown in \p list (kinds \p arten, shown
/// widths \p gezeigt as the fallback) into \p breiten by kind, so that a
/// hidden column keeps the width it had, and stores all of them as list
/// \p listNummer of the user's settings. False when the list has none.
bool StoreListWidthsByKind(CNewListCtrl6* list, const CUIntArray& gezeigt, const std::vector<int>& arten,
                           UINT* breiten, int anzahl, int listNummer);

/// 1 while the banking view books a bank transaction through the entry dialog.
extern BOOL UmsatzBuchenAktiv;

/// The entry dialog as the edit step runs it: it shows \p shown (the
/// booking as the page's account sees it; m_pendingDokument is the full
/// path of its document field, m_splitRest, m_regelLernen and
/// m_splitVerbergen are its working fields) and, confirmed, writes back
/// every field it shows, m_pendingDokument from the document field and
/// m_nachfolgendeErhoehen. Cancelled it writes back only m_splitRest.
/// True when confirmed.
using BuchungEditorFn = std::function<bool(CWnd* parent, CBuchung& shown)>;
/// Installs \p fn and returns the one before; without one no booking can be edited.
BuchungEditorFn SetBuchungEditor(BuchungEditorFn fn);

/// The series dialog that changes what several bookings share.
class CBuchungMultiEdit
{
public:
    virtual ~CBuchungMultiEdit() = default;
    virtual void AddBuchung(const CBuchung& b) = 0;
    /// True when the user confirmed.
    virtual bool Run() = 0;
    /// Applies the confirmed values to \p b; true when \p b changed.
    virtual bool ApplyToBuchung(CBuchung& b) = 0;
};
using BuchungMultiEditFactory = std::function<std::unique_ptr<CBuchungMultiEdit>(CWnd* parent)>;
/// Installs the series dialog and returns the one before.
BuchungMultiEditFactory SetBuchungMultiEdit(BuchungMultiEditFactory factory);

/// Removes each document file of \p names that no stored booking names
/// (ignoring case), in one pass over the store. The one way a document file
/// goes: called only after the write that stopped naming it was stored, so
/// a write that failed leaves the file with the booking that still names
/// it. The number of files removed.
int DeleteDokumenteIfUnused(const std::vector<CString>& names);
/// DeleteDokumenteIfUnused of the one name \p name ("" removes nothing).
bool DeleteDokumentIfUnused(const CString& name);
/// Removes the bookings \p ids in one pass over the store and then every
/// document file of theirs that no stored booking names. False when a
/// removal could not be written: that booking and its document stay.
bool DeleteBuchungen(const CDWordArray& ids);
/// What DeleteSelectedBuchungen did to the list.
enum class ListLoeschung {
    Nichts,       ///< no booking selected, a locked booking or the user said no
    Zeilen,       ///< the rows of the deleted bookings were taken out
    NeuFuellen,   ///< many bookings went in one pass: the list is filled anew
};
/// The delete command of a booking list: after the user confirmed, deletes
/// the bookings of the selected \p rows (record ids \p ids) of \p list
/// with their unused document files. Up to ten go one by one from the
/// bottom up, each row taken out with its booking; a booking that stays in
/// the file (the file refused the write) keeps its row and the file error
/// is shown. More go through one pass over the store and the caller fills
/// the list anew (a failed removal is shown there too). Nothing is deleted
/// when one of them is locked; nothing is asked when no selected row holds
/// a booking (the opening row alone).
ListLoeschung DeleteSelectedBuchungen(CNewListCtrl6* list, const std::vector<int>& rows, const CDWordArray& ids);
/// The series dialog over the stored bookings \p ids; every booking it
/// changes is saved. False for an empty list, a locked booking (the
/// message was shown), a cancel, or when nothing changed.
bool EditMarkierteBuchungen(const CDWordArray& ids, CWnd* parent);

/// Full path of the first file on the clipboard when it is a PDF file
/// (extension "pdf" in any case); "" otherwise.
CString GetClipboardFileName(CWnd* wnd);
/// Puts the file \p path on the clipboard as a copied file (as the file
/// managers do). False when there is no clipboard.
bool PutFilesOnClipboard(const CString& path, CWnd* wnd);

/// Appends the documents of the stored bookings \p ids, in that order, to
/// \p hoch and \p quer, each from a new page. A document that several of
/// them name goes in once; a booking that does not load or whose file is
/// missing is passed over. \p hoch's outline then names each document
/// "Beleg %s" (its receipt number, else its file name) at its first page.
/// The number of documents added; with none the outline stays as it was.
int PrintBuchungDokumente(const CDWordArray& ids, CDruckDokumentBasis& hoch, CDruckDokumentBasis& quer);

/// Counts the pages of the PDF file \p path from its page objects; 1 when
/// none can be told apart (compressed object streams), 0 when it cannot be read.
int CountPdfPages(const CString& path);
