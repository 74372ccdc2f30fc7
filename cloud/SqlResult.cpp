#include "cloud/SqlResult.h"

void CSqlResult::Clear()
{
    m_ids.clear();
    m_now.Clear();
    m_rows.RemoveAll();
}

CSqlItem& CSqlResult::GetFirstOrCurrent()
{
    CSqlItem* first = m_rows.GetAt(0);
    return first ? *first : m_current;
}
