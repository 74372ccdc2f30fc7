/*
 * Maps symbol names to their index and back through one list shared by the whole process.
 * GetSymbolNames fills the list with the built-in names when it finds it empty, and FindSymbolName
 * searches whatever the list then holds. SetSymbolNames replaces the contents.
 */
#include "foundation/SymbolNames.h"

namespace {

// Index order of the symbol strips. "FolderDocument" stands twice (46 and
// 73); a lookup by name finds 46.
const char* const kNames[] = {
    "undo", "redo", "info", "close", "shownormal", "minimize", "calendar1", "plus", "pencil", "printer",
    "copy", "cut", "paste", "view", "document", "documentedit", "DocumentAdd", "DocumentDelete", "DocumentView", "Gear",
    "Disk", "Tablet", "Note", "NoteEdit", "NoteDelete", "Back", "Environment", "Checked", "Question", "Error",
    "Warning", "Clock", "Exit", "User", "Color", "Music", "Book", "Home", "Gift", "Notebook",
    "Lock", "Mail", "Table", "Users", "Phone", "Cubes", "FolderDocument", "Import", "Export", "Adressbook",
    "Portrait", "Landscape", "Cloud", "Refresh", "Pie", "Component", "IdCard", "Chart", "DocumentAttach", "DocumentOk",
    "Percent", "Calculator", "Minus", "Creditcards", "Star", "StarAdd", "Cash", "DocumentWarning", "FolderInto", "UserAdd",
    "UserEdit", "UserDelete", "UserRefresh", "FolderDocument", "FolderBlue", "List", "Folder", "DocumentGear", "Fonts", "Documents",
    "FolderGreen", "DocumentNotebook", "DocumentText", "DocumentHtml", "DocumentTime", "Invoice", "Order", "Lieferung", "Barcode", "Shoppingcard",
    "Product", "ProductEdit", "ProductDelete", "ProductView", "ProductAdd", "Exchange", "Scanner", "Paragraph", "MailInfo", "MailWarning",
    "DocumentNumber", "DocumentInfo", "DocumentError", "Earth", "Message", "Money", "Photo", "Unlock", "Inbox", "NonProfit",
    "UserMonitor", "DoorExit", "Camera", "Elements", "Sms", "SplitWindow", "WindowWidth", "Stamp", "MessageEmpty", "Fuel",
    "Car", "MailForward", "MailCheck", "MinusRed", "Family", "Handshake", "Shield", "RecycleBin", "Cup", "Smoke",
    "Eat", "Breakfast", "Play", "Pause", "Stop",
};

// Built on first call, so it can be used while other static objects are still being constructed.
CMyStringArray& List()
{
    static CMyStringArray names;
    return names;
}

}  // namespace

// A null entry is stored as "" so that the names after it keep their index. Null names leave the
// list empty, which makes the next GetSymbolNames load the built-in ones.
CMyStringArray& SetSymbolNames(const char* const* names, int count)
{
    CMyStringArray& list = List();
    list.RemoveAll();
    for (int i = 0; names && i < count; ++i)
        list.Add(names[i] ? names[i] : "");
    return list;
}

// The count follows from the array, so names can be appended there without further change;
// inserting one shifts the indexes behind it.
void InitSymbolNames() { SetSymbolNames(kNames, int(sizeof kNames / sizeof kNames[0])); }

const CMyStringArray& GetSymbolNames()
{
    if (List().IsEmpty())
        InitSymbolNames();
    return List();
}

// An empty name is turned away first, as it could otherwise match an entry stored as "".
int FindSymbolName(const char* name) { return name && *name ? FindStringNoCase(GetSymbolNames(), name) : -1; }
