#include "core/ui/menus/capa_modal.h"

#include "core/ui/animaciones.h"
#include "core/ui/foco/primer_enfocable.h"
#include "core/ui/menus/transicion_de_menu.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <utility>

namespace tolvan {

namespace {

constexpr double kAnchoMaximoDeHoja = 640;
constexpr double kAsa = 22;  // room taken by the drag handle

// The card: paints its rounded surface with the palette's slots.
class Tarjeta : public QWidget {
public:
    Tarjeta(QWidget* parent, const CapaModal::Opciones& o) : QWidget(parent), opciones_(o) {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath forma;
        if (opciones_.forma == CapaModal::Forma::pagina) {
            p.fillRect(rect(), opciones_.fondo.value_or(c.fondo));
            return;
        }
        if (opciones_.forma == CapaModal::Forma::hoja) {
            // Rounded on top only.
            const double radio = opciones_.radioDeHoja;
            forma.addRoundedRect(r.adjusted(0, 0, 0, radio), radio, radio);
            p.setClipRect(rect());
        } else {
            const double radio = opciones_.forma == CapaModal::Forma::anclado ? 16 : opciones_.radio;
            forma.addRoundedRect(r, radio, radio);
        }
        const QColor fondo = opciones_.fondo.value_or(c.superficie);
        p.setBrush(fondo);
        // Menus always have their border; dialogs and sheets when their surface barely stands
        // out from the page (the high-contrast palette).
        const bool borde = opciones_.forma == CapaModal::Forma::anclado || TolvanColors::contrast(fondo, c.fondo) < 1.2;
        p.setPen(borde ? QPen(c.divisor, 1) : QPen(Qt::NoPen));
        p.drawPath(forma);
        if (opciones_.asa) {
            p.setPen(Qt::NoPen);
            QColor asa = c.textoSecundario;
            asa.setAlphaF(0.4f);
            p.setBrush(asa);
            p.drawRoundedRect(QRectF(width() / 2.0 - 16, 10, 32, 4), 2, 2);
        }
    }

private:
    CapaModal::Opciones opciones_;
};

}  // namespace

CapaModal::CapaModal(QWidget* ventana, Opciones opciones) : QWidget(ventana), opciones_(std::move(opciones)) {
    setObjectName(QStringLiteral("capa-modal"));
    setAccessibleName(opciones_.etiquetaDeBarrera);
    setAttribute(Qt::WA_NoSystemBackground);
    // The layer takes the focus only when its card has nothing to take it (for Escape); it is
    // no Tab stop, so the keyboard's ring never goes around the whole window.
    setFocusPolicy(Qt::ClickFocus);
    ventana->installEventFilter(this);
    tarjeta_ = new Tarjeta(this, opciones_);
    tarjeta_->installEventFilter(this);
    if (opciones_.forma == Forma::anclado) {
        // Elevation of a menu over the page.
        auto* sombra = new QGraphicsDropShadowEffect(tarjeta_);
        sombra->setBlurRadius(18);
        sombra->setOffset(0, 4);
        sombra->setColor(QColor(0, 0, 0, 70));
        tarjeta_->setGraphicsEffect(sombra);
    }
    tarjeta_->setObjectName(opciones_.clave);
    auto* layout = new QVBoxLayout(tarjeta_);
    layout->setContentsMargins(0, opciones_.asa ? static_cast<int>(kAsa) : 0, 0, 0);
    layout->setSpacing(0);
}

const char* const CapaModal::kAnfitrion = "tolvan.anfitrionDeCapas";

QWidget* CapaModal::anfitrion(const QWidget* contexto) {
    for (const QWidget* w = contexto; w; w = w->parentWidget()) {
        if (w->property(kAnfitrion).toBool()) return const_cast<QWidget*>(w);
        if (w->isWindow()) break;
    }
    return contexto->window();
}

CapaModal* CapaModal::abrir(QWidget* contexto, Opciones opciones, const Constructor& contenido) {
    QWidget* ventana = anfitrion(contexto);
    // The anchor comes in window coordinates; the host may start below the window's top.
    if (opciones.ancla && ventana != ventana->window())
        opciones.ancla->translate(-QPointF(ventana->mapTo(ventana->window(), QPoint(0, 0))));
    auto* capa = new CapaModal(ventana, std::move(opciones));
    capa->focoAnterior_ = QApplication::focusWidget();
    if (contenido) {
        if (QWidget* hijo = contenido(capa->tarjeta_)) capa->tarjeta_->layout()->addWidget(hijo);
    }
    capa->setGeometry(ventana->rect());
    capa->colocar();
    capa->show();
    capa->raise();
    if (capa->opciones_.forma == Forma::anclado && animacionesActivas()) {
        // The card takes the keyboard once it shows; meanwhile the layer has it (Escape).
        capa->transicion_ = new TransicionDeMenu(capa->tarjeta_);
        connect(capa->transicion_, &TransicionDeMenu::abierta, capa, [capa] {
            if (!capa->terminada_) capa->enfocarTarjeta();
        });
        capa->setFocus(Qt::PopupFocusReason);
        capa->transicion_->abrir();
    } else {
        capa->enfocarTarjeta();
    }
    // Keyboard focus stays in the layer while it is on top: watch focus moving elsewhere.
    qApp->installEventFilter(capa);
    return capa;
}

void CapaModal::enfocarTarjeta() {
    // The card's first focusable control, or the layer itself (for Escape).
    if (QWidget* w = primerEnfocable(*tarjeta_, *this))
        w->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

CapaModal* CapaModal::de(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* capa = qobject_cast<CapaModal*>(const_cast<QWidget*>(w))) return capa;
    }
    return nullptr;
}

CapaModal* CapaModal::arriba(const QWidget* widget) {
    if (!widget) return nullptr;
    const auto capas = anfitrion(widget)->findChildren<CapaModal*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = capas.crbegin(); it != capas.crend(); ++it) {
        if (!(*it)->terminada_) return *it;
    }
    return nullptr;
}

CapaModal::~CapaModal() {
    qApp->removeEventFilter(this);
    // Whoever waits learns that the layer is gone (the window closed under it).
    if (!terminada_) {
        terminada_ = true;
        Q_EMIT cerrada(QVariant());
        Q_EMIT aviso_->listo(QVariant());
    }
}

void CapaModal::cerrar(const QVariant& valor) {
    if (terminada_) return;
    terminada_ = true;
    qApp->removeEventFilter(this);
    if (transicion_) {
        // Whoever waits hears now; the menu fades out over the page, letting clicks through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(transicion_, &TransicionDeMenu::cerrada, this, &QObject::deleteLater);
        transicion_->cerrar();
    } else {
        hide();
        deleteLater();
    }
    if (focoAnterior_) focoAnterior_->setFocus(Qt::PopupFocusReason);
    Q_EMIT cerrada(valor);
    Q_EMIT aviso_->listo(valor);
}

QCoro::Task<QVariant> CapaModal::resultado() {
    // Waits on the notice, not on the layer: the layer may be destroyed before the answer
    // (queued by QCoro) is delivered.
    const std::shared_ptr<AvisoDeCierre> aviso = aviso_;
    if (terminada_) co_return QVariant();
    auto espera = qCoro(aviso.get(), &AvisoDeCierre::listo);
    const QVariant valor = co_await espera;
    co_return valor;
}

void CapaModal::intentarSalir() {
    if (bloqueada_) {
        Q_EMIT salidaRechazada();
        return;
    }
    cerrar();
}

QRectF CapaModal::geometriaDeTarjeta() const {
    const QSizeF ventana = size();
    const QSize pista = tarjeta_->sizeHint();
    switch (opciones_.forma) {
        case Forma::dialogo: {
            const double w = std::min(opciones_.ancho, ventana.width() - 32);
            const double h = std::min<double>(tarjeta_->heightForWidth(static_cast<int>(w)) > 0
                                                  ? tarjeta_->heightForWidth(static_cast<int>(w))
                                                  : pista.height(),
                                              ventana.height() - 32);
            return {(ventana.width() - w) / 2, (ventana.height() - h) / 2, w, h};
        }
        case Forma::hoja: {
            const double w = std::min(kAnchoMaximoDeHoja, ventana.width());
            const double maximo = opciones_.altoCompleto ? ventana.height() : ventana.height() * 9 / 16;
            const int alto = tarjeta_->heightForWidth(static_cast<int>(w));
            double h = std::min<double>(alto > 0 ? alto : pista.height(), maximo);
            if (altoArrastrado_) h = std::clamp(*altoArrastrado_, h, maximo);
            return {(ventana.width() - w) / 2, ventana.height() - h, w, h};
        }
        case Forma::pagina:
            return {QPointF(0, 0), ventana};
        case Forma::anclado: {
            const PosicionMenu regla{opciones_.ancla, 0};
            const QSizeF maximo = regla.tamanoMaximo(ventana);
            const double w = std::min(opciones_.ancho, maximo.width());
            const double h = std::min<double>(opciones_.alto.value_or(pista.height()), maximo.height());
            return {regla.posicion(ventana, {w, h}), QSizeF(w, h)};
        }
    }
    return {};
}

void CapaModal::colocar() { tarjeta_->setGeometry(geometriaDeTarjeta().toAlignedRect()); }

bool CapaModal::eventFilter(QObject* watched, QEvent* event) {
    // A control of the card disabled while it held the focus (a busy state) passes the focus
    // down the chain, each control disabled in turn, until the layer holds it: the first one
    // that lost it so is kept, and takes it back once the card can take it again.
    if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isEnabled() && tarjeta_->isAncestorOf(w) && (!apagadoConElFoco_ || apagadoConElFoco_->isEnabled()))
            apagadoConElFoco_ = w;
    }
    if (event->type() == QEvent::EnabledChange && watched->isWidgetType() && !terminada_ && hasFocus() &&
        static_cast<QWidget*>(watched)->isEnabled() && tarjeta_->isAncestorOf(static_cast<QWidget*>(watched))) {
        QPointer<CapaModal> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || self->terminada_ || !self->hasFocus()) return;
            QWidget* antes = std::exchange(self->apagadoConElFoco_, nullptr);
            if (antes && tomaElFocoConTab(*antes, *self))
                antes->setFocus(Qt::OtherFocusReason);
            else
                self->enfocarTarjeta();
        });
    }
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && !terminada_) {
        auto* w = static_cast<QWidget*>(watched);
        // Focus that lands beneath the top layer of this window goes back into the layer.
        if (w != this && !isAncestorOf(w) && w->window() == window() && arriba(this) == this) {
            QPointer<CapaModal> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && !self->terminada_) self->enfocarTarjeta();
            });
        }
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        colocar();
    } else if (watched == tarjeta_ && event->type() == QEvent::LayoutRequest) {
        colocar();
    } else if (watched == tarjeta_ && arrastreDelAsa(event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CapaModal::arrastreDelAsa(QEvent* event) {
    if (opciones_.forma != Forma::hoja || !opciones_.asa || !opciones_.crecerHasta) return false;
    // Only the card's mouse events: every other event of the card passes here too.
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease)
        return false;
    const auto* raton = static_cast<QMouseEvent*>(event);
    const double y = raton->globalPosition().y();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (raton->button() != Qt::LeftButton || raton->position().y() >= kAsa) return false;
            inicioDelArrastre_ = std::make_pair(y, static_cast<double>(tarjeta_->height()));
            return true;
        case QEvent::MouseMove: {
            if (!inicioDelArrastre_) return false;
            const double tope = height() * *opciones_.crecerHasta;
            // Up makes it taller; the card never goes below the height its content opened at.
            altoArrastrado_ = std::min(inicioDelArrastre_->second + (inicioDelArrastre_->first - y), tope);
            colocar();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!inicioDelArrastre_) return false;
            inicioDelArrastre_.reset();
            return true;
        default:
            return false;
    }
}

void CapaModal::paintEvent(QPaintEvent*) {
    if (opciones_.barrera.alpha() == 0) return;
    QPainter p(this);
    p.fillRect(rect(), opciones_.barrera);
}

void CapaModal::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!tarjeta_->geometry().contains(event->position().toPoint())) intentarSalir();
}

void CapaModal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        intentarSalir();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tolvan
