#pragma once
// Option dialogs that other parts of the program provide (the sending mail
// account, the online update, the print options ...) are registered here by
// command; the options page runs the registered action for a tile's command.
#include <functional>

#include "platform/WinTypes.h"

class CWnd;

/// Runs an option dialog over \p parent.
using OptionAction = std::function<void(CWnd* parent)>;

/// Registers \p action for \p command; an empty action removes it.
void SetOptionAction(UINT command, OptionAction action);
/// The action of \p command; null when none is registered.
const OptionAction* FindOptionAction(UINT command);
