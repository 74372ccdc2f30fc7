// TAN procedures, challenge texts, flicker codes, pictures and the bank
// directory.
#include "fints/FinChallenge.h"
#include "fints/FinInstitut.h"
#include "fints/FinTan.h"
#include "fints/FinTanImage.h"
#include "fints/FlickerCode.h"
#include "foundation/ByteArray.h"
#include "tests/foundation/TestFolders.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <fstream>

TEST(FinTanProcedures, Classification)
{
    struct Case { const char *id, *zka; int kind, version; };
    const Case cases[] = {
        {"HHD1.4", "", 3, 140},     {"HHD1.4OPT", "", 4, 140}, {"HHDUC", "", 4, 0},
        {"HHD1.3.2", "", 3, 132},   {"MS1.0.0", "", 5, 100},   {"Q1S", "", 6, 1},
        {"APP-DEC", "", 7, 0},      {"pushTAN-CAS", "", 7, 0}, {"SecureGo", "Decoupled", 7, 0},
        {"mobileTAN", "", 1, 0},    {"BestSign", "", 2, 0},    {"smsTAN", "", 0, 0},
    };
    for (const Case& c : cases) {
        FinTanItem item;
        item.Id = c.id;
        item.ZkaName = c.zka;
        int32_t kind = -1, version = -1;
        item.Classify(kind, version);
        EXPECT_EQ(kind, c.kind) << c.id;
        EXPECT_EQ(version, c.version) << c.id;
        EXPECT_EQ(item.GetKind(), c.kind) << c.id;
    }
    FinTanItem mobile, chip, app;
    mobile.Id = "mobileTAN";
    chip.Id = "HHD1.4";
    app.Id = "APP-DEC";
    EXPECT_EQ(GetMediumKlasse(mobile), "M");
    EXPECT_EQ(GetMediumKlasse(chip), "G");
    EXPECT_EQ(GetMediumKlasse(app), "A");

    int pos = 0;
    EXPECT_EQ(ParseTanVersion("1.5x", pos, true), 150);
    EXPECT_EQ(pos, 3);

    FinTanArray list;
    FinTanItem a, b;
    a.Nummer = b.Nummer = 942;
    a.Name = "first";
    b.Name = "second";
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.Find(942).Name, "second");  // searched from the end
    EXPECT_EQ(list.Find(999).Nummer, 0);
    EXPECT_TRUE(list.Remove(942));
    EXPECT_EQ(list.Find(942).Name, "first");
    EXPECT_FALSE(list.Remove(944));
}

TEST(FinTanChallenge, Texts)
{
    FinChallenge c;
    c.Set("Bitte <i>pr\xFC" "fen</i>", "");
    EXPECT_EQ(c.Text, "Bitte <i>pr\xFC" "fen</i>");  // without "<br>" the text stays
    c.Set(" Zeile <u>eins</u> <br> <i>zwei</i> ", "");
    EXPECT_EQ(c.Text, "Zeile <b>eins</b><br><b>zwei</b>");

    // An embedded code moves into the HHD UC data; blanks inside do not disturb.
    c.Set("CHLGUC 0026 2908881344731\n012392301246CHLGTEXT0244 Sie haben eine Zahlung", "");
    EXPECT_EQ(c.Text, " Sie haben eine Zahlung");
    EXPECT_EQ(DecodeBase64Url(c.HhdUc), "2908881344731012392301246");
}

TEST(FinTanChallenge, FlickerWorkedExample)
{
    FinChallenge c;
    c.HhdUc = EncodeBase64Text("0248801876543211012345678900515,00");
    ASSERT_TRUE(HasFlickerCode(c));
    FlickerCode code;
    ASSERT_TRUE(code.Parse(DecodeBase64Url(c.HhdUc), 1));
    EXPECT_EQ(code.version, 1);
    ASSERT_EQ(code.startcode.controlBytes.size(), 1u);
    EXPECT_EQ(code.startcode.data, "87654321");
    EXPECT_EQ(code.de1.data, "1234567890");
    EXPECT_EQ(code.de2.data, "15,00");
    EXPECT_EQ(code.de3.data, "");
    EXPECT_EQ(BuildFlickerCode(c), "138401876543210512345678904531352C303048");
}

// Codes whose data elements have three-digit length fields: the two-digit
// reading must not win just because it is tried first.
TEST(FinTanChallenge, FlickerLengthFieldWidth)
{
    struct Case {
        const char* code;
        int version;
        const char* de1;
        const char* de2;
    };
    const Case cases[] = {
        // "00" "8" read as two digits gives an empty DE1 and a DE2 that eats the rest
        {"0300887654321008123456780071234,56", 1, "12345678", "1234,56"},
        {"030088765432100812345678006100,00", 1, "12345678", "100,00"},
        {"0300887654321006123456009123456,78", 1, "123456", "123456,78"},
        // two-digit fields stay two-digit
        {"0248801876543211012345678900515,00", 1, "1234567890", "15,00"},
        {"020088765432108123456780712345,6", 1, "12345678", "12345,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FlickerCode code;
        ASSERT_TRUE(code.Parse(c.code, c.version));
        EXPECT_EQ(code.startcode.data, "87654321");
        EXPECT_EQ(code.de1.data, c.de1);
        EXPECT_EQ(code.de2.data, c.de2);
        EXPECT_EQ(code.de3.data, "");
    }
}

// An HHD 1.3 code that also reads as 1.4 is built as the procedure's own
// version; only an unknown version tries 1.4 first.
TEST(FinTanChallenge, FlickerFollowsTheProcedureVersion)
{
    const CString raw = "250855564795060243920510,00";
    FlickerCode as13, as14;
    ASSERT_TRUE(as13.Parse(raw, 0));
    ASSERT_TRUE(as14.Parse(raw, 1));
    EXPECT_EQ(as13.startcode.data, "55564795");
    EXPECT_EQ(as13.de1.data, "024392");
    EXPECT_EQ(as13.de2.data, "10,00");
    ASSERT_NE(as13.BuildFlickerString(), as14.BuildFlickerString());

    const struct {
        int32_t hhdVersion;
        CString expected;
    } cases[] = {
        {0, as13.BuildFlickerString()},
        {1, as14.BuildFlickerString()},
        {-1, as14.BuildFlickerString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hhdVersion);
        FinChallenge challenge;
        challenge.Set("Bitte TAN erzeugen", EncodeBase64Text(raw));
        challenge.HhdVersion = c.hhdVersion;
        EXPECT_TRUE(HasFlickerCode(challenge));
        EXPECT_EQ(BuildFlickerCode(challenge), c.expected);
        FinChallenge copy;
        copy.Copy(challenge);
        EXPECT_EQ(BuildFlickerCode(copy), c.expected);
    }
    // Control bytes exist only in HHD 1.4: such a code is no 1.3 code.
    FinChallenge control;
    control.Set("", EncodeBase64Text("0248801876543211012345678900515,00"));
    control.HhdVersion = 0;
    EXPECT_FALSE(HasFlickerCode(control));
    EXPECT_EQ(BuildFlickerCode(control), "");
}

TEST(FinTanChallenge, HhdVersionOfTheProcedure)
{
    const struct {
        const char* id;
        const char* zka;
        const char* zkaVersion;
        int32_t expected;
    } cases[] = {
        {"HHD1.3.2OPT", "", "", 0},   {"HHD1.4OPT", "", "", 1},       {"HHD1.3.0", "", "", 0},
        {"hhd1.5", "", "", 1},        {"932", "HHD", "1.3.2", 0},     {"SmartTAN", "HHD", "1.4", 1},
        {"HHD1.4OPT", "HHD", "1.3.2", 0},  // the ZKA version counts over the name
        {"HHDUC", "", "", -1},        {"APP-DEC", "Decoupled", "", -1}, {"MS1.0.0", "mobileTAN", "1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinHhdVersion(c.id, c.zka, c.zkaVersion), c.expected) << c.id << " " << c.zka << " " << c.zkaVersion;
}

TEST(FinTanChallenge, FlickerEdgeCases)
{
    FlickerCode code;
    EXPECT_FALSE(code.Parse("0248", 1));  // fewer than five characters
    EXPECT_EQ(code.version, -1);
    // Control bytes only exist in HHD 1.4.
    EXPECT_FALSE(code.Parse("24880187654321", 0));
    // Ten control bytes still with bit 7 set: an eleventh would be needed.
    EXPECT_FALSE(code.Parse("02488818181818181818181818187654321", 1));
    // A data element announcing more than is left.
    EXPECT_FALSE(code.Parse("024080876543212012345", 1));

    // BCD of odd length gets an "F" that counts in its length.
    FlickerData odd;
    odd.data = "12345";
    EXPECT_EQ(odd.RenderData(), "12345F");
    EXPECT_EQ(odd.RenderLength(1), "03");
    FlickerData ascii;
    ascii.data = "A";
    EXPECT_EQ(ascii.RenderLength(1), "41");
    EXPECT_EQ(ascii.RenderLength(0), "11");
    EXPECT_EQ(HexByteValue("8G"), 8);
    EXPECT_EQ(HexByteValue(""), 0);
    EXPECT_EQ(ToHexString(CString("\xFF" "a")), "FF61");
    EXPECT_EQ(DecodeBase64Url("not base64!"), "");
    EXPECT_EQ(DecodeBase64Url("_w=="), "\xFF");  // the URL-safe alphabet
}

namespace {

std::string PictureBlock(const std::string& mime, const std::string& image, int announced)
{
    std::string b;
    b += static_cast<char>(mime.size() >> 8);
    b += static_cast<char>(mime.size() & 0xFF);
    b += mime;
    b += static_cast<char>(announced >> 8);
    b += static_cast<char>(announced & 0xFF);
    b += image;
    return b;
}

std::string PngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

CString Base64(const std::string& bytes)
{
    ByteArray b;
    b.Append(bytes.data(), static_cast<int>(bytes.size()));
    return b.ToBase64Text();
}

} // namespace

TEST(FinTanChallenge, Pictures)
{
    const std::string png = PngBytes();
    FinChallenge c;
    c.HhdUc = Base64(PictureBlock("Image/PNG", png, static_cast<int>(png.size()) - 10));
    FinTanImage image;
    ASSERT_TRUE(DecodeTanImage(c, image));
    EXPECT_EQ(image.mimeType, "image/png");
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.imageData, Base64(png));  // all remaining bytes, not only the announced ones
    EXPECT_TRUE(HasTanImage(c));
    EXPECT_FALSE(HasFlickerCode(c));

    c.HhdUc = Base64(PictureBlock("image/png", png, static_cast<int>(png.size()) + 1));
    EXPECT_FALSE(DecodeTanImage(c, image));  // fewer bytes than announced
    c.HhdUc = Base64(PictureBlock("image/png", "no picture", 10));
    EXPECT_FALSE(DecodeTanImage(c, image));
    c.HhdUc = "";
    EXPECT_FALSE(HasTanImage(c));
}

TEST(FinBankDirectory, Lookup)
{
    TestFolders folders;
    const CString path = folders.Path("fints_institute.csv");
    std::ofstream(path.GetString()) << "blz;Institut;PIN/TAN-Zugang URL;version\r\n"
                                       "99912345678;Langnummer;https://falsch.example;FinTS V3.0\r\n"
                                       "12345678;Testbank;https://fints.testbank.example/pintan;FinTS V3.0\r\n"
                                       "22334455;Altbank;https://alt.example;HBCI 2.2\n";
    FinInstitut entry;
    ASSERT_TRUE(FindInstitut("12345678", entry, path));
    EXPECT_EQ(entry.name, "Testbank");
    EXPECT_EQ(entry.serverUrl, "https://fints.testbank.example/pintan");
    EXPECT_EQ(entry.version, 300);
    ASSERT_TRUE(FindInstitut("22334455", entry, path));
    EXPECT_EQ(entry.version, 220);
    FinInstitut untouched;
    EXPECT_FALSE(FindInstitut("99999999", untouched, path));
    EXPECT_FALSE(FindInstitut("", untouched, path));
    EXPECT_EQ(untouched.version, 220);

    std::ofstream(path.GetString()) << "BLZ;URL\n12345678;x\n";
    EXPECT_FALSE(FindInstitut("12345678", untouched, path));  // two columns only
    EXPECT_FALSE(FindInstitut("12345678", untouched, folders.Path("missing.csv")));

    // The sample directory beside the program.
    FinInstitut sample;
    EXPECT_TRUE(FindInstitut("10099901", sample, TV_RESOURCES_DIR "/fints_institute.csv"));
    EXPECT_EQ(sample.version, 300);
}
