/*
 * Shows a panel over the window that counts seconds until the user stops or dismisses it, then
 * reports once through `terminado`. It captures no sound itself: the moving bars are computed from
 * the counter. The count starts in the constructor, each tick adds a second and repaints, and both
 * ways out meet in `cerrarCon`, which hides the widget and schedules its deletion. `panel` gives
 * the rectangle shared by painting, button placement and the outside-tap test.
 */
#include "features/workspace/presentation/widgets/dialogs/audio_recorder_dialog.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace tolvan {
namespace {

// Padding, title, gap, content row and padding: 130 in all. The same terms are repeated where the
// button is placed and the panel painted, so they must change together.
constexpr int kAltoPanel = 20 + 18 + 16 + 56 + 20;

QColor conAlfa(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

AudioRecorderDialog::AudioRecorderDialog(QWidget* ventana, Clock& clock) : QWidget(ventana), clock_(clock) {
    setObjectName(QStringLiteral("grabadora"));
    if (ventana) {
        setGeometry(ventana->rect());
        // The widget covers the whole window, and a child does not follow its parent's size by
        // itself; the filter watches for resizes.
        ventana->installEventFilter(this);
    }
    const TolvanColors c = TolvanColorsX::colors(this);
    detener_ = new QToolButton(this);
    detener_->setObjectName(QStringLiteral("grabadora-detener"));
    detener_->setIcon(icono("stop", RanuraDeColor::texto, detener_));
    detener_->setIconSize(QSize(20, 20));
    detener_->setToolTip(QStringLiteral("Detener y enviar"));
    detener_->setCursor(Qt::PointingHandCursor);
    detener_->setFixedSize(52, 52);
    detener_->setStyleSheet(QStringLiteral("QToolButton { background: rgba(%1,%2,%3,38); color: %4; font-size: 24px;"
                                           " border: 1.2px solid rgba(%1,%2,%3,102); border-radius: 26px; }")
                                .arg(c.rojo.red())
                                .arg(c.rojo.green())
                                .arg(c.rojo.blue())
                                .arg(c.rojo.name()));
    connect(detener_, &QToolButton::clicked, this, &AudioRecorderDialog::_stopAndSend);
    _start();
}

// The timer's callback holds `this`, so it must not fire once the object is gone, even when the
// window destroys the recorder without `cerrarCon`.
AudioRecorderDialog::~AudioRecorderDialog() { timer_.cancel(); }

// Gives a height from 6 to 25 that depends only on its arguments, so repainting within a second
// changes nothing. Bar 1 is 13 high at second 0 and 20 at second 1; bar 0 is always 6.
int AudioRecorderDialog::altoDeBarra(int segundos, int i) { return ((segundos + 1) * i * 7) % 20 + 6; }

// Minutes are not split into hours: 75 gives "01:15" and 3600 gives "60:00".
QString AudioRecorderDialog::tiempo(int segundos) {
    return QStringLiteral("%1:%2")
        .arg(segundos / 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

void AudioRecorderDialog::_start() {
    segundos_ = 0;
    timer_.cancel();
    timer_ = clock_.repeating(1000, [this] {
        if (cerrado_) return;
        ++segundos_;
        update();
    });
}

// Stopping within the first second reports 0, which differs from the empty value of a dismissal.
void AudioRecorderDialog::_stopAndSend() { cerrarCon(segundos_); }

void AudioRecorderDialog::descartar() { cerrarCon(std::nullopt); }

void AudioRecorderDialog::cerrarCon(std::optional<int> segundos) {
    if (cerrado_) return;
    // Set before the signal, so a second click or a slot that calls back into this method finds it
    // closed and `terminado` is emitted at most once.
    cerrado_ = true;
    timer_.cancel();
    hide();
    Q_EMIT terminado(segundos);
    // Deletion is deferred because this can run inside the stop button's own click signal, and the
    // button is a child of this widget.
    deleteLater();
}

QRect AudioRecorderDialog::panel() const {
    // Narrow windows get a panel along the bottom: 500 by 800 gives x 10, y 650, width 480. Wider
    // ones get it centred: 1000 by 700 gives x 330, y 285, width 340.
    if (width() < 600) return QRect(10, height() - 20 - kAltoPanel, width() - 20, kAltoPanel);
    return QRect((width() - 340) / 2, (height() - kAltoPanel) / 2, 340, kAltoPanel);
}

void AudioRecorderDialog::resizeEvent(QResizeEvent*) {
    const QRect p = panel();
    // The last 2 centres the 52 high button in the row of 56. The button is a real widget, so it
    // has to be moved here whenever the panel's place changes.
    detener_->move(p.right() - 20 - detener_->width(), p.top() + 20 + 18 + 16 + 2);
}

bool AudioRecorderDialog::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The resize is only observed, not consumed, so the window still handles it.
    return QWidget::eventFilter(objeto, evento);
}

// A tap outside the panel dismisses it.
void AudioRecorderDialog::mousePressEvent(QMouseEvent* evento) {
    if (!panel().contains(evento->position().toPoint())) descartar();
}

void AudioRecorderDialog::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
    const QRect r = panel();
    p.setPen(QPen(conAlfa(c.rojo, 0.6), 1.5));
    p.setBrush(c.superficie);
    p.drawRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);

    QFont titulo = font();
    titulo.setPointSize(11);
    titulo.setBold(true);
    titulo.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(titulo);
    p.setPen(conAlfa(c.texto, 0.8));
    p.drawText(QRect(r.left() + 20, r.top() + 20, r.width() - 40, 18), Qt::AlignVCenter,
               QStringLiteral("GRABADORA DE AUDIO"));

    const int y = r.top() + 20 + 18 + 16;
    // The microphone blinks with the counter: red on even seconds, grey on odd ones.
    pintarIcono(p, "mic", QRectF(r.left() + 20, y + (56 - 26) / 2.0, 26, 26),
                segundos_ % 2 == 0 ? c.rojo : c.textoSecundario);

    // What remains between the microphone and the button. In a 340 panel it is 194 wide, so each
    // of the 18 bars has a slot of about 10.8 and is drawn 3 narrower.
    const QRectF columna(r.left() + 20 + 26 + 12, y, r.width() - 40 - 26 - 12 - 16 - 52, 56);
    const double anchoBarra = columna.width() / 18;
    p.setPen(Qt::NoPen);
    p.setBrush(conAlfa(c.rojo, 0.7));
    for (int i = 0; i < 18; ++i) {
        const int alto = altoDeBarra(segundos_, i);
        // Bars are centred in the upper 28 of the row, which their maximum of 25 never exceeds;
        // the text and the clock use the lower part.
        p.drawRoundedRect(QRectF(columna.left() + i * anchoBarra + 1.5, y + (28 - alto) / 2.0, anchoBarra - 3, alto),
                          1.5, 1.5);
    }
    QFont texto = font();
    texto.setPointSize(12);
    texto.setItalic(true);
    p.setFont(texto);
    p.setPen(c.textoSecundario);
    const QRectF linea(columna.left(), y + 28 + 6, columna.width() - 50, 20);
    p.drawText(linea, Qt::AlignVCenter,
               p.fontMetrics().elidedText(QStringLiteral("Grabando nota de voz…"), Qt::ElideRight, int(linea.width())));
    QFont reloj = font();
    reloj.setPointSize(11);
    reloj.setBold(true);
    p.setFont(reloj);
    p.setPen(c.peligro);
    p.drawText(QRectF(columna.right() - 60, y + 28 + 6, 60, 20), Qt::AlignVCenter | Qt::AlignRight, tiempo(segundos_));
}

}  // namespace tolvan
