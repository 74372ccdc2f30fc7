/*
 * Carries receipt numbers between two bookkeepings through a text that pairs a booking's key with
 * its number. BuildInternExport writes the pairs; ApplyInternImport parses them with ReadPaare and
 * matches bookings by the same InternExportKey, so a change to how the key is built makes files
 * written earlier stop matching. The two Run functions put the file choice and the messages around
 * this.
 */
#include "shell/InternExport.h"

#include <filesystem>
#include <vector>

#include "cashbook/Buchung.h"
#include "cashbook/Festschreibung.h"
#include "foundation/FileDialogs.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/InternModus.h"
#include "foundation/LeadingInt.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/VarBase.h"

namespace {

constexpr int32_t kExportVon = 220001;
constexpr int32_t kExportBis = 400000;

struct Paar {
    CString key;
    int32_t nummer = 0;
};

// Splits at LF and strips trailing CRs, so both kinds of line end work and the last line needs
// none. Lines without exactly one comma, or with a number below 1, are dropped without notice.
std::vector<Paar> ReadPaare(const std::string& content)
{
    std::vector<Paar> paare;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t comma = line.find(',');
        if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos)
            continue;
        // Only the leading digits count, so the "l" after the number does no harm: "220015l" gives
        // 220015.
        const int32_t nummer = ReadLeadingInt(std::string_view(line).substr(comma + 1));
        if (nummer <= 0)
            continue;
        paare.push_back({CString(line.substr(0, comma).c_str()), nummer});
    }
    return paare;
}

}  // namespace

CString InternExportKey(const CBuchung& b)
{
    CString text = b.m_text;
    // The comma separates key and number in the file, so none may stay in the text. Account 4210
    // with the text "Miete, Mai" gives the date text followed by "4210mietemai".
    for (const char* weg : {"\r", "\n", ",", " "})
        text.Replace(weg, "");
    CString key;
    key.Format("%s%d%s", FormatDatum(b.m_datum).GetString(), b.m_gegenkonto, text.GetString());
    key.MakeLower();
    return key;
}

std::string BuildInternExport()
{
    std::string out;
    CBuchung b;
    while (b.ReadNext()) {
        if (b.m_belegnummer < kExportVon || b.m_belegnummer > kExportBis)
            continue;
        CString line;
        line.Format("%s,%ul\r\n", InternExportKey(b).GetString(), unsigned(b.m_belegnummer));
        line.MakeLower();
        out += line.GetString();
    }
    return out;
}

InternImportErgebnis ApplyInternImport(const std::string& content)
{
    InternImportErgebnis result;
    const std::vector<Paar> paare = ReadPaare(content);
    if (paare.empty())
        return result;
    CBuchung b;
    while (b.ReadNext()) {
        const int jahr = b.m_datum.GetYear();
        if (b.m_belegnummer != 0 || (jahr != 2008 && jahr != 2009))
            continue;
        const CString key = InternExportKey(b);
        const Paar* paar = nullptr;
        // The first matching line wins and is not used up: several bookings with the same key all
        // get its number.
        for (const Paar& p : paare)
            if (p.key.CompareNoCase(key) == 0) {
                paar = &p;
                break;
            }
        if (!paar)
            continue;
        // A closed period or the daily cash lock keeps the booking as it is.
        if (GetSperrDatum(b).IsSet()) {
            // Reached only after a match, so this counts just the bookings the file has a number
            // for.
            ++result.gesperrt;
            continue;
        }
        CBuchung neu = b;
        neu.m_belegnummer = paar->nummer;
        // Only a successful save marks the data file as changed and is counted.
        if (GetMainStore().SaveRecord(neu)) {
            SetDataFileChanged();
            ++result.geaendert;
        }
    }
    return result;
}

void RunInternExport()
{
    if (!IsInternModus())
        return;
    CString name = "pmexport.txt", path;
    if (!ChooseSaveFile(LoadStringId(IDS_INTERN_EXPORT_FILTER), "", "txt", name, path))
        return;
    // A file that cannot be written gets no "Fertig".
    if (!WriteFileAtomic(path, BuildInternExport())) {
        ShowFileErrorBox(path);
        return;
    }
    AfxMessageBox(LoadStringId(IDS_INTERN_FERTIG), MB_OK);
}

void RunInternImport()
{
    if (!IsInternModus())
        return;
    CString name = "pmexport.txt", path;
    if (!ChooseOpenFile(LoadStringId(IDS_INTERN_EXPORT_FILTER), "", name, path))
        return;
    std::string content;
    std::error_code ec;
    // With the error_code the check reports failure through its result instead of throwing.
    if (!std::filesystem::is_regular_file(ToFsPath(path), ec) || !ReadWholeFile(path, content)) {
        ShowFileErrorBox(path);
        return;
    }
    const InternImportErgebnis result = ApplyInternImport(content);
    CString text = LoadStringId(IDS_INTERN_FERTIG);
    // If bookings were locked, the message with their count replaces the plain one.
    if (result.gesperrt > 0)
        FormatStringId(text, IDS_INTERN_IMPORT_GESPERRT, result.gesperrt);
    AfxMessageBox(text, MB_OK);
}
