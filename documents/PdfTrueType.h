#pragma once
// A TrueType font of the system for the PDF writer: fontconfig finds the
// file of a face, FreeType reads its metrics and the advance widths of the
// Windows-1252 characters, and the writer embeds the whole file.
#include <string>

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
};

/// Looks up \p face (bold variant when \p bold) with fontconfig and reads
/// it with FreeType. False when fontconfig has no font of that family (it
/// offers a substitute then, which is not taken), when the file is no
/// single TrueType font, when its licence forbids embedding or when
/// FreeType cannot read it.
bool LoadPdfTrueTypeFont(const char* face, bool bold, PdfTrueTypeFont& font);

/// Width of \p c in 1/1000 em; 0 for the control characters below 32.
inline int PdfTrueTypeWidth(const PdfTrueTypeFont& font, unsigned char c)
{
    return c >= 32 ? font.widths[c - 32] : 0;
}
