#pragma once
// How earlier versions of the program read the details of a statement's
// turnovers, where they read them otherwise than today: so that a turnover
// an earlier version stored is known again when the same statement comes
// once more, by reading its bytes as that version did, never by a looser
// comparison of texts.
//
// Earlier versions knew no grammar of a statement: a line that began like
// a field (":26:", ":21:" of a time that a line end wrapped in a purpose)
// was one, and the details above it ended there; a field they knew nothing
// of was passed over. The oldest took a tag that a line end cut (":" and
// "86:..." below it) for text of the field above; later ones read it as the
// tag the two lines make. Pages came joined as the bank sent them, then with
// a line end wherever a page ended without one, then with one only where the
// next page began a field or a cut tag.
//
// Day, amount and the turnover field itself were read as today: a turnover
// is the one whose ":61:" begins at the same place of the statement.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "fints/Mt940Parser.h"

enum class Mt940Lesart {
    /// A line that begins like a field is one; a cut tag is text of the
    /// field above.
    Zeilen,
    /// As Zeilen, a line end between two pages where the first ends without
    /// one.
    ZeilenFugen,
    /// A line that begins like a field is one; a cut tag is the tag the two
    /// lines make.
    Schnitte,
    /// As Schnitte, a line end between two pages where the second begins a
    /// field of a statement or a cut tag and the first ends without one.
    SchnitteFugen,
    /// What Zeilen made of the details where a line end, wherever a bank's
    /// line or a page ended, cut the tag of the turnover field below them:
    /// the details ran on with that field's text, its tag joined again. Its
    /// texts hold that whole field, as no other transaction's do.
    Weiter,
};

/// A turnover of today's reading: where its ":61:" begins (Mt940Satz::m_at),
/// and where the record after it (turnover or balance) begins, npos for
/// none.
struct Mt940Stelle {
    size_t at;
    size_t ende;
};

/// Reads \p bytes, a statement whose pages begin at \p seiten (places in
/// \p bytes, ascending; none for a file), as \p lesart did. For each
/// turnover of \p gesucht (ascending) that the reading makes, \p gelesen
/// gets the index in \p gesucht and the turnover with the texts of its
/// details (booking code, booking text, purpose, name, the other party's
/// account and bank) as that reading gave them. Other turnovers, balances
/// and damage are not looked at: where an earlier version refused a
/// statement, it stored nothing of it.
void LiesMt940Frueher(std::string_view bytes, const std::vector<size_t>& seiten, Mt940Lesart lesart,
                      const std::vector<Mt940Stelle>& gesucht,
                      const std::function<void(size_t, const Mt940Satz&)>& gelesen);

/// The readings to try, those of the same bytes first: those of a file, or
/// with \p seiten of a statement fetched in pages.
std::vector<Mt940Lesart> GetMt940Lesarten(bool seiten);
