// Dialog initialisation with automatic corrections, the SEPA account query
// and the two set-up jobs.
#include "fints/FinApi.h"

#include <memory>

#include "fints/FinApiConfig.h"
#include "fints/FinHttp.h"
#include "fints/FinLog.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"

namespace {

// An id of "0" counts as none, just like an empty one.
bool NoSystemId(const CString& id)
{
    return id.IsEmpty() || id == "0";
}

// 999 is the one-step procedure and falls outside the range, as does the 0 of a reply that names
// no procedure.
bool IsTwoStep(int32_t code)
{
    return code >= 900 && code <= 998;
}

// The variable named by the decimal text of "itan": 1 when the bank offers
// the chosen procedure.
int32_t ChosenOffered(FinVariableTable& t)
{
    return t.GetInt(t.GetText("itan"));
}

} // namespace

// Logs in afresh with the table rebuilt from the settings, so a correction must be written to the
// settings before this is called.
bool CFinApi::Restart(FinKontoDaten& s, FinHttp& http, FinVariableTable& t)
{
    InitVariablen(s, t);
    t.SetInt("hibpa", 0);  // the bank sends its parameter data again
    return Login(http, t);
}

// Logs in and, while that fails, changes the settings according to what the reply left in the
// table and logs in again. Once a login succeeds, the bank's versions, system id and TAN procedure
// are taken into the settings. True leaves the dialog open, so the caller has to end it.
bool CFinApi::AutoCorrect(FinKontoDaten& s, FinHttp& http, FinVariableTable& t)
{
    if (!s.IsValid())
        return false;
    const FinApiConfig config = GetFinApiConfig();
    // Retired servers of a computing centre: their successors take over.
    if (ContainsSetting(s.m_serverUrl, config.retiredServer1) && !config.successor1.IsEmpty()) {
        // Procedure and system id are dropped together with the address: the login goes out
        // one-step and without an id, and the steps below take both afresh from the new server's
        // reply.
        s.m_serverUrl = config.successor1;
        s.m_tanVerfahren = 999;
        s.m_kundensystemId.Empty();
    } else if (ContainsSetting(s.m_serverUrl, config.retiredServer2) && !config.successor2.IsEmpty()) {
        s.m_serverUrl = config.successor2;
        s.m_tanVerfahren = 999;
        s.m_kundensystemId.Empty();
    }
    KontoName = s.GetAnzeigeName();
    // Set to 1 further down when a new system id or procedure was taken; FetchJob then ends the
    // dialog and logs in once more.
    s.m_geaendert = 0;

    bool ok = Restart(s, http, t);
    if (!ok && t.GetInt("changeitan") == 1) {
        SwitchToChosenProcedure(s, t);
        return AutoCorrect(s, http, t);
    }
    if (s.m_tanVerfahren != 999) {
        // For procedure 942 this reads "hitans942_version". Versions below 6 leave the stored one
        // alone; a newer one goes into the settings and into the running table.
        const int32_t v = t.GetIntF("hitans%d_version", s.m_tanVerfahren);
        if (v >= 6 && v != s.m_tanVerfahrenVersion) {
            s.m_tanVerfahrenVersion = v;
            t.SetInt("itanversion", v);
        }
        const CString z = t.GetTextF("hitans%d_zka", s.m_tanVerfahren);
        if (!z.IsEmpty() && z.CompareNoCase(s.m_tanVerfahrenZka) != 0) {
            s.m_tanVerfahrenZka = z;
            t.SetText("itanverfahren", z);
        }
    }

    if (!ok) {
        // Such a message ends the corrections at once; its text is handed to the user's messages.
        if (t.GetInt("hirmg") > 10000) {
            s.m_meldungen.Add(t.GetText("hirmg"));
            return false;
        }
        // The bank assigned a customer system id.
        if (NoSystemId(s.m_kundensystemId) && t.GetText("kundensystemid").GetLength() > 1) {
            // The failed login may still have brought an id. A length above 1 rules out "0", and
            // the login is repeated with the id in place.
            s.m_kundensystemId = t.GetText("kundensystemid");
            ok = Restart(s, http, t);
        }
        // The stored id is no longer valid.
        if (t.GetInt("9210") == 1 && s.m_kundensystemId.GetLength() > 1) {
            s.m_kundensystemId.Empty();
            ok = Restart(s, http, t);
        }
        // The bank moved its server: followed only to an HTTPS address (a
        // bare host and path is one; HIKOM service 3 is HTTPS), so that a
        // forged or mistaken reply cannot send the PIN out in plain text.
        CString hikom = t.GetText("hikom");
        hikom.Trim();
        if (!hikom.IsEmpty() && hikom.Find("://") < 0)
            hikom = "https://" + hikom;
        // Not needed when a restart above has already succeeded, and pointless for the address in
        // use, which would only repeat the same login.
        if (!ok && !hikom.IsEmpty() && hikom.CompareNoCase(s.m_serverUrl) != 0) {
            if (hikom.Left(8).CompareNoCase("https://") == 0 || !IsSecureUrl(hikom)) {
                CString note;
                note.Format("\n\nAutoCorrect: the bank moved its server from %s to %s\n", s.m_serverUrl.GetString(),
                            hikom.GetString());
                LogFinText(note);
                s.m_serverUrl = hikom;
                ok = Restart(s, http, t);
            } else {
                CString note;
                note.Format("\n\nAutoCorrect: new server address %s not followed: not HTTPS\n", hikom.GetString());
                LogFinText(note);
            }
        }
        if (t.GetInt("psd999") == 1) {
            InitVariablen(s, t);
            t.SetInt("hibpa", 0);
            // Set after InitVariablen and before Login, so that the flag stands in the rebuilt
            // table when the login runs.
            t.SetInt("psd999", 1);
            LogFinText("\n\nAutoCorrect: PSD2-999 enabled\n");
            ok = Login(http, t);
        }
        // PSD2 is switched off or on, not both in one pass: code 9180 together with hktan6 takes
        // precedence over 9075.
        if (t.GetInt("9180") == 1 && t.GetInt("hktan6") == 1) {
            s.m_psd2 = 0;
            InitVariablen(s, t);
            t.SetInt("hibpa", 0);
            LogFinText("\n\nAutoCorrect: PSD2 disabled\n");
            ok = Login(http, t);
        } else if (t.GetInt("9075") == 1) {
            s.m_psd2 = 1;
            if (s.m_hbciVersion < 300)
                s.m_hbciVersion = 300;
            InitVariablen(s, t);
            t.SetInt("hibpa", 0);
            LogFinText("\n\nAutoCorrect: PSD2 enabled\n");
            ok = Login(http, t);
        }
        // The chosen procedure is not allowed.
        if (t.GetInt("9200") == 1 && t.GetInt("itan") != 999 && ChosenOffered(t) == 0) {
            s.m_tanVerfahren = 999;
            s.m_tanMedium.Empty();
            LogFinText("\n\nAutoCorrect: Neues Tan-Verfahren w\xE4" "hlen\n");
            return AutoCorrect(s, http, t);
        }
        // The procedure needs a TAN medium.
        if (t.GetInt("9210_medium") == 1 && t.GetInt("itan") != 999) {
            LogFinText("\n\nAutoCorrect: TAN-Medium\n");
            if (!ChooseTanMedium(s, t)) {
                LogFinText("\n\nSelectiMedium() failed\n\n");
                return false;
            }
            ok = Restart(s, http, t);
        }
        // Back to the one-step procedure when the bank names another.
        const int32_t newitan = t.GetInt("newitan");
        // Example: itan is 942, the variable "942" is 0 and newitan is 920. The settings fall back
        // to 999 and the whole run starts again; if that login succeeds and 999 is not offered,
        // the step near the end moves on to 920.
        if (!ok && t.GetInt("itan") != 999 && ChosenOffered(t) == 0 && IsTwoStep(newitan)
            && newitan != s.m_tanVerfahren) {
            s.m_tanVerfahren = 999;
            s.m_tanMedium.Empty();
            s.m_tanVerfahrenVersion = 0;
            s.m_tanVerfahrenZka.Empty();
            LogFinText("\n\nAutoCorrect: iTan: 999\n");
            return AutoCorrect(s, http, t);
        }
    }

    // Runs before the failure return so that the bank's messages are evaluated in either case;
    // after a success the list is emptied.
    EvaluateMeldungen(s, t);
    if (!ok)
        return false;
    s.m_meldungen.RemoveAll();
    s.m_bpdVersion = t.GetInt("hibpa");
    // Newer user data makes the stored SEPA details doubtful, so status 0 has them queried again.
    // They are kept only at the special bank, when IBAN and BIC are known and the table has an
    // entry named by that IBAN.
    if (s.m_updVersion < t.GetInt("hiupa")) {
        CString url = s.m_serverUrl;
        url.MakeLower();
        const bool keepSepa = ContainsSetting(url, config.sonderbankDomain) && s.m_sepaStatus == 1
                              && !s.m_iban.IsEmpty() && !s.m_bic.IsEmpty() && !t.GetText(s.m_iban).IsEmpty();
        if (!keepSepa)
            s.m_sepaStatus = 0;
        s.m_updVersion = t.GetInt("hiupa");
    }
    const CString systemId = t.GetText("kundensystemid");
    if (NoSystemId(s.m_kundensystemId) && systemId.GetLength() > 1)
        s.m_geaendert = 1;
    s.m_kundensystemId = systemId;

    // The bank does not allow the one-step procedure on its own.
    const int32_t newitan = t.GetInt("newitan");
    // Here the login went through with 999, but the table does not offer 999 and names a two-step
    // procedure instead. With newitan 920, version and zka come from "hitans920_version" and
    // "hitans920_zka".
    if (t.GetInt("itan") == 999 && t.GetInt("999") == 0 && IsTwoStep(newitan) && newitan != s.m_tanVerfahren) {
        s.m_tanVerfahren = newitan;
        s.m_tanVerfahrenVersion = t.GetIntF("hitans%d_version", newitan);
        s.m_tanVerfahrenZka = t.GetTextF("hitans%d_zka", newitan);
        s.m_tanMedium.Empty();
        s.m_tanVerfahrenId.Empty();
        if (!ChooseTanVerfahren(s, t)) {
            LogFinText("\n\nSelectiTan() failed\n\n");
            EndDialog(http, t);
            return false;
        }
        // Looked up after ChooseTanVerfahren, since that call may have changed the procedure. The
        // dialog is open by now, so a failed choice must end it before returning.
        if (TanRequest.VerfahrenListe.Find(s.m_tanVerfahren).MediumNoetig == 1 && !ChooseTanMedium(s, t)) {
            LogFinText("\n\nSelectiMedium() failed\n\n");
            EndDialog(http, t);
            return false;
        }
        // The running dialog still uses the one-step procedure; this tells FetchJob to log in
        // again with the new one.
        s.m_geaendert = 1;
    }

    const CString name = t.GetTextF("HITANS%d_name", t.GetInt("itan"));
    if (!name.IsEmpty()) {
        s.SetTanVerfahrenName(name);
        t.SetText("itanname", name);
    }
    const CString id = t.GetTextF("HITANS%d_id", t.GetInt("itan"));
    if (!id.IsEmpty()) {
        s.m_tanVerfahrenId = id;
        t.SetText("itanid", id);
    }
    return true;
}

// Needs the dialog that AutoCorrect opened. Success leaves it open for the caller to end; failure
// closes the connection here.
bool CFinApi::GetSepaKonten(FinKontoDaten& s, FinHttp& http, FinVariableTable& t)
{
    FinStream message, reply;
    if (!m_builder.BuildSepaKontenRequest(message, t) || !SendJob(http, message, reply)) {
        http.CloseConnection();
        http.Close();
        return false;
    }
    t.Find("nachrichtnr").AddInt(1);
    bool ok = m_parser.ParseSepaKonten(reply, t);
    // When the bank asks for a TAN first, the TAN process runs with the same reply object, which
    // is then parsed a second time.
    if (!ok && t.GetInt("tanerforderlich") != 0 && RunTanProzess(http, reply, t))
        ok = m_parser.ParseSepaKonten(reply, t);
    if (!ok) {
        // Only the settings are switched here; the query is not repeated with the new procedure.
        if (t.GetInt("changeitan") == 1)
            SwitchToChosenProcedure(s, t);
        http.CloseConnection();
        http.Close();
        return false;
    }
    // Status 1 means the bank delivered SEPA data, 2 that it answered without any. Both differ
    // from 0, so callers do not ask again. An empty IBAN or BIC leaves the stored one in place.
    if (t.GetInt("sepa") == 1) {
        s.m_sepaStatus = 1;
        if (!t.GetText("iban").IsEmpty())
            s.m_iban = t.GetText("iban");
        if (!t.GetText("bic").IsEmpty())
            s.m_bic = t.GetText("bic");
    } else {
        s.m_sepaStatus = 2;
    }
    return true;
}

namespace {

// The rest of a synchronisation after the settings were prepared.
bool RunSynchronisation(CFinApi& api, FinKontoDaten& s)
{
    auto t = std::make_unique<FinVariableTable>();
    FinHttp http;
    if (!api.AutoCorrect(s, http, *t))
        return false;
    api.EndDialog(http, *t);
    // A status other than 0 means the account query is already settled, so the one login was
    // enough.
    if (s.m_sepaStatus != 0)
        return true;
    // The query gets a dialog of its own, opened with the settings the first login corrected. Its
    // result is not checked: the synchronisation counts as done without SEPA data too.
    if (!api.AutoCorrect(s, http, *t))
        return false;
    api.GetSepaKonten(s, http, *t);
    api.EndDialog(http, *t);
    return true;
}

} // namespace

bool CFinApi::Synchronise(FinKontoDaten& s)
{
    // Everything learned from the bank is cleared, so that the login has to obtain system id,
    // procedure and SEPA data anew.
    s.m_kundensystemId.Empty();
    s.m_tanMedium.Empty();
    s.m_tanVerfahrenId.Empty();
    s.m_tanVerfahrenZka.Empty();
    s.m_tanVerfahren = 999;
    s.m_tanVerfahrenVersion = 0;
    s.m_sepaStatus = 0;
    return RunSynchronisation(*this, s);
}

bool CFinApi::SetupZugang(FinKontoDaten& s)
{
    // Unlike Synchronise, this keeps the system id and the SEPA status, so a status already set
    // spares the second dialog.
    s.m_tanVerfahren = 999;
    s.m_tanMedium.Empty();
    s.m_tanVerfahrenId.Empty();
    s.m_tanVerfahrenZka.Empty();
    s.m_tanVerfahrenVersion = 0;
    s.m_verfahrenWaehlen = 1;
    return RunSynchronisation(*this, s);
}
