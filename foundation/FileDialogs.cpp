/*
 * Builds the requests for the open, save and folder dialogs, runs them through RunFileDialog and
 * hands back what was chosen. The ready-made choosers mostly compose a filter text and pass it on
 * to ChooseOpenFile or ChooseSaveFile. An empty path from RunFileDialog stands for Cancel, and out
 * parameters are written only after a choice. GetStartOrdner finds a folder to start in, and
 * OpenWithShell sorts a text into address, folder or file before the desktop gets it.
 */
#include "foundation/FileDialogs.h"

#include <fstream>
#include <string_view>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Stammdaten.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "platform/FileDialog.h"
#include "platform/Shell.h"

namespace {

constexpr UINT kStrPdfFiles = 29080;
constexpr UINT kStrAllFiles = 29081;
constexpr UINT kStrTextFiles = 29136;
constexpr UINT kStrCsvFiles = 29137;
constexpr UINT kStrPictureFiles = 29155;
constexpr UINT kStrChooseFolder = 29255;
constexpr UINT kStrReplaceFile = 29256;

/// Yes and No with the question symbol, No the default.
constexpr UINT kReplaceQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

/// "Label (*.*)|*.*" of the all-files filter, without the closing "||".
CString AllFilesEntry()
{
    CString entry;
    entry.Format("%s (*.*)|*.*", LoadStringId(kStrAllFiles).GetString());
    return entry;
}

/// True when \p path lies in \p folder (both with a trailing separator).
bool LiegtIn(const CString& path, const CString& folder)
{
    // The closing separators keep "/opt/prog2/" from counting as inside "/opt/prog/", and a folder
    // counts as lying in itself. The empty folder is ruled out first, because its empty prefix
    // would match every path.
    return !folder.IsEmpty() && path.GetLength() >= folder.GetLength() && path.Left(folder.GetLength()) == folder;
}

// Leaves name and path untouched when the dialog is cancelled; ChooseOpenFile relies on this for
// its own promise to callers.
CString RunAndSplit(const FileDialogRequest& request, CString& name, CString& path)
{
    const CString chosen = RunFileDialog(nullptr, request);
    if (chosen.IsEmpty())
        return chosen;
    name = GetFileNamePart(chosen);
    path = chosen;
    return chosen;
}

/// True when \p path is a program the desktop would run instead of open.
bool IsRunnable(const CString& path)
{
    // The folder is cut off first so that a dot in a folder name is not taken for the start of the
    // extension.
    if (GetExtension(GetFileNamePart(path)).CompareNoCase("desktop") == 0)
        return true;
    // Looks at the first bytes instead of the permission bits or the name. For a file shorter than
    // four bytes, or one that cannot be opened, gcount gives what was really read, so the rest of
    // the buffer is never compared.
    std::ifstream file(ToFsPath(path), std::ios::binary);
    char head[4] = {};
    file.read(head, sizeof head);
    const std::string_view start(head, static_cast<size_t>(file.gcount()));
    // The literal is in two pieces because E and F are hex digits: written together, the escape
    // after \x would run on into "ELF".
    return start.starts_with("\x7F" "ELF") || start.starts_with("#!");
}

}  // namespace

bool ChooseOpenFile(const char* filter, const char* startFolder, CString& name, CString& path)
{
    FileDialogRequest request;
    request.mode = FileDialogMode::Open;
    request.filter = filter;
    request.folder = startFolder;
    request.proposedName = name;
    return !RunAndSplit(request, name, path).IsEmpty();
}

bool ChooseSaveFile(const char* filter, const char* startFolder, const char* defaultExt, CString& name,
                    CString& path)
{
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.filter = filter;
    request.folder = startFolder;
    request.defaultExt = defaultExt;
    request.defaultExt.Remove('.');
    request.proposedName = name;
    request.confirmOverwrite = false;   // asked below, in the program's words
    // Ends only by Cancel or by a file that is new or confirmed. The same request is used again
    // after a No, so filter and default extension stay as set above.
    for (;;) {
        const CString chosen = RunFileDialog(nullptr, request);
        if (chosen.IsEmpty())
            return false;
        if (FileExists(chosen)) {
            CString question;
            FormatStringId(question, kStrReplaceFile, GetFileNamePart(chosen).GetString());
            // Any answer but Yes counts as No, also a box closed in another way.
            if (ShowHtmlMessage(question, kReplaceQuestion) != IDYES) {
                // The dialog reopens where the user had gone, not in startFolder.
                request.folder = GetFolderPart(chosen);
                request.proposedName = GetFileNamePart(chosen);
                continue;
            }
        }
        name = GetFileNamePart(chosen);
        path = chosen;
        return true;
    }
}

CString ChooseSaveFileLike(const CString& path)
{
    const CString fileName = GetFileNamePart(path);
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.filter = AllFilesEntry() + "||";
    request.defaultExt = GetExtension(fileName);
    request.proposedName = fileName;
    // Equal texts mean that path has no usable separator. GetFolderPart would then return the
    // whole text, and a file name such as "buch.tvlx" would be passed as the folder.
    if (fileName != path)
        request.folder = GetFolderPart(path);
    request.confirmOverwrite = false;   // the caller means to replace it
    return RunFileDialog(nullptr, request);
}

CString GetStartOrdner(std::initializer_list<CString> ordner)
{
    for (const CString& o : ordner) {
        if (o.IsEmpty())
            continue;
        const CString folder = AddBackslash(o);
        // A folder that fails one of the tests does not end the search; the next one in the list
        // gets its turn.
        if (FolderExists(folder) && !LiegtIn(folder, GetProgramFolder()) && !LiegtIn(folder, GetInstallFolder()))
            return folder;
    }
    std::string unusable;
    // A documents path that Windows-1252 cannot hold comes back empty. The UTF-8 text left in
    // unusable is not shown to the user; the caller just gets "".
    const CString dokumente = FromSystemPath(GetUserDocumentsFolder().c_str(), unusable);
    return dokumente.IsEmpty() ? dokumente : AddBackslash(dokumente);
}

bool ChoosePdfFile(const char* startFolder, CString& name, CString& path)
{
    CString filter;
    filter.Format("%s (*.pdf)|*.pdf|%s (*.*)|*.*||", LoadStringId(kStrPdfFiles).GetString(),
                  LoadStringId(kStrAllFiles).GetString());
    return ChooseOpenFile(filter, startFolder, name, path);
}

bool ChooseBelegPdf(CString& path)
{
    CStammdaten settings;
    CString start = settings.ReadLocal("PdfPath", "");
    if (start.IsEmpty())
        start = GetProgramFolder() + "pdf";
    CString name, chosen;
    if (!ChoosePdfFile(start, name, chosen) || chosen.IsEmpty())
        return false;
    // Stored with its closing separator, as GetFolderPart keeps it, and only after a choice was
    // made.
    settings.WriteLocal("PdfPath", GetFolderPart(chosen));
    path = chosen;
    return true;
}

bool ChooseImageFile(CString& name, CString& path)
{
    CString filter;
    filter.Format("%s (*.jpg;*.gif)|*.jpg;*.gif|%s (*.*)|*.*||", LoadStringId(kStrPictureFiles).GetString(),
                  LoadStringId(kStrAllFiles).GetString());
    return ChooseOpenFile(filter, "", name, path);
}

CString ChooseOpenFileForExtensions(const char* extensions)
{
    // A null list counts as empty: the loop adds nothing, the filter offers all files and the
    // proposed name is "*.*".
    const CTokenList list(extensions ? extensions : "", ",");
    CString filter, first;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString ext = list.GetAt(i);
        // Star first, then dot, so "*.pdf", ".pdf" and "pdf" all end as "pdf".
        if (ext.Left(1) == "*")
            ext = ext.Mid(1);
        if (ext.Left(1) == ".")
            ext = ext.Mid(1);
        if (ext.IsEmpty())
            continue;   // "pdf,,csv": an empty piece offers nothing
        if (first.IsEmpty())
            first = ext;
        // There is no label per extension, so the PDF label is borrowed and its word "Pdf"
        // exchanged. The loaded text must contain exactly this spelling for the extension to show
        // in the label.
        CString label = LoadStringId(kStrPdfFiles);
        label.Replace("Pdf", ext);
        CString entry;
        entry.Format("%s (*.%s)|*.%s|", label.GetString(), ext.GetString(), ext.GetString());
        filter += entry;
    }
    // Each entry above already ends with one '|', so the all-files entry can follow directly, and
    // the "||" closes the whole filter.
    filter += AllFilesEntry() + "||";
    CString name = first.IsEmpty() ? CString("*.*") : "*." + first;
    CString path;
    return ChooseOpenFile(filter, "", name, path) ? path : CString();
}

CString ChooseSaveFileForType(const char* name)
{
    struct KnownType {
        const char* ext;
        UINT label;
    };
    static const KnownType kTypes[] = {{"csv", kStrCsvFiles}, {"txt", kStrTextFiles}};
    CString proposed = name ? name : "";
    CString ext = GetExtension(GetFileNamePart(proposed));
    // The lower-case form also becomes the default extension: for "LISTE.CSV" the dialog appends
    // "csv".
    ext.MakeLower();
    CString filter;
    for (const KnownType& type : kTypes) {
        // A type not in the table gets the all-files filter alone, yet its extension is still
        // passed on as the default one.
        if (ext.CompareNoCase(type.ext) != 0)
            continue;
        CString entry;
        entry.Format("%s (*.%s)|*.%s|", LoadStringId(type.label).GetString(), type.ext, type.ext);
        filter += entry;
    }
    filter += AllFilesEntry() + "||";
    CString path;
    return ChooseSaveFile(filter, "", ext, proposed, path) ? path : CString();
}

CString ChooseFolder()
{
    FileDialogRequest request;
    request.mode = FileDialogMode::Folder;
    request.title = LoadStringId(kStrChooseFolder);
    return RunFileDialog(nullptr, request);
}

bool OpenWithShell(const CString& fileOrAddress)
{
    CString target = fileOrAddress;
    target.Trim();
    if (target.Left(4).CompareNoCase("www.") == 0)
        target = "https://" + target;
    // The order matters: addresses go first because they are no paths, and folders go before files
    // because FileExists is also true for a folder.
    if (IsOpenableUrl(target))
        return OpenUrlOnDesktop(target);
    if (FolderExists(target))
        return OpenLocalFolderOnDesktop(target);
    // The last gate before the desktop: a missing file and a program or script both end here with
    // false.
    if (!FileExists(target) || IsRunnable(target))
        return false;
    return OpenLocalFileOnDesktop(target);
}
