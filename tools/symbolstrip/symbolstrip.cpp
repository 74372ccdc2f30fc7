// Draws the program's symbol strips from an SVG icon theme.
//
//   symbolstrip LIST THEME_DIR OUT_DIR
//
// LIST names the symbols in lists ("[name]", then one "symbol icon" per line)
// and the strips to write ("strip FILE STYLE LIST FIRST COUNT [SIZE]"). Each
// symbol is drawn 32 x 32 (or SIZE x SIZE) from the theme's 32-pixel action design, else from its
// 22-pixel design (other sizes when a name has neither). Styles: "colour" keeps the icon's colours over the transparent
// colour 0x800080; "mono" draws it white on black for recolouring. The
// classic set: "classic" draws the symbol in a blue from light to dark with a
// soft shadow below right over the transparent colour, "classicmono" the
// symbol with its shadow white on black. An icon named "-" leaves its place empty.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kSize = 32;

QString FindIcon(const QString& theme, const QString& name)
{
    // The 32-pixel action designs first: their lines fall on whole pixels.
    if (const QString crisp = QString("%1/actions/32/%2.svg").arg(theme, name); QFile::exists(crisp))
        return crisp;
    static const char* kinds[] = {"actions", "places", "status", "devices", "mimetypes", "apps",
                                  "emblems", "applets", "emotes", "categories", "preferences"};
    static const char* sizes[] = {"22", "16", "32", "48", "64"};
    for (const char* size : sizes)
        for (const char* kind : kinds) {
            const QString path = QString("%1/%2/%3/%4.svg").arg(theme, kind, size, name);
            if (QFile::exists(path))
                return path;
        }
    return {};
}

QImage DrawSymbol(const QString& path, const QString& style, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QSvgRenderer svg(path);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    p.end();
    QImage out(size, size, QImage::Format_RGB32);
    const int shift = std::max(1, size / 24);
    auto alphaAt = [&icon, size](int x, int y) { return x < 0 || y < 0 || x >= size || y >= size ? 0 : qAlpha(icon.pixel(x, y)); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb c = icon.pixel(x, y);
            const int a = qAlpha(c);
            const int shadow = alphaAt(x - shift, y - shift) * 45 / 100;
            if (style == "classicmono") {
                const int v = std::max(a, shadow);
                out.setPixel(x, y, qRgb(v, v, v));
            } else if (style == "classic") {
                if (a < 32 && shadow < 24) {
                    out.setPixel(x, y, qRgb(128, 0, 128));
                    continue;
                }
                // White, the grey shadow over it, then the blue symbol.
                auto mix = [](int from, int to, int alpha) { return (to * alpha + from * (255 - alpha)) / 255; };
                const int top = 220 - 120 * y / std::max(1, size - 1);
                const QColor blue(mix(20, 40, top), mix(60, 120, top), mix(140, 215, top));
                int r = mix(255, 110, shadow), g = mix(255, 110, shadow), b = mix(255, 110, shadow);
                r = mix(r, blue.red(), a);
                g = mix(g, blue.green(), a);
                b = mix(b, blue.blue(), a);
                QRgb px = qRgb(r, g, b);
                if ((px & 0xFFFFFF) == 0x800080)
                    px = qRgb(129, 0, 128);
                out.setPixel(x, y, px);
            } else if (style == "mono") {
                out.setPixel(x, y, qRgb(a, a, a));
            } else if (a < 32) {
                out.setPixel(x, y, qRgb(128, 0, 128));
            } else {
                // Over white: faint edges blend towards a light background.
                auto over = [a](int v) { return (v * a + 255 * (255 - a)) / 255; };
                QRgb px = qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c)));
                if ((px & 0xFFFFFF) == 0x800080)
                    px = qRgb(129, 0, 128);   // never the transparent colour by chance
                out.setPixel(x, y, px);
            }
        }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: symbolstrip LIST THEME_DIR OUT_DIR\n");
        return 2;
    }
    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString theme = QString::fromLocal8Bit(argv[2]);
    const QString outDir = QString::fromLocal8Bit(argv[3]);
    std::map<QString, std::vector<QString>> lists;   // list name -> icon names
    QString current;
    int failures = 0;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (line.startsWith('[')) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        if (f[0] == "strip" && (f.size() == 6 || f.size() == 7)) {
            const int size = f.size() == 7 ? f[6].toInt() : kSize;
            const std::vector<QString>& icons = lists[f[3]];
            const int first = f[4].toInt(), count = f[5].toInt();
            if (first < 0 || first + count > int(icons.size())) {
                std::fprintf(stderr, "%s: list %s has %d symbols\n", qPrintable(f[1]), qPrintable(f[3]),
                             int(icons.size()));
                ++failures;
                continue;
            }
            QImage strip(count * size, size, QImage::Format_RGB32);
            // Places named "-" stay empty: black for recolouring, else transparent.
            strip.fill(f[2].endsWith("mono") ? QColor(0, 0, 0) : QColor(128, 0, 128));
            QPainter p(&strip);
            for (int i = 0; i < count; ++i) {
                if (icons[size_t(first + i)] == "-")
                    continue;
                const QString path = FindIcon(theme, icons[size_t(first + i)]);
                if (path.isEmpty()) {
                    std::fprintf(stderr, "icon %s not found\n", qPrintable(icons[size_t(first + i)]));
                    ++failures;
                    continue;
                }
                p.drawImage(i * size, 0, DrawSymbol(path, f[2], size));
            }
            p.end();
            if (!strip.save(outDir + "/" + f[1]))
                ++failures;
            continue;
        }
        if (f.size() == 2 && !current.isEmpty()) {
            lists[current].push_back(f[1]);
            continue;
        }
        std::fprintf(stderr, "cannot read line: %s\n", qPrintable(line));
        ++failures;
    }
    return failures ? 1 : 0;
}
