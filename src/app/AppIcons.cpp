/*
 * Paints icons with vector shapes at run time instead of loading image files. A button image
 * starts as the transparent pixmap from Canvas, and a switch paints the one asked for, with Page
 * and Arrow shared between cases. The program icon takes a separate path: it is painted into a
 * QImage of the requested size, and MakeAppIcon wraps a 64-pixel one. Nothing is kept between
 * calls, but a pixmap needs the GUI application object to exist first.
 */
#include "AppIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Images are drawn on a 32-pixel canvas and scaled by the tool bar.
constexpr int kSize = 32;

QPixmap Canvas() {
    QPixmap pm(kSize, kSize);
    // A new QPixmap holds undefined pixels, so without this fill the area around the drawing would
    // be garbage.
    pm.fill(Qt::transparent);
    return pm;
}

// Leaves its own pen and brush set on the painter, so drawing that follows has to choose its own.
void Page(QPainter& p, QRectF r, const QColor& fill) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(fill);
    p.drawRect(r);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    // The text lines start 5 below the top and stop 2 short of the bottom. For a sheet from y = 3
    // to 23 they fall at 8, 12, 16 and 20.
    for (qreal y = r.top() + 5; y < r.bottom() - 2; y += 4) p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// The two outlines mirror each other about x = 16: each x becomes 32 - x, so the tip at 4 moves to
// 28 while the y values stay. A change to one shape needs the same change in the other.
void Arrow(QPainter& p, bool left, const QColor& c) {
    QPainterPath path;
    if (left) {
        path.moveTo(4, 16); path.lineTo(16, 5); path.lineTo(16, 11); path.lineTo(28, 11);
        path.lineTo(28, 21); path.lineTo(16, 21); path.lineTo(16, 27); path.closeSubpath();
    } else {
        path.moveTo(28, 16); path.lineTo(16, 5); path.lineTo(16, 11); path.lineTo(4, 11);
        path.lineTo(4, 21); path.lineTo(16, 21); path.lineTo(16, 27); path.closeSubpath();
    }
    p.setPen(QPen(c.darker(150), 1.5));
    p.setBrush(c);
    p.drawPath(path);
}

}  // namespace

// Each enum value has its case and there is no default, so a new value without a case would give a
// blank, transparent icon.
QIcon MakeButtonIcon(ButtonImage which) {
    QPixmap pm = Canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
        case ButtonImage::Open:
            p.setPen(QPen(QColor(140, 100, 20), 1.5));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(3, 9, 24, 18));
            p.setBrush(QColor(250, 220, 120));
            p.drawPolygon(QPolygonF({QPointF(7, 14), QPointF(30, 14), QPointF(26, 27), QPointF(3, 27)}));
            break;
        case ButtonImage::Save:
            p.setPen(QPen(QColor(30, 50, 110), 1.5));
            p.setBrush(QColor(70, 110, 200));
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 5, 14, 9));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(9, 19, 14, 8));
            break;
        case ButtonImage::Cut:
            p.setPen(QPen(QColor(50, 50, 50), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(5, 20, 8, 8));
            p.drawEllipse(QRectF(19, 20, 8, 8));
            p.drawLine(QPointF(11, 21), QPointF(22, 3));
            p.drawLine(QPointF(21, 21), QPointF(10, 3));
            break;
        case ButtonImage::Copy:
            Page(p, QRectF(4, 3, 16, 20), Qt::white);
            // Drawn second so that it covers the lower right part of the first sheet.
            Page(p, QRectF(12, 9, 16, 20), Qt::white);
            break;
        case ButtonImage::Paste:
            p.setPen(QPen(QColor(110, 70, 30), 1.5));
            p.setBrush(QColor(190, 140, 80));
            p.drawRoundedRect(QRectF(4, 5, 20, 24), 2, 2);
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(QRectF(9, 2, 10, 6));
            Page(p, QRectF(14, 12, 15, 18), Qt::white);
            break;
        case ButtonImage::About: {
            p.setPen(QPen(QColor(20, 60, 140), 1.5));
            p.setBrush(QColor(60, 120, 220));
            p.drawEllipse(QRectF(3, 3, 26, 26));
            QFont f = p.font();
            f.setBold(true);
            // A size in pixels keeps the glyph in proportion to the circle whatever the screen's
            // resolution.
            f.setPixelSize(20);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case ButtonImage::Back: Arrow(p, true, QColor(60, 160, 80)); break;
        case ButtonImage::Forward: Arrow(p, false, QColor(60, 160, 80)); break;
        case ButtonImage::Refresh: {
            p.setPen(QPen(QColor(40, 120, 60), 3.5, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The
            // arc runs from 60 to 340 degrees, leaving an 80-degree gap at the right, and the
            // arrowhead below sits at its 60-degree end.
            p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 120, 60));
            p.drawPolygon(QPolygonF({QPointF(18, 2), QPointF(27, 8), QPointF(17, 12)}));
            break;
        }
        case ButtonImage::Execute:
            p.setPen(QPen(QColor(150, 40, 20), 1.5));
            p.setBrush(QColor(230, 80, 40));
            p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(28, 16), QPointF(7, 28)}));
            break;
        case ButtonImage::ExecuteDay:
            // Execute's triangle twice: page after page.
            p.setPen(QPen(QColor(150, 40, 20), 1.5));
            p.setBrush(QColor(230, 80, 40));
            p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(17, 16), QPointF(3, 27)}));
            p.drawPolygon(QPolygonF({QPointF(15, 5), QPointF(29, 16), QPointF(15, 27)}));
            break;
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

QImage DrawAppIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 64.0 keeps the fraction: size 48 scales by 0.75, where integer division would
    // give 0.
    p.scale(size / 64.0, size / 64.0);  // the art is drawn on a 64-pixel canvas
    p.setPen(QPen(QColor(30, 70, 40), 2));
    p.setBrush(QColor(70, 150, 90));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
    p.setPen(QPen(QColor(230, 245, 230), 2));
    // Lines at 20, 32 and 44 cut the span from 8 to 56 into four bands of 12 each way.
    for (int i = 1; i < 4; ++i) {
        p.drawLine(QPointF(8, 8 + i * 12), QPointF(56, 8 + i * 12));
        p.drawLine(QPointF(8 + i * 12, 8), QPointF(8 + i * 12, 56));
    }
    p.end();
    return img;
}

QIcon MakeAppIcon() { return QIcon(QPixmap::fromImage(DrawAppIcon(64))); }
