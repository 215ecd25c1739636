/*
 * Draws and runs one audio row, with real child buttons for play and remove and everything else
 * painted by hand. A click asks the shared AudioDeAdjuntos to play this row's index or to pause;
 * its `cambio` signal comes back to alCambiarAudio, which swaps the icon if needed and repaints.
 * The row keeps no playback position: time and lit bars are read from the player on each paint.
 * The geometry comes from the constants below through colocar and zonaDeOnda, which must agree on
 * the space the remove button takes.
 */
#include "features/workspace/presentation/widgets/tareas/fila_de_audio.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace tolvan {

namespace {

constexpr int kAlto = 66;
constexpr int kMargen = 10;
constexpr int kBoton = 36;
constexpr int kMicro = 36;
// The tallest bar in kAltos is 24, so every bar fits inside this height.
constexpr double kAltoDeOnda = 26;
constexpr double kRadio = 16;

// Rounded by 16 at every corner but the lower left, which stays square.
QPainterPath marco(const QRectF& r) {
    // Starts at the square lower-left corner and goes clockwise, each arc sweeping -90 degrees.
    // closeSubpath draws the bottom edge back to that corner.
    QPainterPath p;
    const double d = kRadio * 2;
    p.moveTo(r.left(), r.bottom());
    p.lineTo(r.left(), r.top() + kRadio);
    p.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    p.lineTo(r.right() - kRadio, r.top());
    p.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    p.lineTo(r.right(), r.bottom() - kRadio);
    p.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    p.closeSubpath();
    return p;
}

}  // namespace

// Copies what it needs from the attachment and raises a negative duration to 0. The player is held
// through a QPointer, which turns null if the player is destroyed, hence the checks on audio_
// elsewhere.
FilaDeAudio::FilaDeAudio(const AdjuntoDeTicket& adjunto, int indice, AudioDeAdjuntos& audio, QWidget* parent)
    : QWidget(parent),
      audio_(&audio),
      indice_(indice),
      duracion_(std::max(0, adjunto.duration)),
      nombre_(adjunto.name),
      url_(adjunto.mediaUrl) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(nombre_ + QStringLiteral(", Audio") +
                      (adjunto.date.isEmpty() ? QString() : QStringLiteral(" • ") + adjunto.date));
    setToolTip(nombre_);
    reproducir_ = new QToolButton(this);
    reproducir_->setObjectName(QStringLiteral("adjunto-audio-reproducir-%1").arg(indice));
    reproducir_->setAutoRaise(true);
    reproducir_->setIconSize(QSize(28, 28));
    reproducir_->setFixedSize(kBoton, kBoton);
    reproducir_->setCursor(Qt::PointingHandCursor);
    connect(reproducir_, &QToolButton::clicked, this, [this] {
        if (!audio_) return;
        if (corre())
            audio_->pausar();
        else
            audio_->reproducir(indice_, duracion_, url_);
    });
    connect(&audio, &AudioDeAdjuntos::cambio, this, &FilaDeAudio::alCambiarAudio);
    // Must come before ponerIcono, which reads corria_ and does not ask the player.
    corria_ = corre();
    ponerIcono();
}

// Takes a non-null button and makes the row its parent. setParent hides a widget, so show() is
// needed afterwards.
void FilaDeAudio::ponerBoton(QWidget* boton) {
    boton_ = boton;
    boton->setParent(this);
    boton->show();
    colocar();
}

bool FilaDeAudio::corre() const { return audio_ && audio_->enCurso() == indice_; }

// Minutes are not split into hours: 75 gives "01:15", 3725 gives "62:05", and a negative value
// gives "00:00".
QString FilaDeAudio::formatoDeDuracion(int segundos) {
    segundos = std::max(0, segundos);
    return QStringLiteral("%1:%2")
        .arg(segundos / 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString FilaDeAudio::tiempo() const {
    // Elapsed time counts only while this row is the one playing; otherwise it reads "00:00".
    const int transcurrido = corre() ? audio_->segundos() : 0;
    return formatoDeDuracion(transcurrido) + QStringLiteral(" / ") + formatoDeDuracion(duracion_);
}

int FilaDeAudio::barrasEncendidas() const {
    const double progreso = audio_ ? audio_->progresoDe(indice_) : 0.0;
    int n = 0;
    for (int i = 0; i < kBarras; ++i)
        if (progreso >= static_cast<double>(i) / kBarras) ++n;
    return n;
}

QSize FilaDeAudio::sizeHint() const { return {320, kAlto}; }
QSize FilaDeAudio::minimumSizeHint() const { return {200, kAlto}; }

void FilaDeAudio::alCambiarAudio() {
    const bool corre = this->corre();
    // The icon is rebuilt only when this row starts or stops, while the repaint below runs on each
    // signal to move the time and bars.
    if (corre != corria_) {
        corria_ = corre;
        ponerIcono();
    }
    update();
}

void FilaDeAudio::ponerIcono() {
    const TolvanColors c = TolvanColorsX::colors(this);
    const bool corre = corria_;
    reproducir_->setIcon(icono(corre ? NombreDeIcono("pause") : NombreDeIcono("play_arrow"), c.acento));
    const QString etiqueta = (corre ? QStringLiteral("Pausar ") : QStringLiteral("Reproducir ")) + nombre_;
    reproducir_->setToolTip(corre ? QStringLiteral("Pausar") : QStringLiteral("Reproducir"));
    reproducir_->setAccessibleName(etiqueta);
}

void FilaDeAudio::colocar() {
    reproducir_->move(kMargen, (height() - kBoton) / 2);
    if (boton_) boton_->move(width() - kMargen - boton_->width(), (height() - boton_->height()) / 2);
}

void FilaDeAudio::resizeEvent(QResizeEvent*) { colocar(); }

void FilaDeAudio::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The accent colour is fixed inside the icon, so a theme change needs a new one. Painted parts
    // read their colours on each paint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) ponerIcono();
}

// At a width of 320 the wave runs from 54 to 264, which is 210 px. A 32 px remove button takes 38
// with its gap and leaves 172. A row that is too narrow gives 0, never a negative width.
QRectF FilaDeAudio::zonaDeOnda() const {
    const double izquierda = kMargen + kBoton + 8;
    double derecha = width() - kMargen - kMicro - 10;
    if (boton_) derecha -= boton_->width() + 6;
    return QRectF(izquierda, kMargen, std::max(0.0, derecha - izquierda), kAltoDeOnda);
}

void FilaDeAudio::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool corre = this->corre();
    p.setPen(QPen(corre ? c.acento : c.divisor, 1.2));
    p.setBrush(Qt::NoBrush);
    // The inset of 0.6 is half the pen's width, so the stroke is not clipped at the widget's edge.
    p.drawPath(marco(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6)));

    const QRectF onda = zonaDeOnda();
    const double hueco = onda.width() / kBarras;
    const double progreso = audio_ ? audio_->progresoDe(indice_) : 0.0;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kBarras; ++i) {
        const double alto = kAltos[static_cast<size_t>(i)];
        const QRectF barra(onda.left() + i * hueco + 1.5, onda.center().y() - alto / 2, std::max(1.0, hueco - 3), alto);
        p.setBrush(progreso >= static_cast<double>(i) / kBarras ? c.acento : c.textoSecundario);
        p.drawRoundedRect(barra, 1.5, 1.5);
    }

    QFont nombre = font();
    nombre.setPixelSize(11);
    QFont hora = nombre;
    hora.setWeight(QFont::Bold);
    const QFontMetrics fh(hora);
    const QString t = tiempo();
    const int anchoHora = fh.horizontalAdvance(t);
    const QRectF linea(onda.left(), onda.bottom() + 4, onda.width(), fh.height());
    p.setFont(hora);
    p.setPen(c.acento);
    p.drawText(linea, Qt::AlignRight | Qt::AlignVCenter, t);
    p.setFont(nombre);
    p.setPen(c.textoSecundario);
    const QFontMetrics fn(nombre);
    // The time is measured first and the name gets the rest: on a 210 px line with a 70 px time,
    // 132 px remain after the 8 px gap.
    const int anchoNombre = std::max(0, static_cast<int>(linea.width()) - anchoHora - 8);
    p.drawText(QRectF(linea.left(), linea.top(), anchoNombre, linea.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fn.elidedText(nombre_, Qt::ElideRight, anchoNombre));

    // Placed from the wave's right edge, so the badge moves left together with it when there is a
    // remove button.
    const QRectF micro(onda.right() + 10, (height() - kMicro) / 2.0, kMicro, kMicro);
    QColor fondoMicro = c.acento;
    fondoMicro.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fondoMicro);
    p.drawEllipse(micro);
    pintarIcono(p, NombreDeIcono("mic"), micro.adjusted(8, 8, -8, -8), c.acento);
}

}  // namespace tolvan
