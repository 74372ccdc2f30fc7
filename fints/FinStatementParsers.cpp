#include "fints/FinStatementParsers.h"

#include <atomic>

namespace {
std::atomic<FinStatementParsers*> g_parsers{nullptr};
}

FinStatementParsers* GetDefaultFinStatementParsers()
{
    return g_parsers.load();
}

void SetDefaultFinStatementParsers(FinStatementParsers* parsers)
{
    g_parsers.store(parsers);
}
