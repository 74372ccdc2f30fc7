#pragma once
// The set-up of a CSV file account. CUniCsvEditDlg names the account, picks
// its symbol, chooses a sample of the bank's statement file, guesses
// separator, header lines and columns, and opens CUniCsvColSelectDlg, which
// lists the sample as a grid; a column is assigned to a transaction field
// in CUniCsvFieldDlg (ChooseCsvField). The sample's copy in the data folder
// belongs to the account (banking/CsvMuster.h) and is written on OK only:
// until then the dialog reads a copy of its own in the program's tmp
// folder, which Cancel removes. CBankingKonto::EditCsv copies the
// definition in and back on OK.
#include <cstdint>
#include <vector>

#include "banking/CsvImportDef.h"
#include "banking/CsvLayout.h"
#include "controls/ColumnListCtrl.h"
#include "dialogs/NewDialog.h"
#include "foundation/TokenList.h"
#include "platform/Arrays.h"

class CColumnWnd;

/// Assigns file column \p column of \p format in the field dialog; true
/// after OK (also when the column is left unassigned).
bool ChooseCsvField(CsvFormat& format, int column, CWnd* parent);

class CUniCsvEditDlg : public CNewDialog
{
public:
    explicit CUniCsvEditDlg(CWnd* parent);
    /// Removes the copy of a sample chosen and not taken.
    ~CUniCsvEditDlg() override;

    void EnableControls();
    /// The status line; from the sample's \p lines where the caller read
    /// them, else from the sample copy. Where a payer and a payee have
    /// columns of their own it names the two the name is read from; where
    /// several columns hold names and none is assigned, it says that which
    /// is the other party could not be told; and it names each assignment
    /// the detection on another sample could not keep while its field stays
    /// unassigned.
    void ShowStatus(const CStringArray* lines = nullptr);
    /// The column detection on the reset format (AutoDetectCsvColumns on
    /// the sample copy). True when anything was assigned or corrected.
    bool AutoDetect();

    CString m_bezeichnung;
    int32_t m_symbol = 57;
    CString m_musterDatei;       ///< the copy's name in the data folder (a new one written on OK)
    CString m_feldtrenner = "\t";
    int32_t m_kopfzeilen = 0;
    int32_t m_spaltenzahl = 0;
    int32_t m_zeichensatz = 0;
    CsvFormat m_format;
    CString m_musterPfad;        ///< the sample chosen while the dialog was open
    CString m_importDatei;       ///< the account's last statement file: where the file dialog opens

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnChooseFile();
    void OnAutomatisch();
    void OnDatenZuordnen();
    void OnSymbol();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSymbol();
    /// The file the sample's lines are read from: the chosen sample's copy
    /// waiting in the tmp folder, else the account's copy.
    CString GetMusterLesePfad() const;
    /// The sample copy's lines; false when it cannot be read.
    bool ReadMuster(CStringArray& lines) const;
    /// On OK: the chosen sample's copy into the data folder as
    /// m_musterDatei; without one, an older set-up's copy that other
    /// accounts may share copied to one of the account's own. False, after
    /// the file error box, when the chosen sample's copy cannot be written.
    bool WriteMuster();
    /// Removes the copy of a sample chosen and not taken.
    void DropWartendesMuster();
    /// After the detection on another sample (its \p lines): each assignment
    /// made before whose heading the sample still holds is kept, over the
    /// column that heading stands over now, with its settings; the others
    /// the detection does not make are noted as dropped (m_verloren).
    void KeepZuordnungen(const CStringArray& lines);

    CString m_musterWartend;     // the chosen sample's copy in the tmp folder, until OK
    // The assignment before another sample was chosen, and the heading of
    // the sample it was made on (count 0: none).
    CsvFormat m_vorherFormat;
    CTokenList m_vorherKopf;
    bool m_vorher = false;
    // An assignment the detection on another sample could not keep: its
    // slot, its column and heading in the sample before (empty: none).
    struct Verloren {
        int slot;
        int spalte;
        CString zelle;
    };
    std::vector<Verloren> m_verloren;
};

class CUniCsvColSelectDlg : public CNewDialog
{
public:
    explicit CUniCsvColSelectDlg(CWnd* parent);

    /// The sample's lines as the import reads them with \p kopfzeilen
    /// header lines: those lines one row each, then a row per record, its
    /// cells split as the import splits them and its number that of the
    /// line where it begins (the row's item data: that line's index).
    void FillList(int kopfzeilen);
    /// The captions over the columns, and their kinds; the payer's and the
    /// payee's column beside the name's (GetNamensRollen) are both of the
    /// name's kind, each headed by its role.
    void ShowCaptions();
    /// Where the sample's heading names a payer and a payee in two columns,
    /// one of them the name's, whose names the import reads for the lines
    /// of either direction: their columns. False, both -1, when none.
    bool GetNamensRollen(int& zahler, int& empfaenger) const;
    CColumnListCtrl& GetList() { return m_list; }

    CString m_musterDatei;       ///< the copy's name, shown in the top line
    CString m_musterPfad;        ///< the file its lines are read from; "" the copy in the data folder
    int32_t m_zeichensatz = 0;
    CString m_feldtrenner;
    int32_t m_spaltenzahl = 0;
    int32_t m_zeile = 0;         ///< the header line count: the line of the selected row
    CsvFormat m_format;

    /// The kind of file column \p column (list column column + 1) by its slot.
    static int ColumnKind(const CsvFormat& format, int column);
    /// The background of kind \p kind (0 unassigned .. 6 the line numbers).
    static COLORREF KindColor(int kind);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSpalteZuordnen();
    LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
    void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CStringArray m_lines;
    int m_kopfzeilen = 0;        ///< the lines FillList showed as lines
    CColumnListCtrl m_list;
    CColumnWnd* m_captions = nullptr;
};

class CUniCsvFieldDlg : public CNewDialog
{
public:
    explicit CUniCsvFieldDlg(CWnd* parent);

    void ShowOptions();

    int m_slot = -1;             ///< -1: not assigned
    int m_datumsFormat = 0;
    CString m_sollKennzeichen;
    CString m_habenKennzeichen;
    int m_waehrungFest = 0;
    CString m_waehrung;
    int m_saldoPosition = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnFeldChanged();
    void OnWaehrungFest();
    DECLARE_MESSAGE_MAP()
};
