#pragma once
// The user's answers to the questions of the booking entry, given in
// advance; every question is recorded.
#include <deque>
#include <vector>

#include "cashbook/BuchungFragen.h"
#include "store/Konto.h"

/// Answers of the user, given in advance; every question recorded.
class ScriptedFragen : public CBuchungFragen {
public:
    int ShowMessage(UINT id, const CString&, UINT) override
    {
        messages.push_back(id);
        if (answers.empty())
            return 2;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool EditKonto(CKonto& konto) override
    {
        edited.push_back(konto);
        if (!editOk)
            return false;
        if (editNummer)
            konto.m_nummer = editNummer;
        return true;
    }
    bool AskFestschreiben(const CDatum& bis) override
    {
        closings.push_back(bis);
        return closeOk;
    }
    bool HasNoOpenUmsaetzeUntil(const CDatum&) override { return noOpenTransactions; }
    int AskBelegDoppelt(int32_t beleg) override
    {
        duplicates.push_back(beleg);
        return belegAnswer;
    }
    bool AskUstId(int32_t, CString& id) override
    {
        ++vatIdQuestions;
        id = vatId;
        return vatIdOk;
    }

    std::deque<int> answers;
    std::vector<UINT> messages;
    std::vector<CKonto> edited;
    bool editOk = true;
    int32_t editNummer = 0;
    std::vector<CDatum> closings;
    bool closeOk = true;
    bool noOpenTransactions = true;
    std::vector<int32_t> duplicates;
    int belegAnswer = kAbbrechen;
    int vatIdQuestions = 0;
    CString vatId;
    bool vatIdOk = true;
};

