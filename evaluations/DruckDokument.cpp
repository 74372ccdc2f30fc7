#include "evaluations/DruckDokument.h"

void CDruckDokument::Clear()
{
    m_items.clear();
    m_pageBox = CRect(0, 0, 2100, 2970);
    m_fitScale = 1.0;
    m_fitRect = CRect();
    m_textColor = 0;
    m_drawColor = 0;
    m_penWidth = 1;
    m_penStyle = 0;
    m_frameColor = 0;
    m_background = RGB(255, 255, 255);
    m_textFit = 0;
    m_multiPage = 0;
    m_printing = 0;
    m_fontFace = "Arial";
    m_layer = 0;
}

CDruckItem* CDruckDokument::NewItem()
{
    m_items.push_back(std::make_unique<CDruckItem>());
    return m_items.back().get();
}

void CDruckDokument::AddText(const char* text, const RECT* rect, UINT format, int size, BOOL bold, int style)
{
    if (!text || !*text)
        return;
    CDruckItem* item = NewItem();
    item->kind = CDruckItem::kText;
    item->text = text;
    item->text.Replace("\r", "");
    if (rect)
        item->rect = *rect;
    item->format = format;
    item->size = size;
    item->bold = bold;
    item->style = style;
    item->face = m_fontFace;
    item->color = m_textColor;
    item->layer = m_layer;
    item->fit = -1;
}

int CDruckDokument::GetPageCount() const
{
    int pages = 1;
    for (const auto& item : m_items)
        if (item->kind == CDruckItem::kPageBreak)
            ++pages;
    return pages;
}

int CDruckDokument::FindPageStart(int n) const
{
    if (n <= 0)
        return 0;
    int breaks = 0;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->kind == CDruckItem::kPageBreak && ++breaks == n)
            return int(i + 1);
    return int(m_items.size());
}
