#include "documents/PdfTrueType.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/CString.h"
#include "platform/Cp1252.h"

namespace {

CString Lower(const char* s)
{
    CString text(s ? s : "");
    text.Trim();
    text.MakeLower();
    return text;
}

// The file of the family \p face: empty when fontconfig knows no font of
// that family or the one it has is not a TrueType file.
bool FindFontFile(const CString& face, bool bold, std::string& file, int& index)
{
    if (!FcInit())
        return false;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    if (!pattern)
        return false;
    // fontconfig speaks UTF-8; the program's face names are Windows-1252.
    const std::string family = Cp1252ToUtf8(face.GetString());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                  FcPatternDestroy);
    if (!match || result != FcResultMatch)
        return false;
    bool sameFamily = false;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (Lower(Utf8ToCp1252(reinterpret_cast<const char*>(value)).c_str()) == face)
            sameFamily = true;
    if (!sameFamily)
        return false;
    if (FcPatternGetString(match.get(), FC_FONTFORMAT, 0, &value) != FcResultMatch ||
        CString(reinterpret_cast<const char*>(value)) != "TrueType")
        return false;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &value) != FcResultMatch)
        return false;
    file = reinterpret_cast<const char*>(value);
    index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return true;
}

}  // namespace

bool LoadPdfTrueTypeFont(const char* face, bool bold, PdfTrueTypeFont& font)
{
    font = PdfTrueTypeFont();
    font.face = Lower(face).GetString();
    font.bold = bold;
    int index = 0;
    if (font.face.empty() || !FindFontFile(CString(font.face.c_str()), bold, font.file, index))
        return false;

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> libraryOwner(library, FT_Done_FreeType);
    FT_Face ft = nullptr;
    if (FT_New_Face(library, font.file.c_str(), index, &ft) != 0)
        return false;
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> faceOwner(ft, FT_Done_Face);
    // A collection file cannot be embedded whole as one font.
    if (!FT_IS_SFNT(ft) || !FT_IS_SCALABLE(ft) || ft->num_faces != 1 || ft->units_per_EM == 0)
        return false;
    const char* postScript = FT_Get_Postscript_Name(ft);
    if (!postScript || !*postScript)
        return false;
    // A name token of the file: no blanks or delimiters.
    for (const char* p = postScript; *p; ++p)
        if (*p > 32 && *p < 127 && !std::strchr("()<>[]{}/%#", *p))
            font.baseName += *p;
    if (font.baseName.empty())
        return false;

    const double em = ft->units_per_EM;
    auto scale = [em](long v) { return int(std::lround(v * 1000.0 / em)); };
    for (int c = 32; c < 256; ++c) {
        const FT_UInt glyph = FT_Get_Char_Index(ft, Cp1252ToUnicode(static_cast<unsigned char>(c)));
        if (glyph != 0 && FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE) == 0)
            font.widths[c - 32] = short(scale(ft->glyph->advance.x));
    }
    font.bbox[0] = scale(ft->bbox.xMin);
    font.bbox[1] = scale(ft->bbox.yMin);
    font.bbox[2] = scale(ft->bbox.xMax);
    font.bbox[3] = scale(ft->bbox.yMax);
    font.ascent = scale(ft->ascender);
    font.descent = scale(ft->descender);
    font.capHeight = font.ascent;
    int weight = bold ? 700 : 400;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        // A font whose licence forbids embedding stays out of the file.
        if ((os2->fsType & 0x000F) == 0x0002)
            return false;
        if (os2->version >= 2 && os2->sCapHeight > 0)
            font.capHeight = scale(os2->sCapHeight);
        if (os2->usWeightClass > 0)
            weight = os2->usWeightClass;
    }
    if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
        font.italicAngle = double(post->italicAngle) / 65536.0;
    // The usual estimate of the vertical stem from the weight class.
    font.stemV = 10 + 220 * (weight - 50) * (weight - 50) / (900 * 900);
    font.flags = 32;
    if (FT_IS_FIXED_WIDTH(ft))
        font.flags |= 1;
    if (font.italicAngle != 0 || (ft->style_flags & FT_STYLE_FLAG_ITALIC))
        font.flags |= 64;
    return true;
}
