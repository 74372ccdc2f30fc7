#pragma once
// FinChallenge: the challenge of a TAN request, the text for the user and
// the HHD UC data (Base64). The data become either a chipTAN flicker code
// (FlickerCode) or a picture (FinTanImage) for the TAN dialog.
#include <cstdint>

#include "platform/CString.h"

class FinChallenge {
public:
    /// Stores both texts, takes an embedded "CHLGUC" code out of the text
    /// and evens out the text's mark-up.
    void Set(const char* text, const char* hhdUc);
    void Copy(const FinChallenge& other)
    {
        Text = other.Text;
        HhdUc = other.HhdUc;
        HhdVersion = other.HhdVersion;
    }
    void Clear()
    {
        Text.Empty();
        HhdUc.Empty();
        HhdVersion = -1;
    }
    /// Moves a code written as "CHLGUC" + 4 digits + code + "CHLGTEXT" + 4
    /// digits + message inside the text into the HHD UC data.
    void ExtractChlgUc();

    CString Text;   ///< instruction for the user (mark-up)
    CString HhdUc;  ///< the HHD UC bytes as Base64; empty when none
    /// The chipTAN version of the procedure that asked: 1 HHD 1.4, 0 HHD
    /// 1.3, -1 unknown (the flicker code then tries 1.4 before 1.3).
    int32_t HhdVersion = -1;
};

/// The HHD version of a chipTAN procedure for the flicker code: 1 for HHD
/// 1.4 and later, 0 for HHD 1.3, -1 when neither the ZKA name and version
/// ("HHD", "1.3.2") nor the identification ("HHD1.3.2OPT") tell.
int32_t FinHhdVersion(const CString& id, const CString& zkaName, const CString& zkaVersion);

/// Base64 decoding that also takes the URL-safe alphabet; the bytes as text
/// up to the first zero byte; "" for text that is no Base64.
CString DecodeBase64Url(const CString& text);
/// Standard Base64 of the text's bytes, no line breaks.
CString EncodeBase64Text(const CString& text);
/// True when \p text is well-formed Base64 (standard or URL-safe alphabet,
/// padding only at the end).
bool IsBase64Text(const CString& text);
