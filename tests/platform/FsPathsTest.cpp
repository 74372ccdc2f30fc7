// Files the toolkit writes (PDF prints, PNG images) land under exactly the
// name the program gives, also with umlauts and the euro sign.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/Cp1252.h"
#include "platform/Gdi.h"
#include "platform/Printer.h"

namespace {

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(PlatformFsPaths, ToolkitOutputsUseTheNamedFile)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const CString pdf(Utf8ToCp1252(folder + "Bücher ä €.pdf"));
    CPrinterDC dc;
    ASSERT_TRUE(dc.OpenPdfFile(pdf, false));
    ASSERT_GT(dc.StartDoc("Test"), 0);
    dc.StartPage();
    dc.TextOut(10, 10, "Kasse");
    dc.EndPage();
    dc.EndDoc();

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 4, 1, 32, nullptr));
    const CString png(Utf8ToCp1252(folder + "Übung.png"));
    ASSERT_TRUE(bitmap.SaveToPng(png));
    CBitmap loaded;
    EXPECT_TRUE(loaded.LoadFromFile(png));

    EXPECT_EQ(Names(folder), (std::set<std::string>{"Bücher ä €.pdf", "Übung.png"}));
}
