#pragma once
// A test of the data-file life cycle: program folders, registry and
// computer name in a temporary folder, the user's answers scripted and
// every message recorded.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/TestFolders.h"
#include "StoreTestUtil.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

/// The user's answers, given in advance. An empty queue cancels.
class ScriptedPrompts : public CDataFilePrompts {
public:
    bool AskPassword(const CString& fileName, CString& entry) override
    {
        askedFiles.push_back(fileName);
        if (passwords.empty())
            return false;
        entry = passwords.front();
        passwords.pop_front();
        return true;
    }
    CString AskUnpackTarget(const CString& package, const CString& proposed) override
    {
        packages.push_back(package);
        proposals.push_back(proposed);
        if (targets.empty())
            return CString();
        CString target = targets.front();
        targets.pop_front();
        return target;
    }

    std::deque<CString> passwords;
    std::deque<CString> targets;
    std::vector<CString> askedFiles;
    std::vector<CString> packages;
    std::vector<CString> proposals;
};

class LifecycleTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetDataFilePrompts(&m_prompts);
        m_oldHandler = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT style, int) {
            m_messages.push_back(html);
            m_styles.push_back(style);
            return m_answer;
        });
        GetMainStore().SetTiming(FastTiming());
        GetRecentFiles().RemoveAll();
        SetDataFileChanged(false);
        CreateFolder(m_folders.Path("books"));
    }
    void TearDown() override
    {
        SetDataFileChanged(false);
        GetMainStore().SetFileName("daten.vdt");
        GetSecondStore().SetFileName("");
        SetHtmlMessageHandler(m_oldHandler);
        SetDataFilePrompts(nullptr);
    }

    /// A path in the test's "books" folder.
    CString Book(const char* name) const { return m_folders.Path("books/") + name; }
    /// True when a recorded message is string \p id (its first 40 bytes).
    bool Shown(UINT id) const
    {
        const CString start = LoadStringId(id).Left(40);
        for (const CString& m : m_messages)
            if (m.Left(40) == start)
                return true;
        return false;
    }
    /// The accounts of the open file by number.
    static std::map<int32_t, CKonto> Konten()
    {
        std::map<int32_t, CKonto> konten;
        CKonto k;
        while (k.ReadNext())
            konten[k.m_nummer] = k;
        return konten;
    }

    TestFolders m_folders;
    ScriptedPrompts m_prompts;
    std::vector<CString> m_messages;
    std::vector<UINT> m_styles;
    int m_answer = 1;
    HtmlMessageHandler m_oldHandler;
};
