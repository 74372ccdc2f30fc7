/*
 * Resets and serializes one option record, or binds it to the second store.
 */
#include "store/OptionItem.h"

#include "store/VarArchiv.h"
#include "store/VarBase.h"

void COptionItem::Init()
{
    ClearBase();
    m_optionId = 0;
    m_value.Empty();
}

void COptionItem::Serialize(CVarArchiv& ar)
{
    // Comes first: the id read here selects the value's encoding.
    ar.ExchangeInt(m_optionId);
    if (m_optionId == OPT_KENNWORT)
        ar.ExchangeOptionText(m_value);
    else
        ar.ExchangeString(m_value);
}

CVarBase* COptionItemExtern::GetStore() const
{
    return &GetSecondStore();
}
