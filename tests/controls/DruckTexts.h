#pragma once
// The texts of a printed document, for the list print tests.
#include "evaluations/DruckDokument.h"

#include <vector>

/// The text items of \p doc, in the order drawn.
inline std::vector<const CDruckItem*> Texts(const CDruckDokument& doc)
{
    std::vector<const CDruckItem*> out;
    for (const auto& item : doc.m_items)
        if (item->kind == CDruckItem::kText)
            out.push_back(item.get());
    return out;
}

/// The first text item of \p doc that reads \p text; null if none does.
inline const CDruckItem* FindText(const CDruckDokument& doc, const char* text)
{
    for (const CDruckItem* item : Texts(doc))
        if (item->text == text)
            return item;
    return nullptr;
}
