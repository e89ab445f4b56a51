// Paints the toolbar images into a folder: each as NAME.png (24 x 24) and NAME@2x.png
// (48 x 48), drawn in a 24-unit frame so that both sizes come out crisp.
//   toolbar_icons OUTPUT_DIR

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <cstdio>
#include <functional>

namespace {

const QColor Ink(40, 40, 48);
const QColor Accent(40, 40, 160); // the first driver colour of the schematic

// Round caps run half the width past a line's end, so a 2.0 line drawn from x = 2 begins at x = 1;
// coordinates near the frame's edge need that margin.
QPen inkPen(double width = 2.0)
{
    QPen pen(Ink, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void paintOpen(QPainter& p)
{
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(222, 178, 84));
    QPainterPath back;
    back.moveTo(2.5, 19.5);
    back.lineTo(2.5, 5.5);
    back.lineTo(8.5, 5.5);
    back.lineTo(10.5, 7.5);
    back.lineTo(18.5, 7.5);
    back.lineTo(18.5, 10.5);
    // The path stays open: the fill closes it along a diagonal from (18.5, 10.5) to (2.5, 19.5)
    // that gets no outline, and the front polygon must come afterwards to cover that edge.
    p.drawPath(back);
    p.setBrush(QColor(246, 208, 112));
    p.drawPolygon(QPolygonF({QPointF(2.5, 19.5), QPointF(6.5, 10.5), QPointF(22.0, 10.5), QPointF(18.5, 19.5)}));
}

void paintSave(QPainter& p)
{
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(70, 110, 190));
    QPainterPath body;
    body.moveTo(3.5, 3.5);
    body.lineTo(17.5, 3.5);
    body.lineTo(20.5, 6.5);
    body.lineTo(20.5, 20.5);
    body.lineTo(3.5, 20.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(236, 236, 240));
    p.drawRect(QRectF(6.5, 3.5, 10, 6));
    p.drawRect(QRectF(6.5, 13.5, 11, 7));
    p.setBrush(Ink);
    p.drawRect(QRectF(13, 4.5, 2, 4));
}

void paintResistor(QPainter& p)
{
    p.setPen(inkPen());
    p.drawLine(QPointF(2, 12), QPointF(6, 12));
    p.drawLine(QPointF(18, 12), QPointF(22, 12));
    p.setBrush(QColor(250, 244, 230));
    p.drawRect(QRectF(6, 8, 12, 8));
}

// The 2-unit plates cover x = 9 to 11 and 13 to 15. The leads stop at 9 and 15, so their round
// caps end inside the plates and the gap between 11 and 13 stays clear.
void paintCapacitor(QPainter& p)
{
    p.setPen(inkPen());
    p.drawLine(QPointF(2, 12), QPointF(9, 12));
    p.drawLine(QPointF(15, 12), QPointF(22, 12));
    p.drawLine(QPointF(10, 5), QPointF(10, 19));
    p.drawLine(QPointF(14, 5), QPointF(14, 19));
}

void paintInductor(QPainter& p)
{
    p.setPen(inkPen());
    p.drawLine(QPointF(2, 14), QPointF(4.5, 14));
    p.drawLine(QPointF(19.5, 14), QPointF(22, 14));
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so 0 to
    // 180 * 16 is the upper half. The boxes are centred on y = 14, where the bumps meet the leads.
    for (int k = 0; k < 3; ++k)
        p.drawArc(QRectF(4.5 + 5 * k, 9, 5, 10), 0, 180 * 16);
}

void paintDriver(QPainter& p)
{
    p.setPen(inkPen(1.3));
    p.setBrush(QColor(250, 244, 230));
    p.drawRect(QRectF(4.5, 8.5, 5, 7));
    p.setBrush(QColor(Accent.red(), Accent.green(), Accent.blue(), 60));
    p.drawPolygon(QPolygonF({QPointF(9.5, 8.5), QPointF(16.5, 2.5), QPointF(16.5, 21.5), QPointF(9.5, 15.5)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(inkPen(1.2));
    p.drawArc(QRectF(15, 7, 6, 10), -60 * 16, 120 * 16);
}

void paintSource(QPainter& p)
{
    p.setPen(inkPen());
    p.drawLine(QPointF(12, 2), QPointF(12, 6));
    p.drawLine(QPointF(12, 18), QPointF(12, 22));
    p.setBrush(QColor(250, 244, 230));
    p.drawEllipse(QPointF(12, 12), 6, 6);
    p.setPen(inkPen(1.3));
    // Two half ellipses, the upper then the lower, join at (12, 12) into one wave period.
    p.drawArc(QRectF(8.5, 9.5, 3.5, 5), 0, 180 * 16);
    p.drawArc(QRectF(12, 9.5, 3.5, 5), 180 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawRect(QRectF(15.5, 2, 4, 4));
}

void paintGround(QPainter& p)
{
    p.setPen(inkPen());
    p.drawLine(QPointF(12, 2), QPointF(12, 11));
    p.drawLine(QPointF(4, 11), QPointF(20, 11));
    p.setBrush(Ink);
    // The outline widens the triangle by 1 unit, up to y = 12.5; the bar above ends at y = 12,
    // which leaves a 0.5-unit gap.
    p.drawPolygon(QPolygonF({QPointF(6.5, 13.5), QPointF(17.5, 13.5), QPointF(12, 19.5)}));
}

void paintResetRef(QPainter& p)
{
    p.setPen(inkPen(2.0));
    p.setBrush(Qt::NoBrush);
    // Sweeps from 100 to 390 degrees, leaving the upper right open from 30 to 100; the arrowhead
    // sits on the 100-degree end and points clockwise.
    p.drawArc(QRectF(5, 5, 14, 14), 100 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawPolygon(QPolygonF({QPointF(7.5, 1.5), QPointF(13.5, 5.5), QPointF(7.5, 9.5)}));
    p.setBrush(Ink);
    p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
}

// A hooked arrow turning back to the left; Redo is its mirror image.
void paintUndo(QPainter& p)
{
    p.setPen(inkPen(2.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(7, 9);
    hook.lineTo(14, 9);
    // The control points at x = 22 pull the curve only as far as x = 20.
    hook.cubicTo(22, 9, 22, 20, 14, 20);
    hook.lineTo(10, 20);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(9, 3.5), QPointF(9, 14.5)}));
}

void paintRedo(QPainter& p)
{
    // Maps x to 24 - x, so the arrow tip at x = 2 lands at 22. Qt applies the later call to the
    // coordinates first; in the opposite order the drawing would fall outside the image. The
    // transform is not restored, which works because writeIcon makes a new painter for each image.
    p.translate(24, 0);
    p.scale(-1, 1);
    paintUndo(p);
}

bool writeIcon(const QDir& dir, const char* name, const std::function<void(QPainter&)>& paint)
{
    for (int scale : {1, 2}) {
        QImage image(24 * scale, 24 * scale, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so the background must be cleared before
        // painting.
        image.fill(Qt::transparent);
        {
            // The inner block destroys the painter, which ends painting on the image before it is
            // saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Pen widths scale too: a 2.0 pen is 4 pixels wide in the 48 x 48 image.
            p.scale(scale, scale);
            paint(p);
        }
        const QString file =
            QString::fromLatin1(name) + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
        if (!image.save(dir.filePath(file), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(file)));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the argc check because Qt removes the options it recognises, such as -platform,
    // from argc and argv.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: toolbar_icons OUTPUT_DIR\n");
        return 64;
    }
    // QDir does not create the folder; if it is missing, the first save fails and the exit code is
    // 1.
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char* name;
        void (*paint)(QPainter&);
    } icons[] = {
        {"tbOpen", paintOpen},           {"tbSave", paintSave},         {"tbResistor", paintResistor},
        {"tbCapacitor", paintCapacitor}, {"tbInductor", paintInductor}, {"tbDriver", paintDriver},
        {"tbSource", paintSource},       {"tbGround", paintGround},     {"tbResetRef", paintResetRef},
        {"tbUndo", paintUndo},           {"tbRedo", paintRedo},
    };
    // Stops at the first failure; images already written stay in the folder.
    for (const auto& icon : icons) {
        if (!writeIcon(dir, icon.name, icon.paint))
            return 1;
    }
    return 0;
}
