// The documents inbox against a real IMAP server on loopback (Dovecot, as
// the tests start it): the second refresh of a folder of 1 000 mails, ten
// of them with a PDF receipt, when nothing new has come. The first refresh
// (outside the timing) looks at every mail once; the timed one lists the
// folder's uids and finds every one of them looked at or stored.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchWorld.h"
#include "documents/ImapKonto.h"
#include "documents/PdfWriter.h"
#include "foundation/MailKonto.h"
#include "tests/mail/ImapTestServer.h"
#include "tests/mail/TestMails.h"

namespace {

constexpr int kMails = 1000;

struct Inbox {
    ImapTest::Server server;
    std::vector<uint32_t> stored;   ///< uids of the mails that became documents
    bool ready = false;
};

Inbox& TheInbox()
{
    static Inbox inbox;
    if (inbox.ready)
        return inbox;
    if (!inbox.server.Start()) {
        std::fprintf(stderr, "Dovecot did not start\n");
        return inbox;
    }
    SetMailCaFile(inbox.server.CertFile().c_str());
    CPdfWriter writer;
    writer.BeginDocument(595, 842);
    RECT line{60, 80, 540, 100};
    writer.DrawTextBox("Bueroversand GmbH Rechnung Nr. 2026-117 Gesamtbetrag 119,00 EUR", line, DT_SINGLELINE);
    writer.ClosePage();
    writer.WritePdf14();
    const std::string pdf = writer.GetFileImage();
    for (int i = 0; i < kMails; ++i) {
        std::vector<TestMails::Attachment> attachments;
        if (i % 100 == 7)
            attachments.push_back({"Rechnung-" + std::to_string(i) + ".pdf", "application/pdf", pdf});
        else if (i % 10 == 3)
            attachments.push_back({"Foto.jpg", "image/jpeg", std::string(4000, 'x')});
        inbox.server.Deliver(TestMails::Mail("Shop <shop@example.de>", "Mail " + std::to_string(i),
                                             "Fri, 13 Mar 2026 10:00:00 +0100", attachments));
    }
    inbox.ready = true;
    return inbox;
}

void Fill(CImapKonto& konto, const ImapTest::Server& server)
{
    konto.m_name = "steuer@localhost";
    konto.m_host = "localhost";
    konto.m_port = server.Port();
    konto.m_ssl = true;
    konto.m_user = ImapTest::Server::kUser;
    konto.m_password = ImapTest::Server::kPassword;
}

void BM_SecondRefreshOfAThousandMails(benchmark::State& state)
{
    Inbox& inbox = TheInbox();
    if (!inbox.ready) {
        state.SkipWithError("no IMAP server");
        return;
    }
    CImapKonto konto;
    Fill(konto, inbox.server);
    if (inbox.stored.empty()) {
        ImapMailArray fresh;
        if (!konto.SelectMailbox("INBOX") || !konto.FetchNew(fresh, {})) {
            state.SkipWithError("the first refresh failed");
            return;
        }
        for (int i = 0; i < fresh.GetSize(); ++i)
            inbox.stored.push_back(static_cast<uint32_t>(fresh.GetAt(i).m_uid));
    }
    for (auto _ : state) {
        ImapMailArray fresh;
        // As the page does it: select the folder, then look for new mails.
        if (!konto.SelectMailbox("INBOX") || !konto.FetchNew(fresh, inbox.stored) || fresh.GetSize() != 0 ||
            konto.GetServerUids().size() != size_t(kMails)) {
            state.SkipWithError("the second refresh did not find the folder unchanged");
            return;
        }
    }
    state.counters["mails"] = kMails;
    state.counters["documents"] = double(inbox.stored.size());
}
BENCHMARK(BM_SecondRefreshOfAThousandMails)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (!BenchWorld::Prepare())
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
