/*
 * Keeps one set of cloud callbacks, created empty on first use; installing replaces the whole set.
 */
#include "dialogs/CloudFrameServices.h"

#include <utility>

namespace {
CloudFrameServices& Services()
{
    static CloudFrameServices services;
    return services;
}
}  // namespace

void SetCloudFrameServices(CloudFrameServices services) { Services() = std::move(services); }

const CloudFrameServices& GetCloudFrameServices() { return Services(); }
