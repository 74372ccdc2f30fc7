#pragma once
// XJsonValue: the program's tree-shaped data value. Two rules differ from a
// general JSON library: numbers are 32-bit integers and a number written
// with a fraction is an amount in hundredths (never floating point); and a
// lookup that finds nothing returns a value of kind invalid instead of
// failing, so chains of lookups need no test in between.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

class ByteArray;
class XJsonValue;

/// The kinds of a value; the numbers are also the kind bytes of the binary form.
enum XJsonType : int32_t {
    JSON_EMPTY = 0,
    JSON_NULL = 1,
    JSON_INT = 2,
    JSON_BOOL = 3,
    JSON_STRING = 4,
    JSON_AMOUNT = 5,  ///< hundredths
    JSON_ARRAY = 6,
    JSON_OBJECT = 7,
    JSON_INVALID = 8,  ///< result of a failed lookup
};

/// The owning list of the elements of an array or the members of an object.
class XJsonArray {
public:
    XJsonArray() = default;
    XJsonArray(const XJsonArray&) = delete;
    XJsonArray& operator=(const XJsonArray&) = delete;
    virtual ~XJsonArray();

    int GetSize() const { return static_cast<int>(m_items.size()); }
    /// The element at \p i; null when out of range.
    XJsonValue* GetAt(int i) const;
    /// Appends \p value and takes it over; returns its index, or -1 when
    /// \p value is null or memory runs out (the value is then deleted).
    int Add(XJsonValue* value);
    /// Appends deep copies of all elements of \p other; false when memory ran out.
    bool CopyFrom(const XJsonArray& other);
    /// Index of the last element named exactly \p name; -1 when none.
    int FindMember(const char* name) const;
    void RemoveAt(int i);

private:
    std::vector<std::unique_ptr<XJsonValue>> m_items;
};

/// What one read of a text may build, and whether a read stopped there.
/// Every read is bounded: the JSON and the XML reader count the bytes their
/// values take in memory (each value's node, its place in its list, its
/// texts), so that a text of millions of tiny values or empty elements,
/// which takes some fifty times its own bytes, is refused instead of taking
/// gigabytes. A caller may narrow the bound, or count the values as well.
struct XJsonLimit {
    /// The bytes a read builds unless its caller says otherwise: twice the
    /// largest reply any service may send (the cloud's 128 MiB), so that the
    /// texts of every real answer fit whole, while tiny values stop at some
    /// two million of them.
    static constexpr size_t kDefaultBytes = 256 * 1024 * 1024;
    /// The default every read takes; the tests lower it.
    static std::atomic<size_t> s_defaultBytes;

    /// The most values (array elements, object members and XML elements at
    /// every depth).
    size_t maxValues = SIZE_MAX;
    size_t maxBytes = s_defaultBytes.load();
    /// Ends the JSON reader's read soon after it is set, a UTF-8 text's
    /// conversion included (borrowed; null: none): the read fails, as one
    /// that a caller no longer wants.
    const std::atomic<bool>* stop = nullptr;
    bool reached = false;
    /// The bytes the read built, counted as the bound counts them.
    size_t built = 0;
};

class XJsonValue {
public:
    XJsonValue() = default;
    /// A string holding a copy of \p text; null gives kind null.
    XJsonValue(const char* text);
    XJsonValue(const CString& text) : XJsonValue(text.GetString()) {}
    XJsonValue(const XJsonValue& other) { Assign(other); }
    XJsonValue(XJsonValue&& other) noexcept = default;
    XJsonValue& operator=(const XJsonValue& other) { if (this != &other) Assign(other); return *this; }
    XJsonValue& operator=(XJsonValue&& other) noexcept = default;
    ~XJsonValue() = default;

    static XJsonValue FromInt(int32_t value);
    static XJsonValue FromBool(bool value);
    static XJsonValue FromAmount(int32_t hundredths);
    /// A new empty value on the heap; null when memory runs out.
    static XJsonValue* New();

    /// The value of kind invalid that failed lookups return. There is one
    /// per thread; every failed lookup resets it, so what a caller writes
    /// into it never lasts.
    static XJsonValue& Invalid();

    // --- reading --------------------------------------------------------
    XJsonType GetType() const { return m_type; }
    bool IsInvalid() const { return m_type == JSON_INVALID; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    /// The text of a string (empty for other kinds).
    const CString& GetText() const { return m_text; }
    int GetCount() const { return m_children ? m_children->GetSize() : 0; }
    /// The child at \p index; the invalid value when there is none.
    XJsonValue& GetAt(int index) const;
    int FindMember(const char* name) const;
    /// The last member named \p name; the invalid value when there is none.
    XJsonValue& GetMember(const char* name) const;
    XJsonValue& operator[](const char* name) const { return GetMember(name); }
    XJsonValue& operator[](int index) const { return GetAt(index); }
    bool HasMember(const char* name) const;
    /// A string read as a decimal integer; every other kind its int value.
    int32_t GetInt() const;
    /// The integer exactly, where 32 bits are too few: a number read from a
    /// text as it was written (its int value wraps), a string's leading
    /// integer; every other kind its int value. False, \p out unchanged,
    /// when it does not fit 64 bits either.
    bool GetInt64(int64_t& out) const;
    bool GetBool() const { return GetInt() == 1; }
    /// Hundredths: int × 100, a string as a money text, an amount as it is.
    int32_t GetBetrag() const;
    /// The display text (see the kinds in ToString's definition).
    CString ToString() const;
    /// The same into \p out, looking at \p stop (null: none) as the JSON
    /// text of an array or object is written: false, \p out empty, when it
    /// was set.
    bool ToString(CString& out, const std::atomic<bool>* stop) const;
    /// Compact JSON text in the program's code page.
    CString ToJson() const;
    /// The same into \p out, looking at \p stop (null: none) as it goes:
    /// false, \p out empty, when it was set.
    bool ToJson(CString& out, const std::atomic<bool>* stop) const;
    /// Compact JSON text in UTF-8.
    std::string ToJsonUtf8() const;
    /// The same appended to \p out, looking at \p stop (null: none) as it
    /// goes: false, \p out holding a part of the text, when it was set.
    bool AppendJsonUtf8(std::string& out, const std::atomic<bool>* stop) const;
    const XJsonArray* GetChildren() const { return m_children.get(); }

    // --- changing (none of these touches the value's own name) ----------
    void Clear();
    void DeleteChildren() { m_children.reset(); }
    void SetIntTyped(int32_t value, XJsonType type = JSON_INT);
    void SetInt(int32_t value) { SetIntTyped(value, JSON_INT); }
    void SetAmount(int32_t hundredths) { SetIntTyped(hundredths, JSON_AMOUNT); }
    void SetBool(bool value);
    void SetNull();
    void SetString(const char* text);
    /// A new empty list and kind \p type (array or object); false, with the
    /// value unchanged, when memory runs out.
    bool MakeContainer(XJsonType type);
    /// Appends a copy of \p value named \p name (turning this value into an
    /// object first); returns the new member, or the invalid value.
    XJsonValue& SetMember(const char* name, const XJsonValue& value);
    /// The same, taking \p value over instead of copying it.
    XJsonValue& SetMember(const char* name, XJsonValue&& value);
    XJsonValue& SetMemberInt(const char* name, int32_t number, XJsonType type = JSON_INT);
    XJsonValue& SetMemberString(const char* name, const char* text);
    /// The same, taking \p text over instead of copying it (its bytes up to
    /// a NUL, as the copy keeps): a text of megabytes is not copied again.
    XJsonValue& SetMemberString(const char* name, CString&& text);
    XJsonValue& SetMemberBool(const char* name, bool value);
    /// Appends a copy of \p value (turning this value into an array first);
    /// returns the new element, or the invalid value.
    XJsonValue& Append(const XJsonValue& value);
    /// The same, taking \p value over instead of copying it (a large tree
    /// moves without a second copy of it).
    XJsonValue& Append(XJsonValue&& value);
    XJsonValue& AppendInt(int32_t number);
    /// Deep copy of \p other, name included.
    void Assign(const XJsonValue& other);
    /// Overwrites or appends every member of \p other.
    void MergeMembers(const XJsonValue& other);
    /// Appends to \p names the names of the members whose display text equals
    /// that of \p other's member of the same name.
    void CollectEqualMembers(const XJsonValue& other, CStringArray& names) const;
    /// Deletes every member whose name is in \p names.
    void RemoveMembers(const CStringArray& names);

    // --- comparing (the rule follows the kind of \p other) ---------------
    bool IsEqual(const XJsonValue& other) const;
    bool IsLess(const XJsonValue& other) const;
    bool IsGreater(const XJsonValue& other) const;

    // --- text form --------------------------------------------------------
    /// Reads one value from a text in the program's code page; the value's
    /// own name stays. False on malformed text and on a text that would
    /// build more than XJsonLimit's default (the value then holds what was
    /// read so far and should be discarded).
    bool ParseAnsi(const char* text);
    /// The same within \p limit; a read that stopped there notes it.
    bool ParseAnsi(const char* text, XJsonLimit& limit);
    /// The same from a UTF-8 text.
    bool Parse(const char* utf8);
    /// The stop flag of \p limit is heard from the text's conversion on.
    bool Parse(const char* utf8, XJsonLimit& limit);
    bool Parse(const std::string& utf8) { return Parse(utf8.c_str()); }

    // --- binary form and files -------------------------------------------
    /// Appends the binary form to \p out; true.
    bool WriteBson(ByteArray& out) const;
    /// Reads one value at \p cursor (advanced) from \p end; false on damage.
    static bool ReadBson(const uint8_t*& cursor, const uint8_t* end, XJsonValue& value);
    /// Clears and reads the whole buffer; an empty buffer gives true.
    bool FromBson(const ByteArray& bytes);
    bool SaveBson(const char* fileName) const;
    bool LoadBson(const char* fileName);
    /// ".bson" binary, ".xml" XML (loading only), anything else JSON text.
    bool Save(const char* fileName) const;
    bool Load(const char* fileName);
    bool LoadXml(const char* fileName);
    /// Reads an XML document (UTF-8) into one member, its root element,
    /// named by its tag text (see XmlReader); false for a text that is no
    /// well-formed XML 1.0 document. Bounded as the JSON reader is.
    bool ParseXml(const char* utf8);
    bool ParseXml(const char* utf8, XJsonLimit& limit);
    bool ParseXmlAnsi(const char* ansi);
    bool ParseXmlAnsi(const char* ansi, XJsonLimit& limit);

private:
    friend class XJsonParser;
    friend class XmlReader;
    friend class XBsonReader;

    XJsonValue& AppendOwned(std::unique_ptr<XJsonValue> value);
    int32_t HundredthsForCompare() const;

    CString m_name;
    XJsonType m_type = JSON_EMPTY;
    int32_t m_int = 0;
    CString m_text;   // a string's text; a read number beyond 32 bits: its digits
    std::unique_ptr<XJsonArray> m_children;
};

/// True when the two texts are equal byte for byte (null counts as empty).
bool IsEqualText(const char* a, const char* b);
