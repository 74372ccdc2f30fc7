/*
 * Turns the Base64 picture block of a challenge into a MIME type, Base64 image data and the
 * picture's size. Decode does the work; DecodeTanImage and HasTanImage run it on the challenge's
 * HhdUc, the latter with a temporary image and the type check added.
 */
#include "fints/FinTanImage.h"

#include "fints/FinChallenge.h"
#include "foundation/ByteArray.h"
#include "platform/Image.h"

void FinTanImage::Reset()
{
    width = height = 0;
    mimeType.Empty();
    imageData.Empty();
}

bool FinTanImage::Decode(const CString& base64)
{
    Reset();
    if (!IsBase64Text(base64))
        return false;
    ByteArray bytes;
    if (!bytes.FromBase64(base64))
        return false;
    const int n = bytes.GetSize();
    if (n <= 1)
        return false;
    const uint8_t* b = bytes.GetData();
    const int l1 = b[0] * 256 + b[1];
    // Both length fields, the type and at least one image byte must fit: with l1 = 9, n has to be
    // 14 or more.
    if (l1 + 4 >= n)
        return false;
    const CString type(reinterpret_cast<const char*>(b + 2), l1);
    mimeType = CString(type.GetString());  // up to a zero byte
    mimeType.MakeLower();
    const int l2 = b[2 + l1] * 256 + b[3 + l1];
    const int rest = n - l1 - 4;
    // A false result from here on leaves mimeType set, so callers must go by the return value.
    if (rest < l2)
        return false;
    ByteArray image;
    image.Append(b + 4 + l1, rest);  // every remaining byte, not only l2
    imageData = image.ToBase64Text();
    if (!imageData.IsEmpty()) {
        CImage picture;
        // If the bytes do not load, width keeps the 0 from Reset and the final test fails.
        if (SUCCEEDED(picture.Load(image.GetData(), size_t(image.GetSize()))) && !picture.IsNull()) {
            width = picture.GetWidth();
            height = picture.GetHeight();
        }
    }
    return !imageData.IsEmpty() && width > 0;
}

bool FinTanImage::IsSupportedType() const
{
    if (mimeType.IsEmpty() || imageData.IsEmpty())
        return false;
    // Matches anywhere in the text, so "image/png" passes through "png".
    for (const char* type : {"png", "jpeg", "jpg", "gif", "tiff"})
        if (mimeType.Find(type) >= 0)
            return true;
    return false;
}

bool DecodeTanImage(const FinChallenge& challenge, FinTanImage& image)
{
    image.Reset();
    if (challenge.HhdUc.IsEmpty())
        return false;
    return image.Decode(challenge.HhdUc);
}

bool HasTanImage(const FinChallenge& challenge)
{
    FinTanImage image;
    return !challenge.HhdUc.IsEmpty() && image.Decode(challenge.HhdUc) && image.IsSupportedType();
}
