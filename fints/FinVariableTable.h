#pragma once
// FinVariableTable: all state of one FinTS job as named variables (account
// settings, identifiers the bank assigned, bank parameters, return codes and
// results). Names are matched ignoring case; a missing name reads as the
// spare, of kind Absent with an empty text and the decimal value 0.
//
// Segment templates are texts with "<name>" placeholders for variables;
// SubstituteVariables writes a template with its values to a stream.
#include <array>
#include <memory>

#include "fints/FinElement.h"

class FinStream;

class FinVariableTable {
public:
    static constexpr int kSlots = 500;

    FinVariableTable();
    /// Clears all slots (their names stay) and the spare.
    void Clear();

    /// The variable \p name, inserted into the first free slot when missing.
    /// The spare for an empty name or when every slot is taken.
    FinElement& Find(const char* name);
    /// The variable \p name without inserting; the spare when missing.
    FinElement& Lookup(const char* name);

    // Shorthands used throughout the engine.
    CString GetText(const char* name) { return Lookup(name).GetString(); }
    int32_t GetInt(const char* name) { return Lookup(name).GetInt(); }
    void SetText(const char* name, const char* value) { Find(name).SetString(value); }
    void SetInt(const char* name, int32_t value) { Find(name).SetInt(value); }
    /// Same names with "%d" filled in (e.g. "hitans%d_len").
    CString GetTextF(const char* format, int32_t n);
    int32_t GetIntF(const char* format, int32_t n);

private:
    FinElement& Spare();

    std::array<FinElement, kSlots> m_slots;
    FinElement m_spare;
};

FinElement& FindFinVariable(FinVariableTable& table, const char* name);
FinElement& LookupFinVariable(FinVariableTable& table, const char* name);

/// Cuts the next token off the front of \p text: a placeholder "<name>" up
/// to its ">" or a literal run up to the next "<". False when \p text is
/// empty or a "<" has no closing ">".
bool NextTemplateToken(CString& text, CString& token);

/// Writes \p templ with every placeholder replaced: a text escaped, binary
/// data as "@n@" and its bytes. A missing variable is shown to the user
/// ("Variable nicht gefunden") and ends the substitution with false; what
/// was written so far stays.
bool SubstituteVariables(const char* templ, FinVariableTable& table, FinStream& out);
