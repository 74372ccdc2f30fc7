/*
 * The default way to the user: ShowMessageId loads the string and calls the virtual ShowMessage,
 * so an override sees both calls.
 */
#include "cashbook/BuchungFragen.h"

#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"

int CBuchungFragen::ShowMessage(UINT, const CString& html, UINT style)
{
    return ShowHtmlMessage(html, style);
}

int CBuchungFragen::ShowMessageId(UINT id, UINT style)
{
    return ShowMessage(id, LoadStringId(id), style);
}
