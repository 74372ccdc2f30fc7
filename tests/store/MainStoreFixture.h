#pragma once
// Points the process's main store (and the tables that follow the open file)
// at a fresh temporary data file for one test.
#include <gtest/gtest.h>

#include "StoreTestUtil.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"

class MainStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        GetMainStore().SetFileName(m_path.Path());
        GetMainStore().SetTiming(FastTiming());
        GetOptionTable().Load();
        GetKontenVerzeichnis().RemoveAll();
        GetEuLandArray().RemoveAll();
    }
    void TearDown() override { GetMainStore().SetFileName("daten.vdt"); }

    std::string Log() const { return ReadText(m_path.Log()); }

    CTempPath m_path{"main"};
};
