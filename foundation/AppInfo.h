#pragma once
// What the program is: its description, its version text, its registry
// names and the brand texts that let another edition show its own name.
#include "platform/CString.h"

class CAppInfo {
public:
    /// The process-wide description, built on first use.
    static CAppInfo& Get();

    /// Sets the values of this program over the library defaults (the
    /// start-up calls it first thing).
    void FillForTarvelio();

    int m_logoBitmapId = 24589;
    int m_versionStringId = 29040;
    CString m_languageFile = "lang_mylib.ini";
    CString m_registryCompanyKey = "pelmarot";
    CString m_productName;
    // Product key of the registry profile (the application title, string
    // 57344): "Language", "DateFormat" and "Path" live under it.
    CString m_productKey = "Tarvelio10";
    int m_designFlag = 0;
    int m_edition = 0;  // 0 = the program's own edition
    CString m_updateProductId;
    int m_autoUpdate = 0;
    CString m_companionProgram;
    int m_cloudSwitch = 0;

    // Web addresses of the maker; "%s" takes the interface language's code.
    CString m_homepageFormat = "https://www.pelmarot.%s/";
    CString m_updateServerUrl = "https://www.pelmarot.de/update/";
    // Branding of another edition (edition not 0).
    CString m_editionDomain;           // replaces "pelmarot.de" and the like
    CString m_editionCompany;          // replaces the maker's name
    CString m_editionRegistryCompany;  // registry company of editions 2 and up
    CString m_partnerHomepageUrl;
    // Registry key of the partner's product, whose "Path" holds the folder
    // under which the partner edition keeps its data files.
    CString m_partnerRegistryKey;
    // Offset of the name scrambling that derives the password of encrypted
    // text archives; archives made elsewhere open only with the same value.
    int m_zipPasswordOffset = 37;

private:
    CAppInfo() = default;
};

/// The version number of the version string as "10.11" ("%03d" with a point
/// before the last two digits).
CString GetVersionText();

/// "HKEY_CURRENT_USER/Software/<company>/<product>/<product>".
CString GetUserRegistryPath(const char* productKey);

/// The maker's homepage for the language code ("de", "nl", "com", ...).
CString GetHomepageUrl(const char* languageCode);
CString GetPartnerHomepageUrl();
CString GetUpdateServerUrl();

/// In another edition, each web address of the maker ("pelmarot.de/...")
/// becomes the edition's domain; in edition 0 the text stays.
CString BrandText(const CString& text);
/// As BrandText, and the maker's name before a blank or "-" becomes the
/// edition's company name.
CString BrandTextCore(const CString& text);
/// BrandTextCore of string \p id.
CString BrandString(unsigned id);
