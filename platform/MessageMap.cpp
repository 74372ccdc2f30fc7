/*
 * Finds handlers by walking static entry tables from the derived class to its bases, and runs them
 * for commands. OnCmdMsg looks a command up and calls its adapter; DoUpdate sends a CCmdUI down
 * the same path to collect the command's state. If no update handler decides, DoUpdate may probe
 * OnCmdMsg for a command handler.
 */
#include "platform/MessageMap.h"

const MsgMapEntry* FindMessageEntry(const MsgMap* map, UINT message, UINT code, UINT id)
{
    const bool ranged = message == WM_COMMAND || message == WM_NOTIFY;
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const MsgMapEntry* e = map->entries; e->fn; ++e) {
            if (e->message != message || e->code != code)
                continue;
            if (ranged && (id < e->idFirst || id > e->idLast))
                continue;
            // The first match wins, so a derived class's entry hides the same one in its bases.
            return e;
        }
    }
    return nullptr;
}

const MsgMap* CCmdTarget::GetThisMessageMap()
{
    static const MsgMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MsgMap map = {nullptr, entries};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    const MsgMapEntry* e = FindMessageEntry(GetMessageMap(), WM_COMMAND, UINT(nCode), nID);
    if (!e)
        return FALSE;
    if (pHandlerInfo)
        return TRUE;   // only asked whether someone handles it
    auto* cmdUI = UINT(nCode) == CN_UPDATE_COMMAND_UI ? static_cast<CCmdUI*>(pExtra) : nullptr;
    // Cleared first so that a TRUE afterwards can only come from this handler calling
    // ContinueRouting.
    if (cmdUI)
        cmdUI->m_bContinueRouting = FALSE;
    bool handled = true;
    e->fn(this, MAKEWPARAM(int(nID), nCode), 0, cmdUI, &handled);
    if (cmdUI)
        return !cmdUI->m_bContinueRouting;
    return handled;
}

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    m_bCheckChanged = TRUE;
}

void CCmdUI::SetText(LPCTSTR)
{
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return FALSE;
    // Reset so the test below sees whether this handler called Enable; if it did, its choice
    // stands even when it passed routing on.
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        // Only the address matters: non-null makes OnCmdMsg report a handler without running it.
        int probe = 0;
        Enable(pTarget->OnCmdMsg(m_nID, int(CN_COMMAND), this, &probe));
    }
    return handled;
}
