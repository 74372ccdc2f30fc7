#pragma once
// FinReplyParser: evaluates the bank's replies into the job's variable
// table. Every operation unwraps the reply (ParseAntwort), evaluates the
// return codes (ParseRueckmeldungen) and then reads its answer segments.
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fints/CamtFrueher.h"
#include "platform/CString.h"

class FinMessage;
class FinSegment;
class FinStatementParsers;
struct FinAuszugKonto;
class FinStream;
class FinVariableTable;

class FinReplyParser {
public:
    // --- frame and return codes -----------------------------------------
    /// Checks the frame of \p reply, stores the dialog id and writes the
    /// inner segments to \p out. False for no FinTS message, no HNHBK head,
    /// or neither an HNVSK/HNVSD frame nor an HIRMG.
    /// A set \p halt (a stop flag; null: none) ends the reading between its
    /// steps with false.
    bool ParseAntwort(FinStream& reply, FinStream& out, FinVariableTable& t,
                      const std::atomic<bool>* halt = nullptr);
    /// Unwraps and parses the reply into \p message and evaluates its
    /// return values and TAN answer. False when that fails or there is no
    /// HIRMG, or when \p halt is set on the way. The binary values of
    /// \p message are not copied: they lie in the bytes of \p reply, which
    /// must outlive their use and stay unchanged.
    bool ParseRueckmeldungen(FinStream& reply, FinMessage& message, FinVariableTable& t,
                             const std::atomic<bool>* halt = nullptr);
    /// The reply to the dialog end.
    bool ParseDialogEnd(FinStream& reply, FinVariableTable& t);
    /// The reply to a decoupled status request: true when evaluated and the
    /// global code is below 9000.
    bool ParseTanStatus(FinStream& reply, FinVariableTable& t);

    // --- job answers ------------------------------------------------------
    bool ParseSaldo(FinStream& reply, FinVariableTable& t);
    bool ParseSepaKonten(FinStream& reply, FinVariableTable& t);
    bool ParseTanMedien(FinStream& reply, FinVariableTable& t);
    /// HICAZ when "umsatzformat" is camt, else HIKAZ.
    bool ParseUmsaetze(FinStream& reply, FinVariableTable& t);
    bool ParseHikaz(FinStream& reply, FinVariableTable& t);
    bool ParseHicaz(FinStream& reply, FinVariableTable& t);

    // --- bank and user parameter data -------------------------------------
    /// Return codes, then BPD, UPD, PIN/TAN information and the customer
    /// system id. False when the return codes cannot be read, or when the
    /// dialog succeeded but no customer system id is known.
    bool ParseBpdUpd(FinStream& reply, FinVariableTable& t);

    bool logReplies = true;                 ///< replies go to the banking log
    FinStatementParsers* parsers = nullptr; ///< camt reader for HICAZ
    const std::atomic<bool>* stop = nullptr; ///< ends the reading of a page (borrowed)
    /// The camt documents of a fetch's pages so far whose records name
    /// them ("dokument": their place here), as FinUmsatzArray::camt keeps
    /// them; the fetch empties it when it begins.
    std::vector<CString> camtDokumente;
    /// Whether the book holds a line an earlier reading of an entry may
    /// take (CamtFrueher::Zeile): a document an earlier version may have
    /// read otherwise is kept, and its records name it, only where one of
    /// its entries is of such a line's day and amount. Empty: wherever it
    /// may have been read otherwise.
    CamtFrueher::Zeile fruehereZeile;

private:
    /// ParseAntwort, the inner segments given as \p inner, a view into
    /// \p reply's bytes (the HNVSD value, or the whole of an unwrapped
    /// reply).
    bool Unwrap(FinStream& reply, std::string_view& inner, FinVariableTable& t, const std::atomic<bool>* halt);
    void ReadAufsetzpunkt(const FinMessage& message, const char* jobVariable, FinVariableTable& t);
    bool NoAnswerIsFine(const FinMessage& message, FinVariableTable& t);
};

/// Cents of a balance: mark C/c positive, D/d negative; the amount's
/// digits with "," before at most two decimals, other characters ignored.
/// False for another mark, more decimals or an amount beyond 32 bits.
bool ParseSaldoBetrag(const char* mark, const char* amount, int32_t& cents);
/// Writes the variables of the TAN procedure whose block starts at member
/// \p first of position 5 of an HITANS segment.
void StoreHitansProcedure(const FinSegment& hitans, int first, FinVariableTable& t);
/// Adds the account of one HIUPD segment.
void StoreUpdAccount(const FinSegment& hiupd, FinVariableTable& t);
/// The account the job fetches, as its statement may name it: IBAN and
/// account number.
FinAuszugKonto GetAuszugKonto(FinVariableTable& t);
