// Draws the program icon at every size it ships in and writes the PNG images
// and a multi-image .ico beside this file:
//   belvox_make_icon <output-folder>
// The picture: a phone handset on a round blue badge, with sound waves
// leaving it. Small sizes drop detail (one wave, no rim) to stay crisp.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

QPainterPath Handset() {
    // In a 100 x 100 box, upright: ear piece top left, mouth piece bottom right.
    QPainterPath p;
    p.moveTo(22, 14);
    p.cubicTo(26, 11, 32, 12, 35, 16);  // ear piece top
    p.lineTo(43, 29);
    p.cubicTo(45, 33, 44, 37, 40, 40);  // ear piece lower edge
    p.lineTo(35, 44);
    p.cubicTo(38, 53, 47, 63, 56, 67);  // inner curve of the handle
    p.lineTo(60, 62);
    p.cubicTo(63, 58, 67, 57, 71, 59);  // mouth piece
    p.lineTo(84, 67);
    p.cubicTo(88, 70, 89, 76, 86, 80);
    p.lineTo(80, 86);
    p.cubicTo(72, 93, 56, 90, 40, 76);  // outer curve of the handle
    p.cubicTo(24, 61, 9, 40, 14, 24);
    p.cubicTo(16, 19, 19, 16, 22, 14);
    p.closeSubpath();
    return p;
}

QImage Draw(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 100.0;
    g.scale(s, s);

    // Badge: a blue disc lit from the top left, with a darker rim.
    const qreal margin = size <= 16 ? 1.0 / s * 0.5 : 3;
    const QRectF disc(margin, margin, 100 - 2 * margin, 100 - 2 * margin);
    QRadialGradient fill(QPointF(35, 28), 80);
    fill.setColorAt(0.0, QColor(0x4f, 0xb3, 0xff));
    fill.setColorAt(0.55, QColor(0x1e, 0x78, 0xd8));
    fill.setColorAt(1.0, QColor(0x0d, 0x3f, 0x8f));
    g.setBrush(fill);
    if (size >= 32)
        g.setPen(QPen(QColor(0x0a, 0x2f, 0x6b), 2.2));
    else
        g.setPen(Qt::NoPen);
    g.drawEllipse(disc);

    // Handset, slightly shadowed, shifted left-down to leave room for waves.
    g.save();
    const qreal scale = size <= 16 ? 0.78 : 0.68;
    g.translate(size <= 16 ? 8 : 12, size <= 16 ? 16 : 22);
    g.scale(scale, scale);
    if (size >= 48) {
        g.save();
        g.translate(2.5, 3);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0, 0, 0, 70));
        g.drawPath(Handset());
        g.restore();
    }
    QLinearGradient white(QPointF(20, 10), QPointF(80, 90));
    white.setColorAt(0, QColor(0xff, 0xff, 0xff));
    white.setColorAt(1, QColor(0xdf, 0xec, 0xf8));
    g.setPen(Qt::NoPen);
    g.setBrush(white);
    g.drawPath(Handset());
    g.restore();

    // Sound waves from the top right, in warm yellow so they read as sound.
    const int waves = size <= 16 ? 1 : size <= 32 ? 2 : 3;
    const qreal width = size <= 16 ? 11 : size <= 32 ? 8 : 6.5;
    QPen wave(QColor(0xff, 0xd3, 0x4d), width, Qt::SolidLine, Qt::RoundCap);
    g.setPen(wave);
    g.setBrush(Qt::NoBrush);
    const QPointF centre(size <= 16 ? 50 : 52, size <= 16 ? 50 : 48);
    for (int i = 0; i < waves; ++i) {
        const qreal r = (size <= 16 ? 34 : 20) + i * (size <= 32 ? 13 : 10.5);
        const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        g.drawArc(box, 10 * 16, 70 * 16);  // from 10 to 80 degrees: the top-right quadrant
    }
    g.end();
    return img;
}

void Put16(QByteArray& a, quint16 v) {
    v = qToLittleEndian(v);
    a.append(reinterpret_cast<const char*>(&v), 2);
}
void Put32(QByteArray& a, quint32 v) {
    v = qToLittleEndian(v);
    a.append(reinterpret_cast<const char*>(&v), 4);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const int sizes[] = {16, 24, 32, 48, 64, 72, 96, 128};
    std::vector<QByteArray> pngs;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        Draw(size).save(&buf, "PNG");
        QFile f(QStringLiteral("%1/belvox-%2.png").arg(dir).arg(size));
        if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size()) return 1;
        pngs.push_back(png);
    }
    // One .ico with all eight images (PNG-compressed entries, 32 bits per pixel).
    QByteArray ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, static_cast<quint16>(pngs.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        ico.append(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
        ico.append(static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]));
        ico.append('\0');
        ico.append('\0');
        Put16(ico, 1);
        Put16(ico, 32);
        Put32(ico, static_cast<quint32>(pngs[i].size()));
        Put32(ico, offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs) ico.append(png);
    QFile f(dir + QStringLiteral("/belvox.ico"));
    if (!f.open(QIODevice::WriteOnly) || f.write(ico) != ico.size()) return 1;
    std::printf("wrote %zu images\n", pngs.size());
    return 0;
}
