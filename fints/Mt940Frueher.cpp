#include "fints/Mt940Frueher.h"

#include <algorithm>
#include <string>

namespace {

// The line from \p at of \p text (without its CR LF; at most \p most bytes).
std::string_view ZeileAb(std::string_view text, size_t at, size_t most = std::string_view::npos)
{
    const size_t ende = text.find("\r\n", at);
    return text.substr(at, std::min(ende == std::string_view::npos ? text.size() - at : ende - at, most));
}

// Whether the line from \p at begins a field of a statement, whole or as a
// tag cut by a line end: where the reading that joins pages only before a
// field put a line end between them.
bool BeginntFeld(std::string_view text, size_t at)
{
    const std::string_view zeile = ZeileAb(text, at, 5);
    if (IsMt940Feldanfang(zeile))
        return IsMt940AuszugTag(GetMt940Tag(zeile.substr(1, zeile.find(':', 1) - 1)));
    const std::string_view ganz = ZeileAb(text, at);
    if (ganz.size() > 4 || at + ganz.size() + 2 > text.size())
        return false;
    const std::string_view darunter = ZeileAb(text, at + ganz.size() + 2, 5);
    return GetMt940TagSchnitt(ganz, darunter, true) >= 0;
}

// The statement with a line end put in where the reading joined two pages
// by one; \p eingefuegt gets their places in the result, ascending.
std::string MitFugen(std::string text, const std::vector<size_t>& seiten, Mt940Lesart lesart,
                     std::vector<size_t>& eingefuegt)
{
    std::vector<size_t> fugen;
    for (const size_t f : seiten) {
        if (f == 0 || f >= text.size() || text[f - 1] == '\n' || (text[f - 1] == '\r' && text[f] == '\n'))
            continue;
        if (lesart == Mt940Lesart::ZeilenFugen || BeginntFeld(text, f))
            fugen.push_back(f);
    }
    if (fugen.empty())
        return text;
    std::string out;
    out.reserve(text.size() + 2 * fugen.size());
    size_t von = 0;
    for (const size_t f : fugen) {
        out.append(text, von, f - von);
        eingefuegt.push_back(out.size());
        out += "\r\n";
        von = f;
    }
    out.append(text, von);
    return out;
}

// The details of the turnover at \p stelle as one text, its lines joined
// as every reading joined them; empty when it has none.
std::string Details(std::string_view text, const Mt940Stelle& stelle)
{
    const size_t ende = std::min(stelle.ende, text.size());
    if (stelle.at >= ende)
        return {};
    const std::string_view umsatz = text.substr(0, ende);
    std::string details;
    bool drin = false;
    for (size_t at = stelle.at + ZeileAb(umsatz, stelle.at).size() + 2; at < umsatz.size();) {
        const std::string_view zeile = ZeileAb(umsatz, at);
        size_t naechste = at + zeile.size() + 2;
        if (zeile.find_first_not_of(" \t") == std::string_view::npos || zeile == "-") {
            if (drin)
                break;   // the end of the field
        } else if (drin) {
            details.append(zeile);
        } else if (zeile.starts_with(":86:")) {
            details.assign(zeile.substr(4));
            drin = true;
        } else if (IsMt940TagAnfang(zeile) && naechste < umsatz.size()) {
            // ":" and "86:..." below it
            const std::string_view darunter = ZeileAb(umsatz, naechste);
            if (GetMt940TagSchnitt(zeile, darunter.substr(0, 5), true) == 86) {
                std::string ganz(zeile);
                ganz.append(darunter);
                details.assign(ganz, ganz.find(':', 1) + 1);
                drin = true;
                naechste += darunter.size() + 2;
            }
        }
        at = naechste;
    }
    return drin ? details : std::string();
}

// The turnover field at \p at as one line, its tag as a line end may have
// cut it joined again.
std::string Umsatzfeld(std::string_view text, size_t at)
{
    std::string feld;
    for (bool erste = true; at < text.size(); erste = false) {
        const std::string_view zeile = ZeileAb(text, at);
        if (!erste && (IsMt940Feldanfang(zeile) || zeile.find_first_not_of(" \t") == std::string_view::npos ||
                       zeile == "-"))
            break;
        feld.append(zeile);
        at += zeile.size() + 2;
    }
    return feld.starts_with(":61:") ? feld : std::string();
}

void LiesWeiter(std::string_view text, const std::vector<Mt940Stelle>& gesucht,
                const std::function<void(size_t, const Mt940Satz&)>& gelesen)
{
    for (size_t k = 0; k < gesucht.size(); ++k) {
        if (gesucht[k].ende >= text.size())
            continue;
        const std::string details = Details(text, gesucht[k]);
        const std::string unten = Umsatzfeld(text, gesucht[k].ende);
        if (details.empty() || unten.empty())
            continue;
        Mt940Satz satz;
        CMt940Parser::ParseDetails(CString(details + unten), satz);
        satz.m_kind = Mt940Satz::KIND_UMSATZ;
        satz.m_at = gesucht[k].at;
        gelesen(k, satz);
    }
}

}  // namespace

std::vector<Mt940Lesart> GetMt940Lesarten(bool seiten)
{
    if (!seiten)
        return {Mt940Lesart::Schnitte, Mt940Lesart::Zeilen, Mt940Lesart::Weiter};
    // Those of the pages as they came first: a line end between pages put
    // the same text apart only where the page ended, which the bank may
    // choose otherwise each time.
    return {Mt940Lesart::Schnitte, Mt940Lesart::Zeilen, Mt940Lesart::SchnitteFugen, Mt940Lesart::ZeilenFugen,
            Mt940Lesart::Weiter};
}

void LiesMt940Frueher(std::string_view bytes, const std::vector<size_t>& seiten, Mt940Lesart lesart,
                      const std::vector<Mt940Stelle>& gesucht,
                      const std::function<void(size_t, const Mt940Satz&)>& gelesen)
{
    if (gesucht.empty() || bytes.empty())
        return;
    if (lesart == Mt940Lesart::Weiter) {
        LiesWeiter(GetMt940MitCrLf(bytes.data(), bytes.size()), gesucht, gelesen);
        return;
    }
    const bool fugen = lesart == Mt940Lesart::ZeilenFugen || lesart == Mt940Lesart::SchnitteFugen;
    const bool schnitte = lesart == Mt940Lesart::Schnitte || lesart == Mt940Lesart::SchnitteFugen;
    std::vector<size_t> stellen = fugen ? seiten : std::vector<size_t>();
    std::vector<size_t> eingefuegt;
    const std::string text =
        MitFugen(GetMt940MitCrLf(bytes.data(), bytes.size(), &stellen), stellen, lesart, eingefuegt);
    // A place of this text as today's reading has it: without the line ends
    // put in before it.
    const auto heute = [&eingefuegt](size_t at) {
        const auto davor = std::upper_bound(eingefuegt.begin(), eingefuegt.end(), at) - eingefuegt.begin();
        return at - 2 * size_t(davor);
    };

    // The turnovers of the statement being read: those of an interim
    // report were never stored.
    std::vector<std::pair<size_t, Mt940Satz>> block;
    bool zwischenbericht = false;
    const auto blockEnde = [&] {
        if (!zwischenbericht)
            for (const auto& [at, satz] : block) {
                const auto it = std::lower_bound(gesucht.begin(), gesucht.end(), at,
                                                 [](const Mt940Stelle& g, size_t a) { return g.at < a; });
                if (it != gesucht.end() && it->at == at)
                    gelesen(size_t(it - gesucht.begin()), satz);
            }
        block.clear();
        zwischenbericht = false;
    };
    // The turnover field still without its details, and the field being read.
    bool offen = false;
    size_t umsatzAt = 0;
    int tag = -1;
    size_t feldAt = 0;
    std::string wert;
    const auto umsatz = [&](const Mt940Satz* details) {
        if (!offen)
            return;
        auto& [at, satz] = block.emplace_back(umsatzAt, Mt940Satz());
        if (details)
            satz = *details;
        satz.m_kind = Mt940Satz::KIND_UMSATZ;
        satz.m_at = at;
        offen = false;
    };
    const auto feldEnde = [&] {
        switch (tag) {
        case 61:
            umsatz(nullptr);   // a turnover without details
            offen = true;
            umsatzAt = feldAt;
            break;
        case 86:
            if (offen) {
                Mt940Satz details;
                CMt940Parser::ParseDetails(CString(wert.data(), int(wert.size())), details);
                umsatz(&details);
            }
            break;
        case 20:
            umsatz(nullptr);
            blockEnde();
            break;
        case 60:
        case 62:
            umsatz(nullptr);
            break;
        case 13:
        case 34:
        case 90:
            zwischenbericht = true;
            break;
        default:
            break;   // a field the readings passed over
        }
        tag = -1;
        wert.clear();
    };

    for (size_t at = 0; at < text.size();) {
        const std::string_view zeile = ZeileAb(text, at);
        const size_t naechste = at + zeile.size() + 2;
        if (zeile.find_first_not_of(" \t") == std::string_view::npos || zeile == "-") {
            feldEnde();
        } else if (IsMt940Feldanfang(zeile)) {
            feldEnde();
            const size_t doppelpunkt = zeile.find(':', 1);
            tag = GetMt940Tag(zeile.substr(1, doppelpunkt - 1));
            feldAt = heute(at);
            wert.assign(zeile.substr(doppelpunkt + 1));
        } else if (schnitte && IsMt940TagAnfang(zeile) && naechste < text.size()) {
            // A tag a line end cuts: the two lines make it.
            const std::string_view darunter = ZeileAb(text, naechste);
            if (GetMt940TagSchnitt(zeile, darunter.substr(0, 5), true) >= 0) {
                feldEnde();
                std::string ganz(zeile);
                ganz.append(darunter);
                const size_t doppelpunkt = ganz.find(':', 1);
                tag = GetMt940Tag(std::string_view(ganz).substr(1, doppelpunkt - 1));
                feldAt = heute(at);
                wert.assign(ganz, doppelpunkt + 1);
                at = naechste + darunter.size() + 2;
                continue;
            }
            if (tag >= 0)
                wert.append(zeile);
        } else if (tag >= 0) {
            wert.append(zeile);   // the field goes on
        }
        at = naechste;
    }
    feldEnde();
    umsatz(nullptr);
    blockEnde();
}
