#pragma once
// A TrueType font of the system for the PDF writer: fontconfig finds the
// file of a face, FreeType reads its metrics and the advance widths of the
// characters of its code page (Windows-1252 unless a Greek, Turkish,
// Cyrillic, Baltic or Central European face was asked for), and the writer
// embeds the whole file.
#include <string>
#include <vector>

struct PdfTrueTypeFont {
    std::string face;          ///< the face as asked for, lower case
    bool bold = false;
    std::string file;          ///< the font file fontconfig found
    std::string baseName;      ///< PostScript name, the font's /BaseFont
    short widths[224] = {};    ///< advance widths of 32..255 in 1/1000 em
    int flags = 32;            ///< font descriptor flags (non-symbolic, fixed pitch, italic)
    int bbox[4] = {};
    int ascent = 0, descent = 0, capHeight = 0, stemV = 80;
    double italicAngle = 0;
    bool used = false;         ///< a text drew with it (only then is it declared)
    bool italic = false;
    int codePage = 1252;       ///< Windows code page of the bytes drawn with it
    /// Glyph names of the bytes 128..255 whose character differs from
    /// Windows-1252 (the font's /Differences); empty for code page 1252.
    std::vector<std::pair<int, std::string>> differences;
};

/// Looks up \p face (bold variant when \p bold) with fontconfig and reads
/// it with FreeType. False when fontconfig has no font of that family (it
/// offers a substitute then, which is not taken), when the file is no
/// single TrueType font, when its licence forbids embedding or when
/// FreeType cannot read it.
/// \p codePage (1250, 1251, 1252, 1253, 1254 or 1257) is the code page of
/// the bytes drawn with the font: the widths and /Differences follow it.
bool LoadPdfTrueTypeFont(const char* face, bool bold, PdfTrueTypeFont& font, int codePage = 1252,
                         bool italic = false);

/// The metric-compatible Liberation font that is embedded in place of the
/// standard font \p baseName (Helvetica, Times-BoldItalic, Courier-Oblique,
/// Arial,Bold, TimesNewRoman ...). False for Symbol and ZapfDingbats, for
/// other names and when the system lacks the Liberation fonts.
bool LoadPdfStandardSubstitute(const char* baseName, PdfTrueTypeFont& font);

/// The standard font (0 Helvetica, 2 Times, 4 Courier, as CPdfWriter's
/// kFontNames) whose face a code-page face such as "Arial greek" names, with
/// the code page of its ending cut off into \p face; -1 (face unchanged)
/// when the face has no such ending. \p codePageValue is the value the
/// older print code passes for it: 3 Greek, 4 Turkish, 12 Cyrillic,
/// 11 Baltic, 9 Central European, 2 any other.
int SplitCodePageFace(std::string& face, int& codePage, int* codePageValue = nullptr);

/// The character of byte \p c in Windows code page \p codePage (10000 for
/// Mac Roman); 0 when it has none.
char32_t CodePageToUnicode(int codePage, unsigned char c);

/// Widths (1/1000 em) of the glyphs of \p font for the 256 codes of a
/// simple font: by glyph name where \p names has one, else by the
/// character in \p unicodes; 0 where the font has neither.
std::vector<int> PdfTrueTypeGlyphWidths(const PdfTrueTypeFont& font, const std::vector<std::string>& names,
                                        const std::vector<char32_t>& unicodes);

/// Width of \p c in 1/1000 em; 0 for the control characters below 32.
inline int PdfTrueTypeWidth(const PdfTrueTypeFont& font, unsigned char c)
{
    return c >= 32 ? font.widths[c - 32] : 0;
}

/// The font file of \p font cut down to the glyphs of the characters its
/// code page (\p codePage: 1252, 10000 for Mac Roman, or the font's own)
/// can address, with their names and metrics (HarfBuzz's subsetter, in the
/// module of PdfEditEngine.h); "" when it cannot be cut or the module is
/// missing (the whole file is embedded then).
std::string SubsetPdfTrueTypeFont(const PdfTrueTypeFont& font, int codePage);
/// The tag "ABCDEF+" that names a subset of \p baseName, made from \p data.
std::string PdfSubsetTag(const std::string& data);
