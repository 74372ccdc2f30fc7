#pragma once
// CFinApi: the FinTS PIN/TAN client. The bank-accounts pages run its jobs
// on their worker thread: Synchronise and SetupZugang set up an account's
// access, FetchUmsaetze brings balance and statement. A job opens dialogs
// with the bank, repairs known refusals on its own and writes what it
// learnt back into the account's settings. The user is reached only through
// the three callbacks, which a subclass answers (a TAN, a TAN procedure, a
// TAN medium); the base versions answer false.
//
// Failures leave "code,text" lines in the settings' messages: the bank's
// return codes (9000 and above refuse) or the client's own (10001-10005).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "fints/FinKontoDaten.h"
#include "fints/FinMessageBuilder.h"
#include "fints/FinReplyParser.h"
#include "fints/FinTan.h"
#include "fints/Mt940Parser.h"
#include "platform/CString.h"

class FinHttp;
class FinStatementParsers;
struct FinAuszugKonto;
class FinStream;
class FinUmsatzArray;
class FinVariableTable;

class CFinApi {
public:
    CFinApi();
    virtual ~CFinApi();
    CFinApi(const CFinApi&) = delete;
    CFinApi& operator=(const CFinApi&) = delete;

    // --- the callbacks ------------------------------------------------------
    /// Shows the TAN request; true when a TAN was entered (left in
    /// TanRequest.Tan) or, for a decoupled procedure, the approval ended.
    virtual bool GetTan();
    /// Lets the user choose from TanRequest.VerfahrenListe; the code goes to
    /// TanRequest.Verfahren.
    virtual bool SelectiTan();
    /// Lets the user choose from TanRequest.MedienListe; the name goes to
    /// TanRequest.TanMedium.
    virtual bool SelectiMedium();

    // --- jobs ---------------------------------------------------------------
    /// Full synchronisation: customer system id and TAN choice forgotten,
    /// dialog initialisation with corrections, SEPA account data.
    bool Synchronise(FinKontoDaten& settings);
    /// Access set-up of the account dialog: the TAN procedure is asked anew.
    bool SetupZugang(FinKontoDaten& settings);
    /// Balance and statement from the settings' fetch-from date.
    bool FetchUmsaetze(FinKontoDaten& settings, FinUmsatzArray& umsaetze);

    // --- steps of the jobs --------------------------------------------------
    /// Clears the table and fills it from the settings.
    void InitVariablen(FinKontoDaten& settings, FinVariableTable& t);
    /// One dialog initialisation; true when the dialog is open and the
    /// bank's global code is below 9000. The reason stays in "hirmg".
    bool Login(FinHttp& http, FinVariableTable& t);
    /// Sends the dialog end and closes the connection in every case.
    bool EndDialog(FinHttp& http, FinVariableTable& t);
    /// The return codes into the settings' messages; true below 9000.
    bool EvaluateMeldungen(FinKontoDaten& settings, FinVariableTable& t);
    /// Dialog initialisation with automatic corrections; true: the dialog
    /// is open and the settings are updated.
    bool AutoCorrect(FinKontoDaten& settings, FinHttp& http, FinVariableTable& t);
    /// The SEPA account data in the open dialog.
    bool GetSepaKonten(FinKontoDaten& settings, FinHttp& http, FinVariableTable& t);
    /// The procedures the bank allows this user, from the variables.
    void BuildTanVerfahren(FinTanArray& list, FinVariableTable& t);
    /// The user's TAN media, asked for in a dialog of its own.
    bool GetTanMedien(FinKontoDaten& settings, FinTanMediumList& media);
    bool ChooseTanVerfahren(FinKontoDaten& settings, FinVariableTable& t);
    bool ChooseTanMedium(FinKontoDaten& settings, FinVariableTable& t);
    /// The TAN step of a job whose reply asked for a TAN; true: \p reply
    /// holds the bank's answer, ready for evaluation.
    bool RunTanProzess(FinHttp& http, FinStream& reply, FinVariableTable& t);

    // --- set-up -------------------------------------------------------------
    /// Milliseconds between two status requests of a decoupled TAN.
    void SetStatusPollInterval(int ms) { m_pollIntervalMs = ms > 0 ? ms : 1; }
    int GetStatusPollInterval() const { return m_pollIntervalMs; }
    /// Time-outs of each exchange in milliseconds (connecting, whole request).
    void SetTimeouts(long connectMs, long totalMs) { m_connectMs = connectMs; m_totalMs = totalMs; }
    /// Certificate authorities to trust instead of the system's.
    void SetCaFile(const char* path) { m_caFile = path ? path : ""; }
    /// Lets a server on this computer (127.0.0.1, localhost) be reached by
    /// plain HTTP; every other server always goes over HTTPS.
    void SetPlainHttpForLoopback(bool on) { m_plainLoopback = on; }
    /// The statement readers; the program's default ones until set.
    void SetStatementParsers(FinStatementParsers* parsers) { m_parser.parsers = parsers; }
    /// What the book holds of lines an earlier reading of a camt entry may
    /// take (FinReplyParser::fruehereZeile): a fetch keeps a page for such
    /// readings only where they may find one. Unset: every page an earlier
    /// version may have read otherwise is kept.
    void SetFruehereZeilen(CamtFrueher::Zeile zeile) { m_parser.fruehereZeile = std::move(zeile); }
    /// The caller's stop flag (borrowed; null: none), set when the user
    /// cancels: the exchange on the way ends at once (within a tenth of a
    /// second while the bank keeps silent) and no other job goes out, so the job fails at once. A dialog the bank still
    /// answers hears its end; one whose exchange was cut off is left to the
    /// bank's own time-out.
    void SetStopFlag(const std::atomic<bool>* stop)
    {
        m_stop = stop;
        m_parser.stop = stop;   // a page being read stops too
    }
    bool IsStopped() const { return m_stop && m_stop->load(); }

    /// The most turnovers, and the most balances, one statement fetch may
    /// bring over all its pages: as many as a statement file may hold. A
    /// bank that sends more is refused as the pages come (the client's
    /// failure 10005), before they take the memory; nothing of the fetch is
    /// converted.
    static constexpr int kMaxUmsaetze = CMt940Parser::kMaxUmsaetze;
    /// The turnovers of a full page. A fetch asks for at most as many pages
    /// as kMaxUmsaetze needs at full pages, and one more, where a bank may
    /// only tell that nothing follows; a page without turnovers counts as
    /// much as a full one. A bank that pages on beyond is refused as the
    /// others are, so that no fetch runs without end.
    static constexpr int kUmsaetzeJeSeite = 100;
    /// The most bytes of statements one fetch keeps over all its pages: as
    /// many as a statement file may hold (kMaxAuszugBytes). A bank that
    /// sends more is refused as the pages come.
    static constexpr size_t kMaxBytes = size_t(128) << 20;
    /// Lowers the limit, and with it the pages, for a test whose pages
    /// would be slow to make.
    void SetMaxUmsaetze(int n) { m_maxUmsaetze = n; }
    /// The most pages a fetch asks for under the current limit.
    int GetMaxSeiten() const { return m_maxUmsaetze / kUmsaetzeJeSeite + 1; }
    /// Lowers the bytes for a test whose pages would be slow to make.
    void SetMaxBytes(size_t n) { m_maxBytes = n; }

    CString ProduktText;       ///< product name and version, heads every log banner
    CString KontoName;         ///< the account the current job works on
    FinKontoDaten KontoDaten;  ///< a copy of the job's settings for the callbacks
    FinTanRequest TanRequest;  ///< the current TAN step, shared with the callbacks

private:
    struct StatusPoll;
    static int32_t TanStatusWorker(void* params, const std::atomic<bool>* stop);

    bool Restart(FinKontoDaten& settings, FinHttp& http, FinVariableTable& t);
    void SwitchToChosenProcedure(FinKontoDaten& settings, FinVariableTable& t);
    bool SendJob(FinHttp& http, FinStream& message, FinStream& reply);
    bool FetchSaldo(FinKontoDaten& settings, FinUmsatzArray& umsaetze, FinHttp& http, FinVariableTable& t,
                    bool& restart);
    bool FetchJob(FinKontoDaten& settings, FinUmsatzArray& umsaetze, bool& restart);
    /// Both false, the reason in the settings' messages, when the statement
    /// is refused whole or cannot be converted whole.
    bool ConvertCamt(FinKontoDaten& settings, FinVariableTable& t, FinUmsatzArray& umsaetze);
    /// \p konto: the account fetched, which the statement must not name
    /// another of.
    bool ConvertMt940(FinKontoDaten& settings, const FinAuszugKonto& konto, FinStream& statement,
                      FinUmsatzArray& umsaetze);
    bool IsSecureUrl(const CString& url) const;

    FinMessageBuilder m_builder;
    FinReplyParser m_parser;
    int m_pollIntervalMs = 3000;
    CString m_caFile;
    bool m_plainLoopback = false;
    long m_connectMs = 15000;
    long m_totalMs = 120000;
    const std::atomic<bool>* m_stop = nullptr;
    int m_maxUmsaetze = kMaxUmsaetze;
    size_t m_maxBytes = kMaxBytes;
};

/// The client's own error texts ("code,text").
extern const char* const kFinErrSync;
extern const char* const kFinErrTab;
extern const char* const kFinErrSaldo;
extern const char* const kFinErrUmsatz;
extern const char* const kFinErrInternet;
extern const char* const kFinErrConnect;
extern const char* const kFinErrSend;
extern const char* const kFinErrLogin;
extern const char* const kFinErrReply;
/// The error text of a failed exchange: what the server answered instead of
/// a FinTS message when it did answer, else kFinErrSend.
CString FinSendErrorText(const FinHttp& http);
