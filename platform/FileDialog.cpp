#include "platform/FileDialog.h"

#include "platform/App.h"
#include "platform/Cp1252.h"
#include "platform/QtBridge.h"
#include "platform/TestDriver.h"
#include "platform/WndPrivate.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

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

/// Widens the columns of the file list to what they show (sizes, types,
/// dates and their headings whole); the name takes at least the room left.
/// The user may still drag them.
void FitColumns(QTreeView& tree)
{
    QHeaderView* header = tree.header();
    int others = 0;
    for (int i = 1; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        tree.resizeColumnToContents(i);   // the widest of heading and shown texts
        others += header->sectionSize(i);
    }
    const int name = header->sectionSize(0);
    tree.resizeColumnToContents(0);
    header->resizeSection(0, std::max({header->sectionSize(0), tree.viewport()->width() - others, name / 2}));
}

/// Makes the dialog large enough that names, sizes and dates are read whole:
/// a comfortable size within most of the screen, the columns fitted to what
/// they show whenever a folder has been read.
void SizeForReading(QFileDialog& dialog)
{
    QSize size(920, 600);
    if (const QScreen* screen = dialog.screen()) {
        const QRect free = screen->availableGeometry();
        size = size.boundedTo(QSize(free.width() * 9 / 10, free.height() * 9 / 10));
    }
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!tree || !model)
        return;
    // Once per batch of rows the folder's reading brings.
    auto* fit = new QTimer(tree);
    fit->setSingleShot(true);
    fit->setInterval(0);
    QObject::connect(fit, &QTimer::timeout, tree, [tree] { FitColumns(*tree); });
    auto later = [fit] { fit->start(); };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, fit, later);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, later);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fit, later);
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
    std::function<void(QWidget&)> testAction;
    if (!TestDriver::TakeFileDialogShown(e, &testAction)) {
        std::string answer;
        if (TestDriver::TakeFileDialogAnswer(e, &answer))
            return answer;
        if (TestDriver::IsHeadless())
            return std::string();
    }

    QWidget* parent = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    QFileDialog dialog(parent, ToQt(request.title));
    // The toolkit's own dialog: it speaks the program's language (Qt's
    // translation for it is loaded), which the desktop's need not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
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
    SizeForReading(dialog);
    if (testAction)
        QTimer::singleShot(0, &dialog, [&dialog, &testAction] { testAction(dialog); });
    CancelMouseCapture();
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
