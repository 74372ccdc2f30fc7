#pragma once
// FinMessageBuilder: writes the outgoing FinTS messages of the jobs. Each
// job operation picks its segment templates, fills them from the job's
// variable table and wraps them into signature and envelope; true when the
// message stands in the output stream. The builder holds no state.
#include <vector>

#include "platform/CString.h"

class FinStream;
class FinVariableTable;

using FinSegmentList = std::vector<CString>;

class FinMessageBuilder {
public:
    bool BuildDialogInit(FinStream& out, FinVariableTable& t) const;
    bool BuildDialogEnd(FinStream& out, FinVariableTable& t) const;
    bool BuildSaldoRequest(FinStream& out, FinVariableTable& t) const;
    bool BuildSepaKontenRequest(FinStream& out, FinVariableTable& t) const;
    bool BuildTanMedienRequest(FinStream& out, FinVariableTable& t) const;
    /// The TAN submission (HKTAN process 2) for "referenz" with "tan".
    bool BuildTanProcess2(FinStream& out, FinVariableTable& t) const;
    /// The status request of a decoupled TAN; needs HKTAN version 7 and
    /// logs why it builds nothing below that.
    bool createTanStatus(FinStream& out, FinVariableTable& t) const;
    /// HKCAZ for the camt format, else HKKAZ.
    bool BuildUmsatzRequest(FinStream& out, FinVariableTable& t) const;
    bool BuildHkkaz(FinStream& out, FinVariableTable& t) const;
    bool BuildHkcaz(FinStream& out, FinVariableTable& t) const;

    /// Adds signature head and trailer, substitutes the variables and wraps
    /// the result into the envelope. False when a variable is missing.
    bool SignAndWrap(const FinSegmentList& list, FinStream& out, FinVariableTable& t) const;
    /// The HKTAN process-4 segment that accompanies job \p job.
    CString BuildHktanSegment(const char* job, int number, FinVariableTable& t) const;
};

/// Appends an accompanying HKTAN to \p list when the rules ask for one.
void AddHkTan(const char* job, FinSegmentList& list, FinVariableTable& t);
/// Writes the complete message (head, encryption frame around \p inner,
/// trailer) to \p out, which is truncated first, and a masked copy to the
/// banking log. Always true.
bool BuildEnvelope(FinStream& inner, FinVariableTable& t, FinStream& out);
/// The HKTAN version to use: "itanversion", 0 counting as 6, held to at
/// most 7 and, with \p lowerClamp, at least 4.
int FinHktanVersion(FinVariableTable& t, bool lowerClamp = true);
