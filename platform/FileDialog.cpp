#include "platform/FileDialog.h"

#include "platform/App.h"
#include "platform/Cp1252.h"
#include "platform/QtBridge.h"
#include "platform/TestDriver.h"
#include "platform/WndPrivate.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

CString ConvertFileFilter(const CString& filter)
{
    // Pairs of description and patterns; an empty entry ends the list.
    std::vector<CString> parts;
    CString rest = filter;
    while (!rest.IsEmpty()) {
        const int bar = rest.Find('|');
        const CString part = bar < 0 ? rest : rest.Left(bar);
        if (part.IsEmpty())
            break;
        parts.push_back(part);
        if (bar < 0)
            break;
        rest = rest.Mid(bar + 1);
    }
    CString out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        CString description = parts[i];
        const int open = description.ReverseFind('(');
        if (open > 0 && description.Right(1) == ")")
            description = description.Left(open);
        description.TrimRight();
        CString patterns = parts[i + 1];
        patterns.Replace(';', ' ');
        if (!out.IsEmpty())
            out += ";;";
        out += description + " (" + patterns + ")";
    }
    return out;
}

namespace {

std::function<void(const std::string&)>& UnusablePathHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

/// Shows the dialog once; the chosen path as the toolkit hands it over
/// (UTF-8), "" when cancelled.
std::string AskForPath(CWnd* owner, const FileDialogRequest& request)
{
    TestDriver::ModalEvent e;
    e.kind = TestDriver::ModalKind::FileDialog;
    e.window = owner;
    e.text = request.title;
    e.caption = request.proposedName;
    e.fileMode = static_cast<int>(request.mode);
    e.filter = request.filter;
    e.folder = request.folder;
    e.defaultExt = request.defaultExt;
    e.confirmOverwrite = request.mode == FileDialogMode::Save && request.confirmOverwrite;
    std::string answer;
    if (TestDriver::TakeFileDialogAnswer(e, &answer))
        return answer;
    if (TestDriver::IsHeadless())
        return std::string();

    QWidget* parent = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    QFileDialog dialog(parent, ToQt(request.title));
    const CString filters = ConvertFileFilter(request.filter);
    if (!filters.IsEmpty())
        dialog.setNameFilters(ToQt(filters).split(QStringLiteral(";;")));
    if (!request.folder.IsEmpty())
        dialog.setDirectory(ToQt(request.folder));
    const bool wildcard = request.proposedName.FindOneOf("*?") >= 0;
    if (!request.proposedName.IsEmpty() && !wildcard)
        dialog.selectFile(ToQt(request.proposedName));
    if (!request.defaultExt.IsEmpty())
        dialog.setDefaultSuffix(ToQt(request.defaultExt));
    switch (request.mode) {
    case FileDialogMode::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogMode::OpenOrNew:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogMode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The program may ask itself, in its own words and with its own care.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileDialogMode::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    ModalStack().push_back(owner ? owner->GetSafeHwnd() : nullptr);
    const int result = dialog.exec();
    ModalStack().pop_back();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace

void SetUnusablePathHandler(std::function<void(const std::string& utf8Path)> handler)
{
    UnusablePathHandler() = std::move(handler);
}

CString RunFileDialog(CWnd* owner, const FileDialogRequest& request)
{
    if (!owner)
        owner = AfxGetMainWnd();
    for (;;) {
        const std::string chosen = AskForPath(owner, request);
        CString path(Utf8ToCp1252(chosen));
        if (Cp1252ToUtf8(path.view()) == chosen)
            return path;
        // A mangled name would make the program work on another file.
        if (UnusablePathHandler())
            UnusablePathHandler()(chosen);
    }
}
