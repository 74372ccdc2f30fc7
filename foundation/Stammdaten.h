#pragma once
// Settings of the computer and the installation, in ini files. A store
// serves one file and two of its sections: the shared section ("GLOBAL"
// unless the user of the object names another) and the computer's own
// section (the computer name made safe; "GLOBAL" when nothing is left).
// Objects are cheap: construct one, read or write, drop it. Nothing is
// cached; every call goes to the file.
#include <cstdint>

#include "foundation/Datum.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CUniStammdaten {
public:
    /// \p iniPath empty or null: "data.ini" in the data folder.
    explicit CUniStammdaten(const char* iniPath = nullptr);
    virtual ~CUniStammdaten() = default;

    virtual CString GetIniPath();
    virtual CString ReadString(const char* section, const char* key, const char* def);
    virtual bool WriteString(const char* section, const char* key, const char* value);
    virtual CString ReadGlobal(const char* key, const char* def);
    virtual bool WriteGlobal(const char* key, const char* value);
    virtual CString ReadLocal(const char* key, const char* def);
    virtual bool WriteLocal(const char* key, const char* value);
    /// Removes the key from the shared section.
    virtual bool DeleteGlobal(const char* key);

    /// Removes the key from the computer's section.
    bool DeleteLocal(const char* key);
    void WriteGlobalInt(const char* key, int32_t value);
    /// The shared value as a number: \p def when missing or empty, else its
    /// leading number (0 for a text without one).
    int32_t ReadGlobalInt(const char* key, int32_t def);
    int32_t ReadLocalInt(const char* key, int32_t def);
    void WriteLocalInt(const char* key, int32_t value);
    /// Dates are stored "dd.mm.yyyy" whatever the user's date format.
    CDatum ReadGlobalDatum(const char* key, const CDatum& def);
    void WriteGlobalDatum(const char* key, const CDatum& datum);
    CDatum ReadLocalDatum(const char* key);
    void WriteLocalDatum(const char* key, const CDatum& datum);

    const CString& GetGlobalSection() const { return m_globalSection; }
    void SetGlobalSection(const char* section) { m_globalSection = section; }
    const CString& GetLocalSection() const { return m_localSection; }

protected:
    CString m_iniPath;
    CString m_globalSection = "GLOBAL";
    CString m_localSection;
};

/// The program's store on data.ini with an accessor per shared key.
class CStammdaten : public CUniStammdaten {
public:
    CStammdaten() : CUniStammdaten(nullptr) {}

    /// List font size in percent: "FontSize", 100 when missing, held to 80..110.
    int GetFontSize();
    /// \p result becomes a copy of \p defaults overlaid with the stored widths
    /// of list \p list (extra stored widths are appended).
    void GetListWidths(int list, CArray<int>& result, const CArray<int>& defaults);
    void SetListWidths(int list, const CArray<int>& widths);
    int GetListSortCol(int list);
    void SetListSortCol(int list, int column);
    /// "LastFile1".."LastFile5" from the first five paths, the rest empty.
    void SetLastFiles(const CStringArray& paths);
    /// The stored paths of "LastFile1".."LastFile5", empty and repeated
    /// entries (ignoring case) left out.
    CStringArray GetLastFiles();
    /// The backup folder: "backup" when it names an existing folder, else
    /// the program's backup folder. Always with a trailing separator.
    CString GetBackupFolder();
    /// False only when "AutoBackup" is 0.
    bool GetAutoBackup();
    int GetMsgMailOk();
    /// The page shown at start: computer "LastChild", default 3.
    int GetLastChild();
    /// Shared "Uebernahme9": 1 once the takeover of an earlier installation ran.
    int GetUebernahme9();
    /// Computer "ShowHelp": help panels shown, default 1.
    int GetShowHelp();
    /// Computer "MailKonto": the workstation's sending mail account, "" when none.
    CString GetMailKonto();
    /// Shared "Fullscreen": 1 (the default) without the left bar, starting on the home page.
    int GetFullscreen();
    /// Shared "HomeColor": colour switch of the home page, default 1.
    int GetHomeColor();
    CString GetQuittungPath();
    int GetQuittungManuell();
    /// Months after which an unused recognition rule is forgotten
    /// ("ForgetMonth"); 0, forgetting off, when missing or empty.
    int GetForgetMonth();
    /// Shared "Trennzeichen": 1 makes ";" the separator of text and CSV
    /// exports, any other value (0 when missing) a tab.
    int GetTrennzeichen();
};
