/*
 * Holds one shared description of the program and derives version text, registry path, web
 * addresses and branded texts from it. The functions read that object at each call, so
 * FillForTarvelio has to run before them or they work with the header's defaults. Branding is
 * layered: BrandString loads a text, BrandTextCore swaps the company name, and BrandText then
 * swaps the web domains. In edition 0 both return the text as it came.
 */
#include "foundation/AppInfo.h"

#include "foundation/LeadingInt.h"
#include "foundation/Translate.h"
#include "platform/Resources.h"

namespace {

const char kMaker[] = "pelmarot";

CString Lower(const CString& text)
{
    CString lower(text);
    lower.MakeLower();
    return lower;
}

}  // namespace

CAppInfo& CAppInfo::Get()
{
    static CAppInfo info;
    return info;
}

void CAppInfo::FillForTarvelio()
{
    m_logoBitmapId = 226;
    m_versionStringId = 100;
    m_languageFile = "lang_tarvel10_de.ini";
    m_productName = "tarvelio";
    m_designFlag = 1;
    m_autoUpdate = 1;
    m_companionProgram = "tarvelioX.exe";
}

// The padding to three digits guarantees a digit before the point: 1011 gives "10.11", 5 gives
// "005" and then "0.05".
CString GetVersionText()
{
    CString number;
    LoadResourceString(static_cast<UINT>(CAppInfo::Get().m_versionStringId), number);
    CString text;
    text.Format("%03d", ReadLeadingInt(number.view()));
    text.Insert(text.GetLength() - 2, '.');
    return text;
}

CString GetUserRegistryPath(const char* productKey)
{
    const CAppInfo& info = CAppInfo::Get();
    // Edition 1 keeps the maker's company here even when a registry company is set.
    const CString company = info.m_edition >= 2 && !info.m_editionRegistryCompany.IsEmpty()
                                ? info.m_editionRegistryCompany
                                : CString("Pelmarot");
    CString path;
    path.Format("HKEY_CURRENT_USER/Software/%s/%s/%s", company.GetString(), productKey, productKey);
    return path;
}

CString GetHomepageUrl(const char* languageCode)
{
    CString url;
    url.FormatDynamic(CAppInfo::Get().m_homepageFormat, languageCode && *languageCode ? languageCode : "de");
    return url;
}

CString GetPartnerHomepageUrl()
{
    return CAppInfo::Get().m_partnerHomepageUrl;
}

CString GetUpdateServerUrl()
{
    return CAppInfo::Get().m_updateServerUrl;
}

CString BrandText(const CString& text)
{
    const CAppInfo& info = CAppInfo::Get();
    if (info.m_edition == 0)
        return text;
    const CString needle = CString(kMaker) + ".";
    CString result(text);
    int from = 0;
    for (;;) {
        // The search runs on a lower-case copy, but its position is applied to the original, so
        // both must keep the same length.
        const int p = Lower(result).Find(needle, from);
        if (p < 0)
            return result;
        int end = p + needle.GetLength();
        while (end < result.GetLength() && result[end] != ' ' && result[end] != '/' && result[end] != '\'')
            ++end;
        result.Delete(p, end - p);
        result.Insert(p, info.m_editionDomain);
        from = p + info.m_editionDomain.GetLength();  // never search the inserted text
    }
}

CString BrandTextCore(const CString& text)
{
    const CAppInfo& info = CAppInfo::Get();
    if (info.m_edition == 0)
        return text;
    CString result(text);
    // The follower is only matched, not deleted, so the blank or "-" stays behind the new name.
    for (const char* follower : {" ", "-"}) {
        const CString needle = CString(kMaker) + follower;
        int from = 0;
        for (;;) {
            const int p = Lower(result).Find(needle, from);
            if (p < 0)
                break;
            result.Delete(p, CString(kMaker).GetLength());
            result.Insert(p, info.m_editionCompany);
            from = p + info.m_editionCompany.GetLength();
        }
    }
    return BrandText(result);
}

CString BrandString(unsigned id)
{
    return BrandTextCore(LoadStringId(id));
}
