#pragma once
// Helpers of the store tests: a unique temporary data file, a small record
// class whose serialised size can be chosen, and raw file access.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "store/VarArchiv.h"
#include "store/VarBase.h"
#include "store/VarData.h"

/// A record of a chosen type: a number, a text and \p pad filler bytes.
class CTestRecord : public CVarData {
public:
    explicit CTestRecord(int type = 10, CVarBase* store = nullptr) : CVarData(type), m_store(store) { Init(); }
    void Init() override
    {
        ClearBase();
        m_value = 0;
        m_text.Empty();
        m_pad = 0;
    }
    void Serialize(CVarArchiv& ar) override
    {
        ar.ExchangeInt(m_value);
        ar.ExchangeString(m_text);
        ar.ExchangeInt(m_pad);
        // Filler with a pattern, so that a torn or shifted payload shows.
        for (int32_t i = 0; i < m_pad; ++i) {
            uint8_t b = static_cast<uint8_t>(i * 7 + m_value);
            ar.ExchangeBytes(&b, 1);
            if (!ar.IsStoring() && b != static_cast<uint8_t>(i * 7 + m_value))
                m_padOk = false;
        }
    }
    CVarBase* GetStore() const override { return m_store ? m_store : CVarData::GetStore(); }

    /// Serialised size: 4 + text + 1 + 4 + pad.
    void SetSize(int bytes, const char* text = "")
    {
        m_text = text;
        m_pad = bytes - 9 - m_text.GetLength();
    }

    int32_t m_value = 0;
    CString m_text;
    int32_t m_pad = 0;
    bool m_padOk = true;

private:
    CVarBase* m_store;
};

/// A unique file path in the test's temporary folder, removed with its log.
class CTempPath {
public:
    explicit CTempPath(const char* name = "store")
    {
        static std::atomic<int> counter{0};
        m_path = testing::TempDir() + "tv_" + name + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(counter++) + ".tvl";
        Remove();
    }
    ~CTempPath() { Remove(); }
    const char* c_str() const { return m_path.c_str(); }
    CString Path() const { return CString(m_path.c_str()); }
    std::string Log() const { return m_path + "-log.txt"; }
    void Remove() const
    {
        ::unlink(m_path.c_str());
        ::unlink(Log().c_str());
    }

private:
    std::string m_path;
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

inline void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

/// Short waits, so that lock time-outs do not slow the tests down.
inline CVarBaseTiming FastTiming()
{
    CVarBaseTiming t;
    t.lockTimeoutMs = 200;
    t.lockRetryMs = 5;
    t.writeMutexMs = 200;
    t.operationMutexMs = 5000;
    return t;
}
