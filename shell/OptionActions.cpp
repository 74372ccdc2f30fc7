/*
 * Keeps at most one option dialog action per command in a process-wide map, so a later
 * registration replaces the earlier one.
 */
#include "shell/OptionActions.h"

#include <map>

namespace {

std::map<UINT, OptionAction>& Actions()
{
    static std::map<UINT, OptionAction> actions;
    return actions;
}

}  // namespace

void SetOptionAction(UINT command, OptionAction action)
{
    if (action)
        Actions()[command] = std::move(action);
    else
        Actions().erase(command);
}

// The result points into the map, so it is valid only until the command's action is removed.
const OptionAction* FindOptionAction(UINT command)
{
    const auto it = Actions().find(command);
    return it == Actions().end() ? nullptr : &it->second;
}
