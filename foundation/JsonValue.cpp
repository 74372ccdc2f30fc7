/*
 * Builds, reads, changes and compares the tree of values. A value of kind array or object owns an
 * XJsonArray, which owns its heap nodes, so a reference to a child stays good while its list grows
 * and ends when the child is removed or its parent cleared. Lookups that miss end in Invalid(),
 * which has no children itself, so a chain simply goes on. Here a child is added through the
 * moving SetMember or Append and then AppendOwned; copying goes through Assign and CopyFrom, which
 * call each other down the tree.
 */
#include "foundation/JsonValue.h"

#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "foundation/LeadingInt.h"
#include "foundation/Money.h"

// --- XJsonArray ---------------------------------------------------------------

XJsonArray::~XJsonArray() = default;

XJsonValue* XJsonArray::GetAt(int i) const
{
    return i >= 0 && i < GetSize() ? m_items[i].get() : nullptr;
}

int XJsonArray::Add(XJsonValue* value)
{
    // Owned from the start, so the value is deleted on each failing path; the caller must not
    // touch it after -1.
    std::unique_ptr<XJsonValue> owned(value);
    if (!owned)
        return -1;
    try {
        m_items.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return GetSize() - 1;
}

bool XJsonArray::CopyFrom(const XJsonArray& other)
{
    try {
        m_items.reserve(m_items.size() + other.m_items.size());
        for (const auto& item : other.m_items)
            m_items.push_back(std::make_unique<XJsonValue>(*item));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int XJsonArray::FindMember(const char* name) const
{
    // From the back, so the last of several equal names wins: {"a":1,"a":2} gives index 1.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (IsEqualText(m_items[i]->GetName().GetString(), name))
            return i;
    return -1;
}

void XJsonArray::RemoveAt(int i)
{
    if (i >= 0 && i < GetSize())
        m_items.erase(m_items.begin() + i);
}

// --- construction -------------------------------------------------------------

XJsonValue::XJsonValue(const char* text)
{
    if (text) {
        m_type = JSON_STRING;
        m_text = text;
    } else {
        m_type = JSON_NULL;
    }
}

XJsonValue XJsonValue::FromInt(int32_t value)
{
    XJsonValue v;
    v.SetIntTyped(value, JSON_INT);
    return v;
}

XJsonValue XJsonValue::FromBool(bool value)
{
    XJsonValue v;
    v.SetBool(value);
    return v;
}

XJsonValue XJsonValue::FromAmount(int32_t hundredths)
{
    XJsonValue v;
    v.SetIntTyped(hundredths, JSON_AMOUNT);
    return v;
}

XJsonValue* XJsonValue::New()
{
    return new (std::nothrow) XJsonValue;
}

XJsonValue& XJsonValue::Invalid()
{
    // One per thread: failed lookups on several threads never share it.
    thread_local XJsonValue invalid;
    // Clear keeps the name, so it is emptied separately. A reference kept from an earlier failed
    // lookup on this thread sees the reset too.
    invalid.m_name.Empty();
    invalid.Clear();
    invalid.m_type = JSON_INVALID;
    return invalid;
}

// --- reading ------------------------------------------------------------------

XJsonValue& XJsonValue::GetAt(int index) const
{
    XJsonValue* child = m_children ? m_children->GetAt(index) : nullptr;
    return child ? *child : Invalid();
}

int XJsonValue::FindMember(const char* name) const
{
    return m_children ? m_children->FindMember(name) : -1;
}

XJsonValue& XJsonValue::GetMember(const char* name) const
{
    return GetAt(FindMember(name));
}

bool XJsonValue::HasMember(const char* name) const
{
    return m_children && FindMember(name) >= 0;
}

int32_t XJsonValue::GetInt() const
{
    // A string clamps to the 32-bit range; an amount gives its raw hundredths, 1.50 as 150.
    if (m_type == JSON_STRING)
        return ReadLeadingInt(m_text.view());
    return m_int;
}

bool XJsonValue::GetInt64(int64_t& out) const
{
    const bool digits = m_type == JSON_STRING || (m_type == JSON_INT && !m_text.IsEmpty());
    if (!digits) {
        out = GetInt();
        return true;
    }
    bool beyond = false;
    // The string "5000000000" comes out whole here, while GetInt stops at 2147483647.
    const int64_t value = ReadLeadingInt64(m_text.view(), &beyond);
    if (beyond)
        return false;
    out = value;
    return true;
}

int32_t XJsonValue::GetBetrag() const
{
    switch (m_type) {
    case JSON_INT:
        // Widened first, since a 32-bit product could overflow; 12 gives 1200, and 21474836 is the
        // largest whole number whose hundredths fit.
        return static_cast<int32_t>(static_cast<int64_t>(m_int) * 100);
    case JSON_STRING:
        return ParseBetrag(m_text.GetString());
    case JSON_AMOUNT:
        return m_int;
    default:
        return 0;
    }
}

CString XJsonValue::ToString() const
{
    CString s;
    switch (m_type) {
    case JSON_NULL:
        return "null";
    case JSON_INT:
        s.Format("%d", m_int);
        return s;
    case JSON_BOOL:
        return m_int == 1 ? "true" : "false";
    case JSON_AMOUNT:
        return FormatBetragPunkt(m_int);
    case JSON_OBJECT:
    case JSON_ARRAY:
        // The two ToString forms call each other without looping: this one hands over only
        // containers, the other hands back only the remaining kinds.
        ToString(s, nullptr);
        return s;
    default:  // empty, string, invalid
        return m_text;
    }
}

bool XJsonValue::ToString(CString& out, const std::atomic<bool>* stop) const
{
    if (m_type != JSON_OBJECT && m_type != JSON_ARRAY) {
        out = ToString();
        return true;
    }
    // An object of a typed reference shows the member that names it.
    if (m_type == JSON_OBJECT && HasMember("__type")) {
        CString type;
        if (!GetMember("__type").ToString(type, stop)) {
            out.Empty();
            return false;
        }
        // {"__type":"Pointer","objectId":"a1"} shows a1. If the chosen member is absent, the
        // invalid value gives an empty text and the result is still true; an unlisted type falls
        // through to the JSON text.
        const char* teil = type.CompareNoCase("pointer") == 0 ? "objectId"
                           : type.CompareNoCase("file") == 0  ? (HasMember("url") ? "url" : "name")
                           : type.CompareNoCase("date") == 0  ? "iso"
                                                              : nullptr;
        if (teil)
            return GetMember(teil).ToString(out, stop);
    }
    return ToJson(out, stop);
}

// --- changing -----------------------------------------------------------------

void XJsonValue::Clear()
{
    m_type = JSON_EMPTY;
    m_int = 0;
    m_text.Empty();
    m_children.reset();
}

void XJsonValue::SetIntTyped(int32_t value, XJsonType type)
{
    // Drops text and children of the former kind; digits left in m_text would otherwise be taken
    // for the number by GetInt64.
    if (m_type != JSON_EMPTY)
        Clear();
    m_type = type;
    m_int = value;
}

void XJsonValue::SetBool(bool value)
{
    SetIntTyped(value ? 1 : 0, JSON_BOOL);
}

void XJsonValue::SetNull()
{
    Clear();
    m_type = JSON_NULL;
}

void XJsonValue::SetString(const char* text)
{
    if (m_type != JSON_EMPTY)
        Clear();
    m_type = JSON_STRING;
    // Null gives an empty string here, unlike the constructor, which makes it kind null.
    m_text = text ? text : "";
}

bool XJsonValue::MakeContainer(XJsonType type)
{
    auto list = std::unique_ptr<XJsonArray>(new (std::nothrow) XJsonArray);
    if (!list)
        return false;
    m_children = std::move(list);
    m_type = type;
    return true;
}

XJsonValue& XJsonValue::AppendOwned(std::unique_ptr<XJsonValue> value)
{
    // m_children must exist. Add takes ownership, so raw may be used only when the index is not
    // negative.
    XJsonValue* raw = value.release();
    const int index = m_children->Add(raw);  // deletes it on failure
    return index < 0 ? Invalid() : *raw;
}

XJsonValue& XJsonValue::SetMember(const char* name, const XJsonValue& value)
{
    try {
        // The copy is complete before this value changes, so the source may be this value itself
        // or one of its children, which Clear would delete.
        return SetMember(name, XJsonValue(value));
    } catch (const std::bad_alloc&) {
        return Invalid();
    }
}

XJsonValue& XJsonValue::SetMember(const char* name, XJsonValue&& value)
{
    // Turning into an object discards the former content. A value moved in must not lie below this
    // one then, as Clear would delete it first.
    if (m_type != JSON_OBJECT) {
        Clear();
        m_type = JSON_OBJECT;
    }
    // An object may lack a list, as after DeleteChildren; it is made with the first member.
    if (!m_children && !MakeContainer(JSON_OBJECT))
        return Invalid();
    try {
        auto member = std::make_unique<XJsonValue>(std::move(value));
        member->m_name = name ? name : "";
        // Appends without looking for the name: setting "a" twice leaves two members, and lookups
        // find the later one. MergeMembers is the way to overwrite.
        return AppendOwned(std::move(member));
    } catch (const std::bad_alloc&) {
        return Invalid();
    }
}

XJsonValue& XJsonValue::SetMemberInt(const char* name, int32_t number, XJsonType type)
{
    XJsonValue v;
    v.m_type = type;
    v.m_int = number;
    return SetMember(name, std::move(v));
}

XJsonValue& XJsonValue::SetMemberString(const char* name, const char* text)
{
    XJsonValue v;
    v.SetString(text);
    return SetMember(name, std::move(v));
}

XJsonValue& XJsonValue::SetMemberString(const char* name, CString&& text)
{
    XJsonValue v;
    v.m_type = JSON_STRING;
    v.m_text = std::move(text);
    // The copying form reads a C string and stops at the first NUL, so "ab\0cd" has to end as "ab"
    // here too.
    if (const size_t nul = v.m_text.view().find('\0'); nul != std::string_view::npos)
        v.m_text.Truncate(int(nul));
    return SetMember(name, std::move(v));
}

XJsonValue& XJsonValue::SetMemberBool(const char* name, bool value)
{
    return SetMember(name, FromBool(value));
}

XJsonValue& XJsonValue::Append(const XJsonValue& value)
{
    try {
        return Append(XJsonValue(value));
    } catch (const std::bad_alloc&) {
        return Invalid();
    }
}

XJsonValue& XJsonValue::Append(XJsonValue&& value)
{
    if (m_type != JSON_ARRAY) {
        Clear();
        m_type = JSON_ARRAY;
    }
    if (!m_children && !MakeContainer(JSON_ARRAY))
        return Invalid();
    try {
        return AppendOwned(std::make_unique<XJsonValue>(std::move(value)));
    } catch (const std::bad_alloc&) {
        return Invalid();
    }
}

XJsonValue& XJsonValue::AppendInt(int32_t number)
{
    return Append(FromInt(number));
}

void XJsonValue::Assign(const XJsonValue& other)
{
    if (this == &other)
        return;
    // Copy the source first: it may be a descendant of this value.
    std::unique_ptr<XJsonArray> children;
    if ((other.m_type == JSON_ARRAY || other.m_type == JSON_OBJECT) && other.m_children) {
        children.reset(new (std::nothrow) XJsonArray);
        if (children && !children->CopyFrom(*other.m_children))
            children.reset();
    }
    CString name = other.m_name, text = other.m_text;
    const XJsonType type = other.m_type;
    const int32_t value = other.m_int;
    Clear();
    m_type = type;
    m_name = std::move(name);
    m_int = value;
    m_text = std::move(text);
    m_children = std::move(children);
}

void XJsonValue::MergeMembers(const XJsonValue& other)
{
    if (&other == this)
        return;
    for (int i = 0; i < other.GetCount(); ++i) {
        const XJsonValue& member = other.GetAt(i);
        const int index = FindMember(member.m_name.GetString());
        // Replaces the member whole, without merging deeper: {"a":{"x":1}} with {"a":{"y":2}}
        // gives {"a":{"y":2}}.
        if (index >= 0)
            GetAt(index).Assign(member);
        else
            SetMember(member.m_name.GetString(), member);
    }
}

void XJsonValue::CollectEqualMembers(const XJsonValue& other, CStringArray& names) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const XJsonValue& member = GetAt(i);
        const char* name = member.m_name.GetString();
        // Compares display texts, so the int 1 and the string "1" count as equal.
        if (other.HasMember(name) && member.ToString() == other.GetMember(name).ToString())
            names.Add(member.m_name);
    }
}

void XJsonValue::RemoveMembers(const CStringArray& names)
{
    if (!m_children)
        return;
    // Backwards, so that a removal shifts only members already looked at.
    for (int i = m_children->GetSize() - 1; i >= 0; --i) {
        const CString& name = m_children->GetAt(i)->m_name;
        for (const CString& n : names) {
            if (n == name) {
                m_children->RemoveAt(i);
                // The reference name belongs to the member just deleted, so the inner loop must
                // end here.
                break;
            }
        }
    }
}

// --- comparing ----------------------------------------------------------------

int32_t XJsonValue::HundredthsForCompare() const
{
    return GetBetrag();
}

bool XJsonValue::IsEqual(const XJsonValue& other) const
{
    // The kind of other picks how this value is read, so swapping the sides can change the result:
    // the string "12abc" equals the int 12, but the int 12 compared with that string is "12"
    // against "12abc", which differs.
    switch (other.m_type) {
    case JSON_INT:
        return GetInt() == other.m_int;
    case JSON_BOOL:
        // Only 1 counts as true, so the ints 0 and 2 both equal false.
        return (GetInt() == 1) == (other.GetInt() == 1);
    case JSON_AMOUNT:
        // An int is scaled before it is compared: 2 equals an amount of 200 hundredths.
        return HundredthsForCompare() == other.m_int;
    default:
        return ToString() == other.ToString();
    }
}

bool XJsonValue::IsLess(const XJsonValue& other) const
{
    switch (other.m_type) {
    case JSON_INT:
        return GetInt() < other.m_int;
    case JSON_BOOL:
        return GetInt() != 1 && other.GetInt() == 1;
    case JSON_AMOUNT:
        return HundredthsForCompare() < other.m_int;
    default:
        // Texts are ordered without regard to case and not by number: the string "10" is less than
        // "9".
        return ToString().CompareNoCase(other.ToString()) < 0;
    }
}

bool XJsonValue::IsGreater(const XJsonValue& other) const
{
    switch (other.m_type) {
    case JSON_INT:
        return GetInt() > other.m_int;
    case JSON_BOOL:
        return GetInt() == 1 && other.GetInt() != 1;
    case JSON_AMOUNT:
        return HundredthsForCompare() > other.m_int;
    default:
        return ToString().CompareNoCase(other.ToString()) > 0;
    }
}

bool IsEqualText(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}
