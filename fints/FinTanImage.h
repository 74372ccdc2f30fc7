#pragma once
// FinTanImage: a picture sent as the HHD UC data of a challenge (a photoTAN
// or QR code): a MIME type and the image bytes, each with a big-endian
// 16-bit length in front.
#include <cstdint>

#include "platform/CString.h"

class FinChallenge;

class FinTanImage {
public:
    /// Reads the picture block from Base64 text; true when it holds image
    /// data that loads as a picture.
    bool Decode(const CString& base64);
    /// MIME type and data present, and a type the dialog can show.
    bool IsSupportedType() const;
    void Reset();

    int32_t width = 0;
    int32_t height = 0;
    CString mimeType;   ///< lower case
    CString imageData;  ///< the image bytes as Base64
};

/// Resets \p image; false when the challenge has no HHD UC data, else the
/// result of FinTanImage::Decode.
bool DecodeTanImage(const FinChallenge& challenge, FinTanImage& image);
/// The challenge's data decode into a supported picture.
bool HasTanImage(const FinChallenge& challenge);
