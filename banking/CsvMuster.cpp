/*
 * Makes unused names for sample copies in the data folder, shortens them for display and deletes
 * copies, telling an account's own copy from a shared one by where the first dot stands.
 */
#include "banking/CsvMuster.h"

#include <random>

#include "banking/BankingKonto.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"

namespace {

constexpr const char* kMusterEndung = ".def";

// The part of a copy's or sample's name before its first ".".
CString MusterBasis(const CString& datei)
{
    CString base = GetFileNamePart(datei);
    const int dot = base.Find('.');
    return dot >= 0 ? base.Left(dot) : base;
}

bool EndetAufDef(const CString& name)
{
    // Longer than 4, so that a bare ".def" without a base does not count.
    return name.GetLength() > 4 && name.Right(4).CompareNoCase(kMusterEndung) == 0;
}

}  // namespace

CString MakeMusterName(const CString& datei)
{
    CString base = MusterBasis(datei);
    if (base.IsEmpty())
        base = "Muster";
    std::random_device random;
    CString name;
    do {
        name.Format("%s.%08x%s", base.GetString(), unsigned(random()), kMusterEndung);
    } while (FileExists(GetDataFile(name)));
    return name;
}

CString GetMusterAnzeige(const CString& name)
{
    if (!EndetAufDef(name) || IsGeteilterMusterName(name))
        return name;
    return MusterBasis(name) + kMusterEndung;
}

bool IsGeteilterMusterName(const CString& name)
{
    // The first dot must be that of the ending: "giro.def" has it at 4 = 8 - 4,
    // "giro.1f2e3d4c.def" at 4 instead of 13.
    return EndetAufDef(name) && name.Find('.') == name.GetLength() - 4;
}

bool RemoveMusterKopie(const CString& name)
{
    if (name.IsEmpty())
        return true;
    // Checked before the path is built, so that no name with a path separator reaches the
    // deletion.
    if (!EndetAufDef(name) || IsGeteilterMusterName(name) || name[0] == '.' || name.FindOneOf("/\\") >= 0)
        return false;
    CBankingKonto konto;
    while (konto.ReadNext()) {
        if (konto.m_csvImport.m_musterDatei == name) {
            konto.EndIteration();
            return false;
        }
    }
    const CString pfad = GetDataFile(name);
    return !FileExists(pfad) || DeleteFileQuiet(pfad);
}
