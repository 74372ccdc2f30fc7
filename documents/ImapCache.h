#pragma once
// The folder where the documents inbox keeps downloaded attachments: one
// per account, mailbox folder and UIDVALIDITY of that folder, below the
// program's tmp folder ("tmp/mail/<account>/<folder>/<uidvalidity>/"). A uid
// names a mail only together with its folder and the folder's UIDVALIDITY;
// when the server gives the folder a new UIDVALIDITY, the files kept for the
// old one are deleted, so that another mail's document is never shown.
#include <cstdint>
#include <vector>

#include "platform/CString.h"

/// The cache folder of \p konto and \p folder for the UIDVALIDITY last seen
/// (this run or an earlier one), with a trailing separator. "0" stands for
/// a folder never selected: nothing is ever found there.
CString GetImapCacheFolder(const CString& konto, const CString& folder);
/// Notes the folder's UIDVALIDITY; when it differs from the one noted
/// before, the files of the old one are deleted. True when it changed.
bool SetImapCacheValidity(const CString& konto, const CString& folder, uint32_t validity);
/// The UIDVALIDITY noted for the folder; 0 when none.
uint32_t GetImapCacheValidity(const CString& konto, const CString& folder);

/// The uids of \p folder already looked at under its current UIDVALIDITY
/// (a new UIDVALIDITY forgets them with the files), ascending.
std::vector<uint32_t> LoadImapSeenUids(const CString& konto, const CString& folder);
/// Keeps \p uids (ascending) as the ones looked at; false when it could not.
bool SaveImapSeenUids(const CString& konto, const CString& folder, const std::vector<uint32_t>& uids);
