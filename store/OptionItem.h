#pragma once
// COptionItem: one per-file option stored in the data file (record type 12):
// a numeric option id and its value text. The file password (option 1) is
// stored through the option-value scrambler and reads back in lower case.
#include "platform/CString.h"
#include "store/VarData.h"

/// Option ids used by name.
enum : int32_t {
    OPT_KENNWORT = 1,
    OPT_DRUCKRAND = 2,
    OPT_WAEHRUNG = 3,
    OPT_KASSENKONTO = 4,
    OPT_UMSATZSTEUER = 5,
    OPT_BELEGMODUS = 7,
    OPT_DATEV_KONTENLAENGE = 14,
    OPT_DATEV_BERATER = 15,
    OPT_DATEV_MANDANT = 16,
    OPT_DATEV_ORDNER = 19,
    OPT_BERATER_MAIL = 20,
    OPT_TEXTEXPORT_ORDNER = 21,
    OPT_DEZIMALZEICHEN = 22,
    OPT_SCHRIFTGROESSE = 23,
    OPT_LINIENFARBE = 24,
    OPT_LETZTES_BANKKONTO = 25,
    OPT_FESTSCHREIBEN = 26,
    OPT_FESTSCHREIBDATUM = 27,
    OPT_BELEG_IM_DRUCK = 32,
    OPT_BELEG_AUTOMATISCH = 34,
    OPT_GUV_UEBERSCHRIFT = 35,  // 35 to 40: the six headings of the profit and loss
    OPT_NEUDATUM = 42,
    OPT_DRUCKKOPF = 44,
    OPT_KASSE_FESTSCHREIB_AB = 46,
    OPT_KASSE_FESTSCHREIB_BIS = 47,
    OPT_LOGO = 49,
    OPT_DATEV_FESTSCHREIBUNG = 50,
    OPT_IMAPKONTO = 52,
    OPT_SICHERUNG_OFFEN = 53,   // 1: the automatic backup is owed and data.ini could not keep it
};

class COptionItem : public CVarData {
public:
    COptionItem() : CVarData(VT_OPTION) { Init(); }
    COptionItem(int32_t optionId, const CString& value) : CVarData(VT_OPTION), m_optionId(optionId), m_value(value) {}

    void Init() override;
    void Serialize(CVarArchiv& ar) override;

    CString GetValue() const { return m_value; }
    void SetValue(const CString& value) { m_value = value; }

    int32_t m_optionId = 0;
    CString m_value;
};

/// The same record read from the second store: the options of a data file
/// that is not the open one.
class COptionItemExtern : public COptionItem {
public:
    CVarBase* GetStore() const override;
};
