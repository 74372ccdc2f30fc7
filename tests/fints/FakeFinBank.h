#pragma once
// A FinTS bank for the client tests: a server on 127.0.0.1, plain HTTP or
// real HTTPS with a certificate made for the test, that takes Base64
// message bodies as FinTS over HTTPS does, reads the client's
// segments and answers dialog initialisation (BPD, UPD, system id, TAN
// procedures), TAN steps (chipTAN with a flicker challenge, decoupled with
// status polling), SEPA accounts, TAN media, balance, paged statements in
// MT940 or camt.052, and the dialog end. A hook can answer any request
// first, for the refusals that the client must correct.
#include <algorithm>
#include <functional>
#include <strings.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ByteArray.h"
#include "tests/fints/FinTestMessages.h"
#include "tests/foundation/LocalHttpServer.h"
#include "tests/shell/LocalHttpsServer.h"

struct FakeFinProcedure {
    int code;
    std::string id, name, zka;
    bool decoupled = false;
    bool needsMedium = false;
    bool picture = false;   // the challenge carries tanPicture instead of the flicker code
};

/// One request as the bank saw it.
struct FakeFinRequest {
    std::vector<std::string> segments;  // inner segment names ("HKSAL")
    std::string pin, tan, dialogId, itan, contentType, body;
    int messageNumber = 0;
    std::shared_ptr<FinParsed> parsed;

    bool Has(const char* name) const
    {
        for (const std::string& s : segments)
            if (s == name)
                return true;
        return false;
    }
    const FinSegment& Seg(const char* name) const { return parsed->Inner(name); }
};

class FakeFinBank {
public:
    using Hook = std::function<std::optional<std::string>(const FakeFinRequest&, FakeFinBank&)>;

    enum class Transport { Http, Https };

    explicit FakeFinBank(Transport transport = Transport::Http)
    {
        auto handler = [this](const HttpTestRequest& r) { return Handle(r); };
        if (transport == Transport::Https)
            m_https = std::make_unique<LocalHttpsServer>(LocalHttpsServer::RequestHandler(handler));
        else
            m_server = std::make_unique<LocalHttpServer>(handler);
    }

    std::string Url() const { return m_https ? m_https->Url("/fints/pintan") : m_server->Url("/fints/pintan"); }
    /// HTTPS: writes the test's certificate authority as PEM to \p path.
    void WriteCa(const std::string& path) const
    {
        if (m_https)
            m_https->WriteCa(path);
    }

    // --- what the bank is like ----------------------------------------------
    std::string pin = "pin+9:x";
    std::string systemId = "SYS-4711";
    std::string iban = "DE02100999010001234567";
    std::string bic = "BEISDEHHXXX";
    std::vector<FakeFinProcedure> procedures = {
        {942, "HHD1.4", "chipTAN optisch", "HHD", false, true},
        {944, "APP-DEC", "SecureApp", "Decoupled", true, false},
    };
    std::vector<int> allowed = {942, 944};  // 3920 for this user
    bool oneStepAllowed = false;
    std::vector<std::string> tanJobs = {"HKSAL", "HKKAZ", "HKCAZ"};
    std::vector<std::pair<std::string, std::string>> media = {{"Karte 1234", "G"}};
    bool scaOnInit = false;       // a two-step login needs a TAN
    std::string statementFormat = "940";
    /// MT940 text or camt.052 documents, one page each; a camt page holds
    /// several documents when '\f' separates them.
    /// The statement's pages, one a request; a form feed splits a page into
    /// the parts its reply carries (see Statement).
    std::vector<std::string> pages;
    bool camtSegments = false;   // a camt page's documents in HICAZ segments of their own
    std::string saldo = "C:1234,56:EUR:20250314";
    std::string flickerCode = "0248801876543211012345678900515,00";
    std::string expectedTan = "123456";
    std::string tanPicture;        // the picture block of a picture procedure (type, image)
    int pollsUntilApproved = 3;
    bool silentStatus = false;     // status requests get no answer at all
    std::vector<std::string> silentJobs;  // requests with one of these segments get no answer
    std::vector<std::string> hugeJobs;    // requests with one of these get an answer claiming 10^12 bytes
    /// False: the requests kept for Requests() hold no parsed message (Seg
    /// is not to be used on them), so that a run of thousands of pages
    /// costs the test little memory; the hook still gets it whole.
    bool keepParsed = true;
    Hook hook;

    // --- what happened --------------------------------------------------------
    std::vector<FakeFinRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::vector<std::string> Jobs()
    {
        std::vector<std::string> jobs;
        for (const FakeFinRequest& r : Requests()) {
            std::string line;
            for (const std::string& s : r.segments)
                if (s != "HNSHK" && s != "HNSHA")
                    line += (line.empty() ? "" : "+") + s;
            if (r.Has("HKTAN"))
                line += "(" + r.Seg("HKTAN").GetText(2).str() + ")";
            jobs.push_back(line);
        }
        return jobs;
    }
    int statusPolls = 0;

    // --- reply building -------------------------------------------------------
    std::string Reply(const FakeFinRequest& r, const std::string& inner)
    {
        std::string dialog = r.dialogId;
        if (dialog == "0")
            dialog = "DLG-" + std::to_string(++m_dialogs);
        return FinEnvelope(inner, dialog, r.messageNumber);
    }
    static std::string Hirmg(const std::string& code, const std::string& text)
    {
        return "HIRMG:2:2+" + code + "::" + text + "'";
    }

private:
    HttpTestResponse Handle(const HttpTestRequest& http)
    {
        ByteArray decoded;
        decoded.FromBase64(http.body.c_str());
        FakeFinRequest r;
        r.body = http.body;
        for (size_t p = 0; p < http.headers.size();) {
            const size_t e = http.headers.find("\r\n", p);
            const std::string line = http.headers.substr(p, e - p);
            if (strncasecmp(line.c_str(), "content-type:", 13) == 0)
                r.contentType = line.substr(13 + (line.size() > 13 && line[13] == ' '));
            p = e == std::string::npos ? http.headers.size() : e + 2;
        }
        r.parsed = std::make_shared<FinParsed>(
            ParseFinMessage(std::string(reinterpret_cast<const char*>(decoded.GetData()), decoded.GetSize())));
        const FinSegment& head = r.parsed->outer->GetSegment(0);
        r.dialogId = head.GetText(4).str();
        r.messageNumber = head.GetInt(5);
        for (int i = 0; i < r.parsed->inner->GetCount(); ++i)
            r.segments.push_back(r.parsed->inner->GetSegment(i).name.str());
        r.pin = r.Seg("HNSHA").GetText(4, 1).str();
        r.tan = r.Seg("HNSHA").GetText(4, 2).str();
        r.itan = r.Seg("HNSHK").GetText(3).str();

        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(r);
        if (!keepParsed)
            m_requests.back().parsed.reset();
        HttpTestResponse res;
        if (silentStatus && r.Has("HKTAN") && r.Seg("HKTAN").GetText(2) == "S") {
            res.silent = true;
            return res;
        }
        for (const std::string& job : silentJobs)
            if (r.Has(job.c_str())) {
                res.silent = true;
                return res;
            }
        for (const std::string& job : hugeJobs)
            if (r.Has(job.c_str())) {
                res.body = std::string(4096, 'A');
                res.claimedLength = 1000000000000LL;
                return res;
            }
        std::string reply;
        if (hook) {
            if (std::optional<std::string> answer = hook(r, *this))
                reply = *answer;
        }
        if (reply.empty())
            reply = Answer(r);
        ByteArray bytes;
        bytes.Append(reply.data(), static_cast<int>(reply.size()));
        res.body = bytes.ToBase64Text().str();
        return res;
    }

    std::string Bpd() const
    {
        std::string s = "HIBPA:10:3+7+280:10099901+Beispielbank Nord+3+1+300+500'";
        s += statementFormat == "camt" ? "HICAZS:11:1:4+1+1+1+450:N:N:urn?:iso?:std?:iso?:20022?:tech?:xsd?:camt.052.001.08'"
                                       : "HIKAZS:11:6:4+1+1+1+360:J:N'";
        s += "HISALS:12:5:4+1+1+1'HISPAS:13:1:4+1+1+1+J:N:N:sepade?:xsd?:pain.001.001.03.xsd'HITABS:14:4:4+1+1+1'";
        // Version 7: blocks of 26 members, the decoupled parameters at their end.
        s += "HITANS:15:7:4+1+1+1+" + std::string(oneStepAllowed ? "J" : "N") + ":N:0";
        for (const FakeFinProcedure& p : procedures)
            s += ":" + std::to_string(p.code) + ":2:" + p.id + ":" + p.zka + "::" + p.name + ":6:1:TAN-Nummer:999:N:1:N:0:2:N:J:00:"
                 + (p.needsMedium ? "2" : "0") + ":N:" + (p.needsMedium ? "2" : "0") + ":180:1:1:J:J";
        s += "'HIPINS:16:1:4+1+1+0+5:20:6:USERID:KUNDENID";
        for (const std::string& job : tanJobs)
            s += ":" + job + ":J";
        s += ":HKSPA:N:HKTAB:N'";
        s += "HIUPA:17:4:4+USER1+3+0'HIUPD:18:6:4+1234567::280:10099901+" + iban + "+USER1++EUR+Max Muster'";
        return s;
    }

    std::string Allowed3920() const
    {
        std::string s = "3920::Zugelassene Zwei-Schritt-Verfahren f\xFCr den Benutzer.";
        for (int code : allowed)
            s += ":" + std::to_string(code);
        return s;
    }

    const FakeFinProcedure* Procedure(const std::string& code) const
    {
        for (const FakeFinProcedure& p : procedures)
            if (std::to_string(p.code) == code)
                return &p;
        return nullptr;
    }

    bool NeedsTan(const FakeFinRequest& r, const char* job) const
    {
        if (!r.Has("HKTAN") || r.Seg("HKTAN").GetText(2) != "4" || r.itan == "999")
            return false;
        for (const std::string& j : tanJobs)
            if (j == job)
                return true;
        return std::string(job) == "HKIDN" && scaOnInit;
    }

    // Keeps \p answer until the TAN arrives and asks for it.
    std::string AskTan(const FakeFinRequest& r, const std::string& answer)
    {
        const std::string ref = "REF-" + std::to_string(++m_refs);
        m_pending[ref] = answer;
        m_polls[ref] = 0;
        const std::string n = std::to_string(r.Seg("HKTAN").number);
        const FakeFinProcedure* p = Procedure(r.itan);
        if (p && p->decoupled)
            return Hirmg("3060", "Bitte beachten Sie die Hinweise.") + "HIRMS:3:2:" + n
                   + "+3955::Sicherheitsfreigabe erfolgt \xFC" "ber anderen Kanal.'HITAN:4:7:" + n + "+4++" + ref
                   + "+Bitte geben Sie den Auftrag in Ihrer App frei.'";
        if (p && p->picture)
            return Hirmg("3060", "Bitte beachten Sie die Hinweise.") + "HIRMS:3:2:" + n
                   + "+0030::Auftrag empfangen - Sicherheitsfreigabe erforderlich.'HITAN:4:7:" + n + "+4++" + ref
                   + "+Bitte scannen Sie den QR-Code und geben Sie die TAN ein.+" + FinBinary(tanPicture) + "'";
        return Hirmg("3060", "Bitte beachten Sie die Hinweise.") + "HIRMS:3:2:" + n
               + "+0030::Auftrag empfangen - Sicherheitsfreigabe erforderlich.'HITAN:4:7:" + n + "+4++" + ref
               + "+Bitte Flickercode abtasten und TAN eingeben.<br><i>Betrag</i> pr\xFC" "fen+"
               + FinBinary(flickerCode) + "'";
    }

    std::string Answer(const FakeFinRequest& r)
    {
        if (r.Has("HKEND"))
            return Reply(r, Hirmg("0100", "Dialog beendet."));
        if (r.pin != pin)
            return Reply(r, Hirmg("9050", "Die Nachricht enth\xE4lt Fehler.") + "HIRMS:3:2:2+9931::PIN falsch.'");
        if (r.Has("HKIDN"))
            return Init(r);
        if (r.Has("HKTAN") && r.Seg("HKTAN").GetText(2) == "2")
            return TanSubmission(r);
        if (r.Has("HKTAN") && r.Seg("HKTAN").GetText(2) == "S")
            return TanStatus(r);
        if (r.Has("HKSPA"))
            return Reply(r, Hirmg("0010", "Nachricht entgegengenommen.") + "HIRMS:3:2:3+0020::Auftrag ausgef\xFChrt.'"
                                + "HISPA:4:1:3+J:" + iban + ":" + bic + ":1234567::280:10099901'");
        if (r.Has("HKTAB")) {
            std::string hitab = "HITAB:4:4:3+0";
            for (const auto& [name, klasse] : media)
                hitab += "+" + klasse + ":::::::::::" + ":" + name;
            return Reply(r, Hirmg("0010", "Nachricht entgegengenommen.") + hitab + "'");
        }
        if (r.Has("HKSAL")) {
            const std::string answer = Hirmg("0010", "Nachricht entgegengenommen.") + "HIRMS:3:2:3+0020::Saldo.'"
                                       + "HISAL:4:5:3+1234567::280:10099901+Girokonto+EUR+" + saldo + "'";
            return Reply(r, NeedsTan(r, "HKSAL") ? AskTan(r, answer) : answer);
        }
        if (r.Has("HKKAZ") || r.Has("HKCAZ"))
            return Statement(r);
        return Reply(r, Hirmg("9010", "Auftrag unbekannt."));
    }

    std::string Init(const FakeFinRequest& r)
    {
        std::string inner = Hirmg("0010", "Nachricht entgegengenommen.") + "HIRMS:3:2:4+0020::Dialoginit erfolgreich.+"
                            + Allowed3920() + "'" + Bpd();
        const std::string ksid = r.Seg("HKIDN").GetText(4).str();
        if (r.Has("HKSYN"))
            inner += "HISYN:30:4:" + std::to_string(r.Seg("HKSYN").number) + "+" + systemId + "'";
        else if (ksid != systemId)
            return Reply(r, Hirmg("9050", "Teilweise fehlerhaft.") + "HIRMS:3:2:3+9210::Kundensystem-ID ung\xFCltig.'");
        const bool twoStep = r.itan != "999";
        if (twoStep && std::find(allowed.begin(), allowed.end(), std::stoi(r.itan)) == allowed.end())
            return Reply(r, Hirmg("9050", "Teilweise fehlerhaft.") + "HIRMS:3:2:2+9200::Gew\xE4hltes "
                                "Zwei-Schritt-Verfahren nicht zugelassen.'HIRMS:4:2:4+" + Allowed3920() + "'");
        return Reply(r, NeedsTan(r, "HKIDN") ? AskTan(r, inner) : inner);
    }

    std::string TanSubmission(const FakeFinRequest& r)
    {
        const std::string ref = r.Seg("HKTAN").GetText(r.Seg("HKTAN").version >= 5 ? 6 : 4).str();
        auto it = m_pending.find(ref);
        if (it == m_pending.end() || r.tan != expectedTan)
            return Reply(r, Hirmg("9050", "Teilweise fehlerhaft.") + "HIRMS:3:2:3+9941::TAN ung\xFCltig.'");
        const std::string answer = it->second + "HITAN:20:7:3+2++" + ref + "'";
        m_pending.erase(it);
        return Reply(r, answer);
    }

    std::string TanStatus(const FakeFinRequest& r)
    {
        ++statusPolls;
        const std::string ref = r.Seg("HKTAN").GetText(6).str();
        auto it = m_pending.find(ref);
        if (it == m_pending.end())
            return Reply(r, Hirmg("9050", "Teilweise fehlerhaft.") + "HIRMS:3:2:3+9999::Unbekannte Referenz.'");
        if (++m_polls[ref] < pollsUntilApproved)
            return Reply(r, Hirmg("3060", "Hinweise.") + "HIRMS:3:2:3+3956::Freigabe ausstehend.'HITAN:4:7:3+S++" + ref + "'");
        const std::string answer = it->second + "HITAN:20:7:3+S++" + ref + "'";
        m_pending.erase(it);
        return Reply(r, answer);
    }

    std::string Statement(const FakeFinRequest& r)
    {
        const bool camt = r.Has("HKCAZ");
        const FinSegment& job = r.Seg(camt ? "HKCAZ" : "HKKAZ");
        const std::string point = job.GetText(camt ? 8 : 7).str();
        const size_t page = point.empty() ? 0 : std::stoul(point.substr(1));
        if (page >= pages.size())
            return Reply(r, Hirmg("9050", "Fehler.") + "HIRMS:3:2:3+9210::Aufsetzpunkt ung\xFCltig.'");
        std::string inner;
        if (page + 1 < pages.size())
            inner = Hirmg("3060", "Hinweise.") + "HIRMS:3:2:3+3040::Es liegen weitere Informationen vor.:P"
                    + std::to_string(page + 1) + "'";
        else
            inner = Hirmg("0010", "Nachricht entgegengenommen.") + "HIRMS:3:2:3+0020::Auftrag ausgef\xFChrt.'";
        // The parts of a page between form feeds: camt documents of one
        // HICAZ, or each in a segment of its own (camtSegments); MT940
        // pieces, each in a HIKAZ of its own.
        std::vector<std::string> parts;
        for (size_t from = 0; from <= pages[page].size();) {
            const size_t end = std::min(pages[page].find('\f', from), pages[page].size());
            parts.push_back(pages[page].substr(from, end - from));
            from = end + 1;
        }
        const std::string camtHead =
            ":1:3+" + iban + ":" + bic + "+urn?:iso?:std?:iso?:20022?:tech?:xsd?:camt.052.001.08+";
        int nr = 5;
        if (camt && !camtSegments) {
            std::string documents;
            for (const std::string& part : parts)
                documents += (documents.empty() ? "" : ":") + FinBinary(part);
            inner += "HICAZ:5" + camtHead + documents + "'";
        } else {
            for (const std::string& part : parts)
                inner += (camt ? "HICAZ:" + std::to_string(nr++) + camtHead
                               : "HIKAZ:" + std::to_string(nr++) + ":6:3+") + FinBinary(part) + "'";
        }
        const bool tan = page == 0 && NeedsTan(r, camt ? "HKCAZ" : "HKKAZ");
        return Reply(r, tan ? AskTan(r, inner) : inner);
    }

    std::mutex m_mutex;
    std::vector<FakeFinRequest> m_requests;
    std::map<std::string, std::string> m_pending;
    std::map<std::string, int> m_polls;
    int m_dialogs = 0;
    int m_refs = 0;
    // Last: they stop before the state above goes.
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<LocalHttpsServer> m_https;
};
