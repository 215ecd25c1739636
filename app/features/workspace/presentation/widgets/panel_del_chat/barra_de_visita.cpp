/*
 * Draws the visitor's bar and runs the request that ends the visit. setVisita stores the visit,
 * and actualizar turns it into the label's rich text, the ink shared by eye, label and button, and
 * the button's enabled state; actualizar also runs on a theme change and around a request. A click
 * starts _salir, which holds _saliendo while it waits for salida_, so salida_ must outlive the
 * bar. A successful answer does not hide the bar: that waits for the next setVisita.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_visita.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/tactil/ayudas_de_puntero.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace tolvan {
namespace {

constexpr int kLadoDelOjo = 16;

// The eye at the start of the bar, in the bar's ink.
class OjoDeLaVisita : public QWidget {
public:
    explicit OjoDeLaVisita(QWidget* parent) : QWidget(parent) {
        setFixedSize(kLadoDelOjo, kLadoDelOjo);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTinta(const QColor& tinta) {
        tinta_ = tinta;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        pintarIcono(p, "visibility", QRectF(rect()), tinta_);
    }

private:
    QColor tinta_;
};

}  // namespace

// ---- The button ----

BotonSalirDeVisita::BotonSalirDeVisita(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral("Salir"));
    setObjectName(QStringLiteral("barra-de-visita-salir"));
    setAccessibleName(QStringLiteral("Salir"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    setFont(f);
    AnilloDeFoco::instalar(this, 8);
}

void BotonSalirDeVisita::setTinta(const QColor& tinta) {
    tinta_ = tinta;
    update();
}

// Asks for 24 px beyond the text's width, but never less than the touch minimum: a 30 px text
// gives 54 px or the minimum, whichever is larger. minimumSizeHint returns the same size, so the
// layout does not squeeze the text.
QSize BotonSalirDeVisita::sizeHint() const {
    const int ancho = fontMetrics().horizontalAdvance(text()) + 24;
    return {std::max(kLadoMinimoDeToque, ancho), kLadoMinimoDeToque};
}

void BotonSalirDeVisita::enterEvent(QEnterEvent* event) {
    encima_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BotonSalirDeVisita::leaveEvent(QEvent* event) {
    encima_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BotonSalirDeVisita::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tinta = tinta_;
    if (!isEnabled()) tinta.setAlphaF(0.45);
    // The veil shows only on an enabled button, and a press outranks hovering: 0.16 against 0.10.
    // It is inset 2 px at the sides and 4 px above and below, so a 60 by 44 button gets a 56 by 36
    // veil.
    if (isEnabled() && (encima_ || isDown())) {
        QColor velo = tinta_;
        velo.setAlphaF(isDown() ? 0.16 : 0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(velo);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 8, 8);
    }
    p.setPen(tinta);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- The bar ----

BarraDeVisita::Colores BarraDeVisita::coloresDe(const TolvanColors& colores,
                                                const std::optional<QString>& equipoColor) {
    const QColor c = colorDeEquipo(colores, equipoColor);
    return {mezclaSobre(c, 0.10, colores.superficie), colores.legible(c, colores.superficie, 4.5)};
}

// The team's name is escaped because the label reads the sentence as HTML, where a name with an
// ampersand or an angle bracket would be taken for markup. textoPlanoDe leaves the name as it is;
// a change of wording has to be made in both.
QString BarraDeVisita::textoDe(const VisitaDelChat& visita) {
    if (!visita.visitaDesde) return QStringLiteral("Estás de visita. El equipo ve que entraste.");
    return QStringLiteral("Estás de visita desde <b>") + visita.visitaDesde->toHtmlEscaped() +
           QStringLiteral("</b>. El equipo ve que entraste.");
}

QString BarraDeVisita::textoPlanoDe(const VisitaDelChat& visita) {
    if (!visita.visitaDesde) return QStringLiteral("Estás de visita. El equipo ve que entraste.");
    return QStringLiteral("Estás de visita desde ") + *visita.visitaDesde +
           QStringLiteral(". El equipo ve que entraste.");
}

BarraDeVisita::BarraDeVisita(SalidaDeVisita& salida, QWidget* parent) : QWidget(parent), salida_(salida) {
    setObjectName(QStringLiteral("barra-de-visita"));
    // Qt no longer clears the background before painting, so paintEvent has to go on filling the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 4, 14, 4);
    fila->setSpacing(0);
    ojo_ = new OjoDeLaVisita(this);
    fila->addWidget(ojo_, 0, Qt::AlignVCenter);
    fila->addSpacing(8);
    texto_ = new QLabel(this);
    texto_->setObjectName(QStringLiteral("barra-de-visita-texto"));
    texto_->setTextFormat(Qt::RichText);
    texto_->setWordWrap(true);
    QFont f = texto_->font();
    f.setPixelSize(13);
    texto_->setFont(f);
    // The 1.3 line height leaves its extra room under each line: half of it goes on top, so
    // that the sentence sits centred beside the eye and the button.
    texto_->setContentsMargins(0, qRound(0.15 * QFontMetricsF(f).height()), 0, 0);
    fila->addWidget(texto_, 1, Qt::AlignVCenter);
    salir_ = new BotonSalirDeVisita(this);
    connect(salir_, &QAbstractButton::clicked, this, [this] { _salir(); });
    fila->addWidget(salir_, 0, Qt::AlignVCenter);
    hide();
}

BarraDeVisita::Colores BarraDeVisita::colores() const {
    return coloresDe(TolvanColorsX::colors(this), visita_.equipoColor);
}

QString BarraDeVisita::textoMostrado() const { return textoPlanoDe(visita_); }

void BarraDeVisita::setVisita(const VisitaDelChat& visita) {
    // Compared before visita_ is overwritten. An equal visit skips the rebuild of text and
    // colours, but the visibility is still set.
    const bool igual = visita == visita_;
    visita_ = visita;
    if (!igual) actualizar();
    setVisible(visita_.seMuestra());
}

void BarraDeVisita::actualizar() {
    const Colores c = colores();
    // The label's colour comes with its text: the application's style sheet does not reach it.
    texto_->setText(QStringLiteral("<div style=\"line-height:130%; color:%1\">%2</div>")
                        .arg(c.tinta.name(QColor::HexRgb), textoDe(visita_)));
    // The constructor makes ojo_ an OjoDeLaVisita, and the cast depends on that.
    static_cast<OjoDeLaVisita*>(ojo_)->setTinta(c.tinta);
    salir_->setTinta(c.tinta);
    salir_->setEnabled(!_saliendo);
    update();
}

void BarraDeVisita::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new theme reaches the application as a new palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) actualizar();
}

void BarraDeVisita::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colores().fondo);
}

QCoro::Task<void> BarraDeVisita::_salir() {
    // _saliendo turns away a second click while a request is pending. Past seMuestra, equipoId is
    // taken to hold a value.
    if (_saliendo || !visita_.seMuestra()) co_return;
    // What is needed after the wait is gathered before it. Meanwhile setVisita may replace visita_
    // and the bar may be destroyed, so the team's id is copied, the toaster is looked up now, and
    // yo tells afterwards whether the bar still exists.
    QPointer<BarraDeVisita> yo(this);
    const QString equipoId = *visita_.equipoId;
    _saliendo = true;
    actualizar();
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    auto pedido = salida_.salirDeVisita(equipoId);
    const bool terminada = co_await pedido;
    if (yo) {
        _saliendo = false;
        actualizar();
    }
    // Reached even when the bar is gone, so it uses locals and no member: the failure is still
    // told if a toaster was found.
    if (!terminada && toaster) {
        OpcionesDeToast opciones;
        opciones.error = true;
        toaster->mostrar(QString::fromUtf8(kFalloAlSalir), opciones);
    }
}

}  // namespace tolvan
