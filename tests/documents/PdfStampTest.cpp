#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "PdfTestUtil.h"
#include "documents/PdfReader.h"
#include "documents/PdfViewCtrl.h"
#include "documents/PdfWriter.h"

namespace {

// A receipt with a line of text and a black block where the stamp goes.
bool WriteBlockReceipt(const std::string& path)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    RECT r{60, 760, 500, 772};
    w.WriteText("Rechnung 2024-117 Gesamtbetrag 119,00 EUR", r, 0);
    w.FillBox(RGB(0, 0, 0), 100, 100, 300, 300);
    w.NewPage();
    RECT r2{60, 760, 500, 772};
    w.WriteText("Seite zwei", r2, 0);
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path.c_str());
}

QByteArray ReadBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stamp of 96 x 96 pixels: a white ring around a red square.
bool WriteStamp(const std::string& path)
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(24, 24, 48, 48, Qt::red);
    return image.save(QString::fromStdString(path));
}

}  // namespace

// A stamp burnt into a copy of the receipt: red where the stamp is red, the
// page's black where the stamp is white (white is transparent), the text
// and the second page untouched; qpdf finds the file sound. The receipt
// itself keeps every byte, and the stamps are never written into it.
TEST(PdfStamp, SavedStampsAreOnThePageAndTheTextStays)
{
    QTemporaryDir dir;
    const std::string beleg = dir.filePath("beleg.pdf").toStdString();
    const std::string stempel = dir.filePath("stempel.png").toStdString();
    const std::string ausgabe = dir.filePath("gestempelt.pdf").toStdString();
    ASSERT_TRUE(WriteBlockReceipt(beleg));
    ASSERT_TRUE(WriteStamp(stempel));

    CPdfViewCtrl view;
    ASSERT_TRUE(view.OpenDocument(beleg.c_str()));
    EXPECT_EQ(view.m_pageCount, 2);
    // 96 x 96 pixels are 72 x 72 points, placed at (120, 120) from the top left.
    view.AddStamp(stempel.c_str(), 0, 120, 120, 72, 72);
    const QByteArray vorher = ReadBytes(beleg);
    ASSERT_FALSE(vorher.isEmpty());
    ASSERT_TRUE(view.SaveWithStamps(ausgabe.c_str()));
    EXPECT_EQ(ReadBytes(beleg), vorher);
    EXPECT_FALSE(view.SaveWithStamps(beleg.c_str()));
    const std::string umweg = dir.path().toStdString() + "/./beleg.pdf";   // the same file by another name
    EXPECT_FALSE(view.SaveWithStamps(umweg.c_str()));
    EXPECT_EQ(ReadBytes(beleg), vorher);

    CPdfReader reader;
    ASSERT_TRUE(reader.Open(ausgabe.c_str()));
    EXPECT_EQ(reader.GetPageCount(), 2);
    const QImage page = reader.RenderPageImage(1, 72);
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral("gestempelt.png"));
    const QColor mitte = page.pixelColor(156, 156);   // the red square
    EXPECT_GT(mitte.red(), 200);
    EXPECT_LT(mitte.green(), 60);
    EXPECT_LT(page.pixelColor(124, 124).lightness(), 40);   // the stamp's white ring shows the black block
    EXPECT_GT(page.pixelColor(250, 500).lightness(), 240);  // the page elsewhere stays white
    reader.Close();

    const std::vector<std::string> texte = ReadPdfPages(ausgabe);
    ASSERT_EQ(texte.size(), 2u);
    EXPECT_NE(texte[0].find("Gesamtbetrag 119,00 EUR"), std::string::npos);
    EXPECT_NE(texte[1].find("Seite zwei"), std::string::npos);

    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(ausgabe)});
    if (qpdf.waitForStarted(10000)) {
        ASSERT_TRUE(qpdf.waitForFinished(30000));
        EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
    }
}

// A stamp on a page the file does not have, or a file that is no PDF:
// nothing is written.
TEST(PdfStamp, ImpossibleStampsWriteNothing)
{
    QTemporaryDir dir;
    const std::string beleg = dir.filePath("beleg.pdf").toStdString();
    const std::string stempel = dir.filePath("stempel.png").toStdString();
    ASSERT_TRUE(WriteBlockReceipt(beleg));
    ASSERT_TRUE(WriteStamp(stempel));
    PdfSignArray stamps(1);
    stamps[0].Set(stempel.c_str(), 5, 0, 0, 10, 10);
    const std::string ausgabe = dir.filePath("aus.pdf").toStdString();
    EXPECT_FALSE(WritePdfWithStamps(beleg.c_str(), stamps, ausgabe.c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ausgabe)));
    EXPECT_FALSE(WritePdfWithStamps(stempel.c_str(), {}, ausgabe.c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ausgabe)));
}
