#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "documents/PdfEngine.h"
#include "documents/PdfReader.h"
#include "documents/PdfWriter.h"

namespace {

// The engine comes from the module the build made (a test program does not
// lie beside it) and reads what the program's own writer wrote.
TEST(PdfEngine, TheBuildsModuleReadsAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("zwei.pdf").toStdString();
    CPdfWriter w;
    w.BeginDocument(300, 400);
    RECT first{20, 380, 280, 392};
    w.WriteText("Seite eins", first, 0);
    w.NewPage();
    RECT second{20, 380, 280, 392};
    w.WriteText("Seite zwei", second, 0);
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14() && w.SaveToFile(path.c_str()));

    const IPdfEngine* engine = GetPdfEngine();
    ASSERT_NE(engine, nullptr);
    const std::unique_ptr<IPdfFile> file = engine->Open(QString::fromStdString(path), QByteArray());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->PageCount(), 2);
    EXPECT_EQ(file->PageSize(1).toSize(), QSize(300, 400));
    EXPECT_TRUE(file->PageSize(2).isEmpty());
    EXPECT_EQ(engine->Open(QString::fromStdString(path + ".fehlt"), QByteArray()), nullptr);

    CPdfReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetPageCount(), 2);
    EXPECT_EQ(reader.GetPageSize(2).cx, 300);
    CString text;
    ASSERT_TRUE(reader.GetPageText(2, text));
    EXPECT_NE(text.Find("\"Seite zwei\""), -1) << text.GetString();
}

// Only a module named by its whole path is loaded (never one found in the
// current folder or a library path), and a missing one is named.
TEST(PdfEngine, AMissingOrUnnamedModuleIsRefusedWithItsName)
{
    struct Case {
        const char* path;
        const char* named;
    };
    const Case cases[] = {
        {"/nicht/da/tarvelio-pdf.so", "/nicht/da/tarvelio-pdf.so"},
        {"tarvelio-pdf.so", "tarvelio-pdf.so"},
        {"", "no whole path"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(LoadPdfModule(c.path, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.path << ": " << error;
    }
}

}  // namespace
