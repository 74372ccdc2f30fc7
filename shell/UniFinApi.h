#pragma once
#include <memory>

#include "fints/FinApi.h"

class CWnd;

/// The FinTS client whose TAN, procedure and medium questions reach the
/// user through dialogs owned by \p owner.
std::unique_ptr<CFinApi> CreateUniFinApi(CWnd* owner);
