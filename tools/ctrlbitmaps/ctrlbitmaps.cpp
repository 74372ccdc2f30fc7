// Draws the bitmaps of the own buttons and controls.
//
//   ctrlbitmaps OUT_DIR
//
// check_images.png   nine 16 x 16 check boxes: 0..2 hot, 3..5 disabled,
//                    6..8 normal; each unchecked, checked, indeterminate
// bar_arrows.png     three 10 x 10 marks: up, down, checked
// calendar_arrows.png two 8 x 16 chevrons, previous and next, white on
//                    black for recolouring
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

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ctrlbitmaps OUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!CheckImages(dir) || !BarArrows(dir) || !CalendarArrows(dir)) {
        std::fprintf(stderr, "ctrlbitmaps: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
