#pragma once
// TAN procedures, TAN media and the TAN request through which the FinTS
// engine and the TAN dialogs exchange one TAN step.
#include <atomic>
#include <cstdint>

#include "fints/FinChallenge.h"
#include "platform/CString.h"
#include "platform/ClassVector.h"

/// One TAN procedure of the bank.
class FinTanItem {
public:
    /// The procedure kinds of GetKind.
    enum Kind : int32_t {
        KIND_NONE = 0,
        KIND_MOBILE = 1,
        KIND_BESTSIGN = 2,
        KIND_HHD = 3,        ///< chipTAN
        KIND_HHD_OPT = 4,    ///< chipTAN optical or with a card reader
        KIND_MANUAL = 5,     ///< identification beginning with "M"
        KIND_Q = 6,
        KIND_DECOUPLED = 7,  ///< approval in a separate app
    };

    int32_t GetKey() const { return Nummer; }
    /// The kind by the identification (and the ZKA name); 0 for none.
    int32_t GetKind() const;
    /// Kind and version number of the identification; false for kind 0.
    bool Classify(int32_t& kind, int32_t& version) const;

    int32_t Nummer = 0;        ///< security function code
    CString Id;                ///< the bank's technical identification
    CString Name;              ///< display name
    int32_t MediumNoetig = 0;  ///< 1 when a TAN medium must be chosen
    int32_t Version = 0;       ///< HKTAN version for the procedure
    CString ZkaName;
};

/// The procedures by code; lookups that find nothing give an empty item.
class FinTanArray : public KeyVector<int32_t, FinTanItem> {
public:
    /// The item with \p code, searching from the end; the empty default
    /// item when there is none.
    FinTanItem& Find(int32_t code) { return FindLast(code); }
    /// Appends a copy of \p item; its index.
    int Add(const FinTanItem& item) { return AddCopy(item); }
    /// Removes the last item with \p code; false when there is none.
    bool Remove(int32_t code);
};

/// One TAN medium of the user (a phone, a TAN generator, an app).
class FinTanMediumItem {
public:
    CString Klasse;  ///< the medium class as the bank lists it
    CString Name;    ///< shown and sent back to the bank
};

using FinTanMediumList = ClassVector<FinTanMediumItem>;

/// The state of one TAN step: the engine fills it before it asks for a
/// TAN, the dialogs read it and write their answer into it. The three
/// status members are shared with the decoupled status poller.
class FinTanRequest {
public:
    FinTanRequest() { Clear(); }
    FinTanRequest(const FinTanRequest&) = delete;
    FinTanRequest& operator=(const FinTanRequest&) = delete;

    /// Empties challenge, texts and lists; procedure 999, numbers and flags 0.
    void Clear();

    FinChallenge Challenge;
    int32_t TanLaenge = 0;       ///< maximum TAN length
    int32_t Verfahren = 999;     ///< chosen procedure; the dialog may switch it
    CString TanMedium;           ///< chosen medium; the dialog may switch it
    FinTanArray VerfahrenListe;  ///< procedures the bank offers
    FinTanMediumList MedienListe;
    CString Tan;                 ///< the TAN the user entered
    std::atomic<uint8_t> StatusStop{0};   ///< asks the status poller to stop
    std::atomic<uint8_t> StatusLaeuft{0}; ///< 1 while the status poller runs
    std::atomic<int32_t> Status{0};       ///< 1 pending, 2 confirmed, 0 failed
    CString TanLabel;            ///< label of the TAN field ("_backname")
    int32_t VerfahrenVersion = 0;
};

/// Reads a version number at \p pos ("1.4" gives 14, scaled 140); \p pos is
/// left on the character that ended it.
int32_t ParseTanVersion(const CString& text, int& pos, bool scaled);
/// The TAN medium class a procedure asks for: "M", "G" or "A".
CString GetMediumKlasse(const FinTanItem& item);
/// Appends \p medium (now owned by \p list); its index.
int AddFinTanMediumItem(FinTanMediumList& list, FinTanMediumItem* medium);
/// Deep copies of the source items appended to the target.
bool CopyFinTanItems(FinTanArray& target, const FinTanArray& source);
bool CopyFinTanMediumItems(FinTanMediumList& target, const FinTanMediumList& source);
void DeleteAllFinTanItems(FinTanArray& list);
