/*
 * Keeps one process-wide set of services, empty until set and replaced as a whole each time.
 */
#include "cashbook/CashbookServices.h"

#include <utility>

namespace {

CashbookServices& Services()
{
    static CashbookServices services;
    return services;
}

}  // namespace

void SetCashbookServices(CashbookServices services) { Services() = std::move(services); }

const CashbookServices& GetCashbookServices() { return Services(); }
