/*
 * Finds an installed TrueType font for a face name and gathers what a PDF writer needs to declare
 * and embed it: the file, its PostScript name, advance widths, descriptor values and glyph names.
 * LoadPdfTrueTypeFont is the centre: fontconfig yields the file, FreeType reads it, and the code
 * page decides which character each byte stands for. The width and subset functions read the file
 * path that a successful load left in the font, so the load comes first. Code page tables are
 * built on first use and kept between calls behind a mutex.
 */
#include "documents/PdfTrueType.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <iconv.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "documents/PdfEditEngine.h"
#include "foundation/FileSystem.h"
#include "platform/CString.h"
#include "platform/Cp1252.h"

namespace {

// Null counts as empty. FindFontFile compares names in this trimmed, lower-case form, so both
// sides of its comparison have to come through here.
CString Lower(const char* s)
{
    CString text(s ? s : "");
    text.Trim();
    text.MakeLower();
    return text;
}

// The file of the family \p face: empty when fontconfig knows no font of
// that family or the one it has is not a TrueType file.
bool FindFontFile(const CString& face, bool bold, bool italic, std::string& file, int& index)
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
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // This call and the next must precede the match: they apply the configured substitution rules
    // and fill in the properties left open, which FcFontMatch relies on.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                  FcPatternDestroy);
    if (!match || result != FcResultMatch)
        return false;
    // FcFontMatch returns the nearest font it has, whatever its family, so the match's own names
    // are compared with the one asked for. A font can carry several family names, hence the loop.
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
    // The string belongs to the matched pattern, which is freed on return, so it is copied out
    // here.
    file = reinterpret_cast<const char*>(value);
    index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return true;
}

// Null means iconv is not asked: CodePageTable then fills the table from Windows-1252. Code page
// 1252 itself takes this way too.
const char* IconvName(int codePage)
{
    switch (codePage) {
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1257: return "CP1257";
    case 10000: return "MACINTOSH";
    default: return nullptr;
    }
}

// The 256 characters of a code page, read once through iconv.
const std::array<char32_t, 256>& CodePageTable(int codePage)
{
    static std::mutex mutex;
    static std::map<int, std::array<char32_t, 256>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(codePage);
    if (found != tables.end())
        return found->second;
    // Starts at zero, so a byte that iconv cannot convert keeps 0, which callers read as "no
    // character".
    std::array<char32_t, 256> table{};
    const char* name = IconvName(codePage);
    // Naming the byte order keeps a byte order mark out of the output, so one character is exactly
    // the four bytes assembled below.
    iconv_t cd = name ? iconv_open("UTF-32LE", name) : iconv_t(-1);
    for (int c = 0; c < 256; ++c) {
        if (cd == iconv_t(-1)) {
            table[size_t(c)] = Cp1252ToUnicode(static_cast<unsigned char>(c));
            continue;
        }
        char in = char(c);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        // Puts the converter back into its initial state, so that a byte it rejected cannot
        // influence the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // In CP1253 the byte 0xE1 comes out as B1 03 00 00 and is put together to 0x03B1, the
        // Greek alpha.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && outLeft == 0)
            table[size_t(c)] = char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    // The reference stays valid after the lock is gone: a std::map does not move its entries, and
    // none is erased here.
    return tables.emplace(codePage, table).first->second;
}

using FtLibrary = std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)>;
using FtFace = std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)>;

// The caller must declare library before face, so that the face is released first:
// FT_Done_FreeType destroys faces still open, and a later FT_Done_Face would touch freed memory.
bool OpenFace(const std::string& file, int index, FtLibrary& library, FtFace& face)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return false;
    library.reset(lib);
    FT_Face ft = nullptr;
    if (FT_New_Face(lib, file.c_str(), index, &ft) != 0)
        return false;
    face.reset(ft);
    return true;
}

// Advance in 1/1000 em: 1139 units in a font of 2048 units per em give 556. Glyph 0 is the font's
// missing-character glyph and counts as no glyph. The caller has to rule out units_per_EM 0, the
// divisor.
int GlyphWidth(FT_Face ft, FT_UInt glyph)
{
    if (glyph == 0 || FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE) != 0)
        return 0;
    return int(std::lround(ft->glyph->advance.x * 1000.0 / ft->units_per_EM));
}

}  // namespace

char32_t CodePageToUnicode(int codePage, unsigned char c)
{
    return CodePageTable(codePage)[c];
}

// Both outputs get their Windows-1252 defaults before anything is tested, so they are set on a -1
// return as well. "Arial Greek" contains "arial " and ends in " greek": the face becomes "Arial",
// the code page 1253, the value 3, and 0 is returned.
int SplitCodePageFace(std::string& face, int& codePage, int* codePageValue)
{
    struct Ending { const char* text; int codePage; int value; };
    static constexpr Ending kEndings[] = {{" greek", 1253, 3}, {" tur", 1254, 4},   {" cyr", 1251, 12},
                                          {" baltic", 1257, 11}, {" ce", 1250, 9}};
    struct Name { const char* text; int font; };
    static constexpr Name kNames[] = {{"courier new ", 4}, {"arial ", 0}, {"times new roman ", 2}};
    codePage = 1252;
    if (codePageValue)
        *codePageValue = 2;
    CString lower(face.c_str());
    lower.MakeLower();
    int font = -1;
    for (const Name& name : kNames)
        if (lower.Find(name.text) >= 0)
            font = name.font;
    if (font < 0)
        return -1;
    for (const Ending& ending : kEndings) {
        const int n = int(std::strlen(ending.text));
        if (lower.GetLength() >= n && lower.Right(n) == ending.text) {
            // The ending is stored with its leading blank, so the shortened face keeps no blank at
            // its end.
            face.resize(face.size() - size_t(n));
            codePage = ending.codePage;
            if (codePageValue)
                *codePageValue = ending.value;
            return font;
        }
    }
    return -1;
}

bool LoadPdfStandardSubstitute(const char* baseName, PdfTrueTypeFont& font)
{
    CString name(baseName ? baseName : "");
    name.MakeLower();
    name.Remove(' ');
    name.Remove('-');
    name.Remove(',');
    const char* family = nullptr;
    std::string rest;
    struct Family { const char* prefix; const char* liberation; };
    static constexpr Family kFamilies[] = {
        {"helvetica", "Liberation Sans"}, {"arial", "Liberation Sans"},        {"timesnewroman", "Liberation Serif"},
        {"times", "Liberation Serif"},    {"couriernew", "Liberation Mono"}, {"courier", "Liberation Mono"}};
    // The first matching prefix wins, so "timesnewroman" has to stand before "times" and
    // "couriernew" before "courier"; otherwise "new" would be left over and the name refused
    // below.
    for (const Family& f : kFamilies) {
        const int n = int(std::strlen(f.prefix));
        if (name.Left(n) == f.prefix) {
            family = f.liberation;
            rest = name.Mid(n).GetString();
            break;
        }
    }
    if (!family)
        return false;
    // What may follow the family: the style words and "mt"/"ps" of the
    // Windows names.
    for (const char* noise : {"psmt", "mt", "ps", "roman", "regular"})
        for (size_t at; (at = rest.find(noise)) != std::string::npos;)
            rest.erase(at, std::strlen(noise));
    // The style is read before its words are erased; only then does an empty rest prove that
    // nothing but family and style was named. "Arial,Bold" leaves "bold" here, then nothing.
    const bool bold = rest.find("bold") != std::string::npos;
    const bool italic = rest.find("italic") != std::string::npos || rest.find("oblique") != std::string::npos;
    for (const char* word : {"bold", "italic", "oblique"})
        for (size_t at; (at = rest.find(word)) != std::string::npos;)
            rest.erase(at, std::strlen(word));
    if (!rest.empty())
        return false;   // a face of its own (Helvetica Narrow ...), not the standard one
    return LoadPdfTrueTypeFont(family, bold, font, 1252, italic);
}

std::vector<int> PdfTrueTypeGlyphWidths(const PdfTrueTypeFont& font, const std::vector<std::string>& names,
                                        const std::vector<char32_t>& unicodes)
{
    std::vector<int> widths(256, 0);
    FtLibrary library(nullptr, FT_Done_FreeType);
    FtFace face(nullptr, FT_Done_Face);
    // Face 0 is enough because LoadPdfTrueTypeFont accepts only files with a single face. If the
    // file cannot be opened, the 256 zeros are returned.
    if (!OpenFace(font.file, 0, library, face) || face->units_per_EM == 0)
        return widths;
    for (size_t c = 0; c < 256; ++c) {
        FT_UInt glyph = 0;
        if (c < names.size() && !names[c].empty())
            glyph = FT_Get_Name_Index(face.get(), names[c].c_str());
        // The character is tried only when the name gave no glyph. Either list may be shorter than
        // 256 entries.
        if (glyph == 0 && c < unicodes.size() && unicodes[c] != 0)
            glyph = FT_Get_Char_Index(face.get(), unicodes[c]);
        widths[c] = GlyphWidth(face.get(), glyph);
    }
    return widths;
}

// The font is reset first, so on false it holds only what was read up to the failing step and must
// not be used.
bool LoadPdfTrueTypeFont(const char* face, bool bold, PdfTrueTypeFont& font, int codePage, bool italic)
{
    font = PdfTrueTypeFont();
    font.face = Lower(face).GetString();
    font.bold = bold;
    font.italic = italic;
    // Code pages without an iconv name, and Mac Roman, become 1252, so the stored value can differ
    // from the one passed in.
    font.codePage = IconvName(codePage) && codePage != 10000 ? codePage : 1252;
    int index = 0;
    if (font.face.empty() || !FindFontFile(CString(font.face.c_str()), bold, italic, font.file, index))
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
    // The widths array begins at byte 32, hence the offset. A byte without character or glyph
    // keeps width 0.
    for (int c = 32; c < 256; ++c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const char32_t ch = CodePageToUnicode(font.codePage, byte);
        const FT_UInt glyph = ch ? FT_Get_Char_Index(ft, ch) : 0;
        if (glyph != 0 && FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE) == 0)
            font.widths[c - 32] = short(scale(ft->glyph->advance.x));
        // The bytes whose character is not Windows-1252's are named for the
        // reader by the font's own glyph names.
        char glyphName[64] = {};
        if (font.codePage != 1252 && c >= 128 && glyph != 0 && ch != Cp1252ToUnicode(byte) &&
            FT_HAS_GLYPH_NAMES(ft) && FT_Get_Glyph_Name(ft, glyph, glyphName, sizeof glyphName) == 0 &&
            glyphName[0] && std::strpbrk(glyphName, " ()<>[]{}/%#") == nullptr)
            font.differences.emplace_back(c, glyphName);
    }
    font.bbox[0] = scale(ft->bbox.xMin);
    font.bbox[1] = scale(ft->bbox.yMin);
    font.bbox[2] = scale(ft->bbox.xMax);
    font.bbox[3] = scale(ft->bbox.yMax);
    font.ascent = scale(ft->ascender);
    font.descent = scale(ft->descender);
    font.capHeight = font.ascent;
    // The style asked for counts until the OS/2 table gives a weight class. It feeds stemV below,
    // in integer arithmetic: 400 gives 10 + 33 = 43, and 700 gives 10 + 114 = 124.
    int weight = bold ? 700 : 400;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        // A font whose licence forbids embedding stays out of the file.
        if ((os2->fsType & 0x000F) == 0x0002)
            return false;
        // The field exists from table version 2 on; otherwise the ascent set above stays as the
        // cap height.
        if (os2->version >= 2 && os2->sCapHeight > 0)
            font.capHeight = scale(os2->sCapHeight);
        if (os2->usWeightClass > 0)
            weight = os2->usWeightClass;
    }
    // The angle is stored as 16.16 fixed point, so -786432 means -12 degrees.
    if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST)))
        font.italicAngle = double(post->italicAngle) / 65536.0;
    // The usual estimate of the vertical stem from the weight class.
    font.stemV = 10 + 220 * (weight - 50) * (weight - 50) / (900 * 900);
    // The flags add up: a slanted fixed-pitch font gets 32 + 1 + 64 = 97.
    font.flags = 32;
    if (FT_IS_FIXED_WIDTH(ft))
        font.flags |= 1;
    if (font.italicAngle != 0 || (ft->style_flags & FT_STYLE_FLAG_ITALIC))
        font.flags |= 64;
    return true;
}

std::string SubsetPdfTrueTypeFont(const PdfTrueTypeFont& font, int codePage)
{
    // Without the module the font is embedded whole: a larger file, but
    // the same one to read.
    const IPdfEditEngine* engine = FindPdfEditEngine();
    std::string data;
    if (!engine || !ReadWholeFile(CString(font.file.c_str()), data) || data.empty())
        return std::string();
    // Bytes without a character are left out. The code page is the parameter, not font.codePage,
    // so the caller must pass the one its text is encoded in.
    std::vector<char32_t> codePoints;
    for (int c = 32; c < 256; ++c)
        if (const char32_t ch = CodePageToUnicode(codePage, static_cast<unsigned char>(c)))
            codePoints.push_back(ch);
    return engine->SubsetFont(data, codePoints);
}

// Equal data gives an equal tag. Different data can still share one, as six letters allow only
// 26^6 = 308915776 tags.
std::string PdfSubsetTag(const std::string& data)
{
    uint32_t hash = 2166136261u;
    // The cast keeps bytes from 128 up from being sign-extended, which would make the hash depend
    // on whether char is signed.
    for (const char c : data)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string tag;
    // Takes base-26 digits from the lowest up: a hash of 80 would give C (80 % 26 = 2), D (80 / 26
    // = 3) and then four times A.
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag + "+";
}
