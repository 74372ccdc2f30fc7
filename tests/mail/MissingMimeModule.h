#pragma once
// For the life of the object the MIME module is looked for where there is
// none, as in an installation that lacks it; afterwards the build's copy is
// used again.
#include "foundation/MimeEngine.h"

namespace TestMails {

inline constexpr char kMissingMimeModule[] = "/nicht/da/tarvelio-mime.so";

class MissingMimeModule {
public:
    MissingMimeModule() { ReloadMimeModuleFrom(kMissingMimeModule); }
    ~MissingMimeModule() { ReloadMimeModuleFrom(""); }
    MissingMimeModule(const MissingMimeModule&) = delete;
    MissingMimeModule& operator=(const MissingMimeModule&) = delete;
};

}  // namespace TestMails
