#pragma once
// CamtFrueher: a camt.052 document read as the program read it before it
// read XML as XML: the whole document in the code page unless "UTF-8"
// stood anywhere in it, every entity but the five of XML and every
// character reference read as a blank, and a CDATA section, comment or
// processing instruction inside the root taken for an element that opens,
// so that the elements after it stood one level deeper and the entries
// after it were not read at all. Turnovers stored from such a reading are
// known again by it.
//
// Only a document that may read otherwise is read again (LiestAnders), and
// of it only the entries whose own bytes read otherwise keep a record, so
// that an ordinary document costs one look at its bytes and nothing more.
#include <atomic>
#include <string_view>
#include <vector>

#include "foundation/JsonValue.h"

class CamtFrueher {
public:
    /// False when the program read \p xml before as it reads it now: no
    /// byte above 0x7F that it read in another encoding, no entity other
    /// than &quot; &apos; &lt; &gt; &amp;, no CDATA section, comment or
    /// processing instruction inside the root element.
    static bool LiestAnders(std::string_view xml);

    /// Reads \p xml as before. Nothing is kept when the earlier reading
    /// refused it (a turnover of it was never stored), nor when \p stop is
    /// set while it reads.
    void Lies(std::string_view xml, const std::atomic<bool>* stop = nullptr);

    /// The record (as CamtParser::ParseEntry makes one) the earlier reading
    /// made of entry \p entry of report \p report (both counted from 0 in
    /// document order, every Ntry of a Rpt counted); null when that entry
    /// read as it reads now, or was not read then.
    const XJsonValue* GetEntry(int report, int entry) const;

private:
    struct Eintrag {
        int entry;
        XJsonValue record;
    };
    int m_report = -1;               // the report the earlier reading read (the last)
    std::vector<Eintrag> m_eintraege;
};
