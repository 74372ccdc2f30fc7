#pragma once
// CRechnerLogik: the arithmetic of the pocket calculator. Numbers are texts
// with a point as decimal mark; operations run strictly from left to right,
// and every result is rounded to whole hundredths (half away from zero) in
// decimal, so 10.70 x 0.25 gives 2.68. The amount handed to a field is read
// from the result text as an integer of hundredths.
#include <cstdint>

#include "platform/CString.h"

class CRechnerLogik
{
public:
    /// Operation codes.
    enum Op : int32_t { kNone = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kEquals = 5, kPercent = 8 };

    /// Appends a digit ('0'..'9') or the decimal point ('.'); nothing when
    /// the entry holds more than 11 characters already.
    void Type(char c);
    /// Applies the pending operation to the result and the entry (when a
    /// number was typed since the last operation), then makes \p op pending.
    void ApplyOperator(int op);
    /// The hundredth of the result after the pending operation (200 x 15 %).
    void Percent();
    /// "C": the result becomes the entry, so digits typed next append to it.
    void Clear();
    /// "CL": everything empty, nothing pending.
    void ClearAll();

    /// What the display shows.
    const CString& GetDisplay() const { return m_display; }
    const CString& GetResult() const { return m_result; }
    /// The result in hundredths; false (and 0) when it does not fit into
    /// 32 bits.
    bool GetBetrag(int32_t& betrag) const;
    /// The result in hundredths, 0 when it does not fit.
    int32_t GetBetrag() const;

    /// The result text of a number: rounded to hundredths, trailing zeros
    /// and a final point removed (12.50 -> "12.5", 30.00 -> "30").
    static CString FormatResult(double value);

    /// A result text as hundredths ("12.5" -> 1250, "" -> 0); false when
    /// it does not fit into 64 bits.
    static bool GetHundredths(const CString& text, int64_t& out);

private:
    void SetResult(double value);

    CString m_entry;        ///< the number being typed
    int32_t m_entering = 0; ///< a number was typed since the last operation
    CString m_result;       ///< "" at the start
    int32_t m_pending = kNone;
    CString m_display = "0";
};
