/*
 * Draws the logo at a fixed square size, from an image file when one can be loaded and otherwise
 * from vector shapes. The assets folder is one static value shared by all logos and read in the
 * constructor, so it must be set before a logo is created; later changes do not affect existing
 * ones.
 */
#include "features/auth/signin/tolvan_logo.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {
namespace {

QString& rutaDeRecursos() {
    static QString path;
    return path;
}

}  // namespace

void TolvanLogo::setAssetsPath(const QString& path) { rutaDeRecursos() = path; }

TolvanLogo::TolvanLogo(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setObjectName(QStringLiteral("tolvan.logo"));
    setAccessibleName(QStringLiteral("Tolvan"));
    setFixedSize(size, size);
    if (!rutaDeRecursos().isEmpty()) {
        const QString file = rutaDeRecursos() + QStringLiteral("/logo/tolvan_logo_512.png");
        if (QFile::exists(file)) imagen_.load(file);
    }
}

void TolvanLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, size_, size_);
    QPainterPath clip;
    // The radius follows the size: a logo of 88 gets corners of 19.36.
    clip.addRoundedRect(box, size_ * 0.22, size_ * 0.22);
    p.setClipPath(clip);
    if (!imagen_.isNull()) {
        p.drawPixmap(box, imagen_, QRectF(imagen_.rect()));
        return;
    }
    // Reached when no folder was set, the file is missing or it failed to load.
    const TolvanColors c = TolvanColorsX::colors(this);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, c.acento.lighter(115));
    fill.setColorAt(1, c.acento.darker(115));
    p.fillPath(clip, fill);
    // A "T" whose bar bends down like a hopper's mouth.
    const double s = size_;
    p.setPen(Qt::NoPen);
    p.setBrush(c.sobreAcento);
    // The coordinates are fractions of the side, so the letter scales with it: at 88 the bar runs
    // from 21.12 to 66.88. The curve's control point at 0.80 rounds the foot, whose lowest point
    // is at 0.77.
    QPainterPath t;
    t.moveTo(0.24 * s, 0.28 * s);
    t.lineTo(0.76 * s, 0.28 * s);
    t.lineTo(0.70 * s, 0.40 * s);
    t.lineTo(0.57 * s, 0.40 * s);
    t.lineTo(0.57 * s, 0.74 * s);
    t.quadTo(0.50 * s, 0.80 * s, 0.43 * s, 0.74 * s);
    t.lineTo(0.43 * s, 0.40 * s);
    t.lineTo(0.30 * s, 0.40 * s);
    t.closeSubpath();
    p.drawPath(t);
}

}  // namespace tolvan
