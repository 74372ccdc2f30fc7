// Draws the bitmaps of the own buttons and controls.
//
//   ctrlbitmaps OUT_DIR
//
// check_images.png   nine 16 x 16 check boxes: 0..2 hot, 3..5 disabled,
//                    6..8 normal; each unchecked, checked, indeterminate
// bar_arrows.png     three 10 x 10 marks: up, down, checked
// dropdown_arrows.png one 16 x 16 drop-down arrow of the command bar, white
//                    on black (recoloured for the bar's colour)
// bar_logo.png       the program's name at the foot of the dialog bars
// product_logo.png   48 x 48 product logo of the about box
// product_icon.png   the same logo 32 x 32 (the home page's version line)
// about_picture.png  200 x 72 picture of the about box (receipt, coins, chart)
// calendar_arrows.png two 8 x 16 chevrons, previous and next, white on
//                    black for recolouring
// language_flags.png seven 32 x 32 flags of the interface languages in the
//                    order of the language index: German, Dutch, English,
//                    French, Spanish, Italian, Polish
// Pixels outside the pictures are the transparent colour 0x800080.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kKey(128, 0, 128);

QImage Strip(int width, int height, const QColor& fill)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

/// One check box at x0: frame, fill and the mark of \p state.
void DrawCheck(QPainter& p, int x0, int state, const QColor& frame, const QColor& fill, const QColor& mark)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(frame);
    p.setBrush(fill);
    p.drawRect(QRect(x0 + 1, 1, 13, 13));
    if (state == 1) {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(mark, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(x0 + 4.0, 8.0);
        path.lineTo(x0 + 6.5, 10.5);
        path.lineTo(x0 + 11.5, 4.5);
        p.drawPath(path);
    } else if (state == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawRect(QRect(x0 + 4, 4, 8, 8));
    }
}

bool CheckImages(const QString& dir)
{
    QImage img = Strip(9 * 16, 16, kKey);
    QPainter p(&img);
    struct Look {
        QColor frame, fill, mark;
    };
    const Look looks[3] = {{QColor(0, 120, 215), QColor(255, 255, 255), QColor(0, 120, 215)},     // hot
                           {QColor(200, 200, 200), QColor(240, 240, 240), QColor(160, 160, 160)},  // disabled
                           {QColor(120, 120, 120), QColor(255, 255, 255), QColor(0, 120, 215)}};   // normal
    for (int look = 0; look < 3; ++look)
        for (int state = 0; state < 3; ++state)
            DrawCheck(p, (look * 3 + state) * 16, state, looks[look].frame, looks[look].fill, looks[look].mark);
    p.end();
    return img.save(dir + "/check_images.png");
}

bool BarArrows(const QString& dir)
{
    QImage img = Strip(30, 10, kKey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 80));
    p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(5, 3), QPoint(9, 7)}));            // up
    p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(15, 7), QPoint(19, 3)}));         // down
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(80, 80, 80), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(21.5, 5), QPointF(24, 7.5), QPointF(28.5, 2.5)}));   // checked
    p.end();
    return img.save(dir + "/bar_arrows.png");
}

bool DropDownArrows(const QString& dir)
{
    QImage img = Strip(16, 16, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(12, 2), QPoint(8, 6)}));
    p.end();
    return img.save(dir + "/dropdown_arrows.png");
}

bool BarLogo(const QString& dir)
{
    QImage img = Strip(150, 36, kKey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A small ledger: two pages with lines.
    p.setPen(QColor(0, 110, 18));
    p.setBrush(QColor(0, 110, 18));
    p.drawRect(QRect(4, 6, 24, 24));
    p.setPen(QColor(255, 255, 255));
    for (int y = 12; y <= 24; y += 4)
        p.drawLine(8, y, 24, y);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);   // no blend with the transparent colour
    p.setFont(font);
    p.setPen(QColor(70, 70, 70));
    p.drawText(QRect(34, 0, 116, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tarvelio"));
    p.end();
    return img.save(dir + "/bar_logo.png");
}

/// A transparent canvas for anti-aliased pictures.
QImage Canvas(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

/// The canvas over white, with nearly transparent pixels made the key
/// colour: soft edges never blend into the key.
QImage Keyed(const QImage& canvas)
{
    QImage out(canvas.size(), QImage::Format_RGB32);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb c = canvas.pixel(x, y);
            const int a = qAlpha(c);
            if (a < 40) {
                out.setPixel(x, y, kKey.rgb());
                continue;
            }
            auto over = [a](int v) { return (v * a + 255 * (255 - a)) / 255; };
            out.setPixel(x, y, qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c))));
        }
    return out;
}

/// A cash book on a blue tile: the program's logo.
bool ProductLogo(const QString& dir)
{
    QImage img = Canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(38, 94, 160));
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
    // The open book: two pages with ruled lines.
    p.setBrush(Qt::white);
    QPainterPath left, right;
    left.moveTo(8, 14); left.quadTo(16, 11, 23, 14); left.lineTo(23, 36); left.quadTo(16, 33, 8, 36); left.closeSubpath();
    right.moveTo(25, 14); right.quadTo(32, 11, 40, 14); right.lineTo(40, 36); right.quadTo(32, 33, 25, 36); right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(150, 180, 215), 1.2));
    for (int i = 0; i < 4; ++i) {
        p.drawLine(QPointF(11, 19.5 + 4 * i), QPointF(20.5, 19.5 + 4 * i));
        p.drawLine(QPointF(27.5, 19.5 + 4 * i), QPointF(37, 19.5 + 4 * i));
    }
    // A coin on the right page.
    p.setPen(QPen(QColor(176, 120, 10), 1.2));
    p.setBrush(QColor(245, 190, 40));
    p.drawEllipse(QPointF(36, 35), 6.5, 6.5);
    p.setPen(QPen(QColor(176, 120, 10), 1.6));
    p.drawLine(QPointF(36, 31.5), QPointF(36, 38.5));
    p.end();
    const QImage icon = img.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Keyed(img).save(dir + "/product_logo.png") && Keyed(icon).save(dir + "/product_icon.png");
}

/// A receipt, a stack of coins and a rising bar chart.
bool AboutPicture(const QString& dir)
{
    QImage img = Canvas(200, 72);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Receipt with a zigzag bottom edge.
    QPainterPath receipt;
    receipt.moveTo(14, 6);
    receipt.lineTo(62, 6);
    receipt.lineTo(62, 64);
    for (int i = 0; i < 6; ++i) {
        receipt.lineTo(62 - 4 - 8 * i, 60);
        receipt.lineTo(62 - 8 - 8 * i, 64);
    }
    receipt.closeSubpath();
    p.setPen(QPen(QColor(170, 170, 170), 1));
    p.setBrush(QColor(252, 252, 252));
    p.drawPath(receipt);
    p.setPen(QPen(QColor(190, 190, 190), 2));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(20, 16 + 7 * i), QPointF(i % 2 ? 44 : 54, 16 + 7 * i));
    p.setPen(QPen(QColor(38, 94, 160), 2));
    p.drawLine(QPointF(38, 53), QPointF(56, 53));
    // Coins.
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(176, 120, 10), 1));
        p.setBrush(QColor(245, 190, 40));
        p.drawEllipse(QRectF(76, 54 - 7 * i, 28, 10));
    }
    // Bar chart with a trend line.
    const int heights[4] = {18, 28, 24, 42};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i == 3 ? QColor(38, 94, 160) : QColor(120, 160, 210));
        p.drawRoundedRect(QRectF(122 + 17 * i, 66 - heights[i], 12, heights[i]), 2, 2);
    }
    p.setPen(QPen(QColor(60, 160, 80), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(124, 40), QPointF(145, 30), QPointF(162, 34), QPointF(190, 12)}));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(QPointF(118, 66.5), QPointF(196, 66.5));
    p.end();
    return Keyed(img).save(dir + "/about_picture.png");
}

bool CalendarArrows(const QString& dir)
{
    QImage img = Strip(16, 16, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5.5, 3.5), QPointF(2.0, 8.0), QPointF(5.5, 12.5)}));     // previous
    p.drawPolyline(QPolygonF({QPointF(10.5, 3.5), QPointF(14.0, 8.0), QPointF(10.5, 12.5)}));  // next
    p.end();
    return img.save(dir + "/calendar_arrows.png");
}

/// Three bands across (\p across) or down \p flag, their heights or widths in \p parts.
void DrawBands(QPainter& p, const QRect& flag, const QColor (&bands)[3], bool across, const int (&parts)[3])
{
    const int total = parts[0] + parts[1] + parts[2];
    int done = 0;
    for (int i = 0; i < 3; ++i) {
        const int from = done * (across ? flag.height() : flag.width()) / total;
        done += parts[i];
        const int to = done * (across ? flag.height() : flag.width()) / total;
        const QRect band = across ? QRect(flag.left(), flag.top() + from, flag.width(), to - from)
                                  : QRect(flag.left() + from, flag.top(), to - from, flag.height());
        p.fillRect(band, bands[i]);
    }
}

void DrawUnionFlag(QPainter& p, const QRect& flag)
{
    const QColor blue(1, 33, 105), red(200, 16, 46);
    p.fillRect(flag, blue);
    p.save();
    p.setClipRect(flag);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QLineF d1(flag.topLeft(), flag.bottomRight() + QPointF(1, 1));
    const QLineF d2(QPointF(flag.right() + 1, flag.top()), QPointF(flag.left(), flag.bottom() + 1));
    p.setPen(QPen(Qt::white, 4.0));
    p.drawLine(d1);
    p.drawLine(d2);
    p.setPen(QPen(red, 1.5));
    p.drawLine(d1);
    p.drawLine(d2);
    p.restore();
    const QPoint c = flag.center();
    p.fillRect(QRect(c.x() - 3, flag.top(), 7, flag.height()), Qt::white);
    p.fillRect(QRect(flag.left(), c.y() - 3, flag.width(), 7), Qt::white);
    p.fillRect(QRect(c.x() - 1, flag.top(), 3, flag.height()), red);
    p.fillRect(QRect(flag.left(), c.y() - 1, flag.width(), 3), red);
}

bool LanguageFlags(const QString& dir)
{
    QImage img = Strip(7 * 32, 32, kKey);
    QPainter p(&img);
    const QColor white(255, 255, 255);
    for (int i = 0; i < 7; ++i) {
        const QRect flag(i * 32 + 2, 6, 28, 20);
        switch (i) {
        case 0: DrawBands(p, flag, {QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0)}, true, {1, 1, 1}); break;
        case 1: DrawBands(p, flag, {QColor(174, 28, 40), white, QColor(33, 70, 139)}, true, {1, 1, 1}); break;
        case 2: DrawUnionFlag(p, flag); break;
        case 3: DrawBands(p, flag, {QColor(0, 85, 164), white, QColor(239, 65, 53)}, false, {1, 1, 1}); break;
        case 4: DrawBands(p, flag, {QColor(170, 21, 27), QColor(241, 191, 0), QColor(170, 21, 27)}, true, {1, 2, 1}); break;
        case 5: DrawBands(p, flag, {QColor(0, 146, 70), white, QColor(206, 43, 55)}, false, {1, 1, 1}); break;
        default: DrawBands(p, flag, {white, white, QColor(220, 20, 60)}, true, {1, 1, 2}); break;
        }
        // A thin frame keeps the white parts apart from a white menu.
        p.setPen(QColor(160, 160, 160));
        p.setBrush(Qt::NoBrush);
        p.drawRect(flag.adjusted(0, 0, -1, -1));
    }
    p.end();
    return img.save(dir + "/language_flags.png");
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ctrlbitmaps OUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!CheckImages(dir) || !BarArrows(dir) || !DropDownArrows(dir) || !BarLogo(dir) || !ProductLogo(dir) ||
        !AboutPicture(dir) || !CalendarArrows(dir) || !LanguageFlags(dir)) {
        std::fprintf(stderr, "ctrlbitmaps: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
