/*
 * Shows the open chat's pinned message in a bar of fixed height, and asks for a pin's term in a
 * dialog. A change of chat, the controller's cambiado signal and the expiry timer all lead to
 * reconstruir, which reads the pin, sets the timer and shows or hides the bar; painting, taps and
 * the menu then use the stored copy. Unpinning only asks the controller, and the bar follows when
 * the controller signals a change. The dialog is independent of the bar and returns its choice
 * through the modal layer's result.
 */
#include "features/workspace/presentation/widgets/contenido/barra_de_mensaje_fijado.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_con_peligro.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/chats_para_elegir.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {

constexpr int kAltoDeBarra = 48;

QFont conPixeles(QFont f, int px) {
    f.setPixelSize(px);
    return f;
}

}  // namespace

// All values are in milliseconds. A pin with 30 hours left waits 24, and the rebuild that follows
// sets a timer for the other 6; one already past its end waits 0.
int64_t BarraDeMensajeFijado::esperaHasta(int64_t expiresAt, int64_t ahora) {
    return std::min(std::max<int64_t>(0, expiresAt - ahora), kTopeDeEspera);
}

QString BarraDeMensajeFijado::textoEnUnaLinea(const QString& texto) {
    QString r = texto;
    // The pair goes first, so that "a\r\nb" becomes "a b" with one space; replacing the single
    // characters first would give two.
    r.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    r.replace(u'\n', u' ');
    r.replace(u'\r', u' ');
    r.replace(QChar::LineSeparator, u' ');
    r.replace(QChar::ParagraphSeparator, u' ');
    return r;
}

BarraDeMensajeFijado::BarraDeMensajeFijado(WorkspaceController& controller, Clock& reloj, QWidget* parent)
    : QWidget(parent), controller_(&controller), reloj_(reloj) {
    // Qt no longer clears the background with this attribute, so paintEvent must fill the whole
    // rectangle, even with no pin.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kAltoDeBarra);
    botonMenu_ = new QToolButton(this);
    botonMenu_->setObjectName(QStringLiteral("barra-mensaje-fijado-menu"));
    botonMenu_->setAccessibleName(QStringLiteral("Opciones del mensaje fijado"));
    botonMenu_->setToolTip(QStringLiteral("Opciones del mensaje fijado"));
    botonMenu_->setIcon(icono("expand_more", RanuraDeColor::textoSecundario, botonMenu_));
    botonMenu_->setIconSize(QSize(20, 20));
    botonMenu_->setAutoRaise(true);
    botonMenu_->setFixedSize(44, 44);
    botonMenu_->setCursor(Qt::PointingHandCursor);
    connect(botonMenu_, &QToolButton::clicked, this, &BarraDeMensajeFijado::abrirMenu);
    connect(&controller, &WorkspaceController::cambiado, this, &BarraDeMensajeFijado::reconstruir);
    hide();
}

void BarraDeMensajeFijado::setChatId(const QString& chatId) {
    if (chatId == chatId_) return;
    chatId_ = chatId;
    setObjectName(QStringLiteral("barra-fijado-") + chatId);
    // The old chat's timer and its recorded end must go together: if the new pin ended at the same
    // instant, programarVencimiento would take the cancelled timer as still running. An open menu
    // must close too, because its unpin entry acts on chatId_, which is now another chat.
    _vencimiento.cancel();
    _venceEn.reset();
    if (menu_) menu_->close();
    reconstruir();
}

void BarraDeMensajeFijado::reconstruir() {
    if (!controller_) return;
    const std::optional<MensajeFijado> fijado =
        chatId_.isEmpty() ? std::nullopt : controller_->mensajeFijadoDe(chatId_);
    // Runs before the early return below, so that a pin that has gone also cancels its timer.
    programarVencimiento(fijado);
    fijado_ = fijado;
    if (!fijado) {
        puedeDesfijar_ = false;
        hide();
        return;
    }
    puedeDesfijar_ = puedoFijarMensajesEn(*controller_, chatId_);
    setAccessibleName(QStringLiteral("Mensaje fijado: ") + textoEnUnaLinea(fijado->text));
    show();
    update();
}

// The controller can signal many changes that leave the pin alone; an unchanged end keeps the
// running timer. No pin counts as no end, which cancels it.
void BarraDeMensajeFijado::programarVencimiento(const std::optional<MensajeFijado>& fijado) {
    const std::optional<int64_t> fin = fijado ? std::optional<int64_t>(fijado->expiresAt) : std::nullopt;
    if (fin == _venceEn) return;
    _vencimiento.cancel();
    _venceEn = fin;
    if (!fin) return;
    QPointer<BarraDeMensajeFijado> yo(this);
    _vencimiento = reloj_.singleShot(esperaHasta(*fin, reloj_.now()), [yo] {
        if (!yo) return;
        // Cleared before rebuilding: after a wait cut short at 24 hours the end is still the same,
        // and programarVencimiento would otherwise return early and never set the next timer.
        yo->_venceEn.reset();
        yo->reconstruir();
    });
}

QSize BarraDeMensajeFijado::sizeHint() const { return {320, kAltoDeBarra}; }

void BarraDeMensajeFijado::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    botonMenu_->move(width() - 4 - botonMenu_->width(), (height() - botonMenu_->height()) / 2);
}

void BarraDeMensajeFijado::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvanColors c = TolvanColorsX::colors(this);
    p.fillRect(rect(), c.superficie);
    p.fillRect(QRectF(0, height() - 1, width(), 1), c.divisor);
    if (!fijado_) return;
    p.setRenderHint(QPainter::Antialiasing);
    pintarIcono(p, "push_pin", QRectF(16, (height() - 18) / 2.0, 18, 18), c.acento);
    const QFont fuente = conPixeles(font(), 14);
    const double x = 16 + 18 + 12;
    // Text runs from x = 46 to 8 px before the button. In a bar 320 px wide the button is at 272,
    // which leaves 218; the lower bound keeps a very narrow bar from giving a negative width.
    const double w = std::max(0.0, botonMenu_->x() - 8 - x);
    p.setFont(fuente);
    p.setPen(c.texto);
    pintarConEmojis(p, QRectF(x, 0, w, height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                    recortarConEmojis(textoEnUnaLinea(fijado_->text), fuente, w));
}

void BarraDeMensajeFijado::mouseReleaseEvent(QMouseEvent* event) {
    // Counts only if the button is released inside the bar, so dragging off it abandons the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && fijado_)
        Q_EMIT irAlMensaje(fijado_->messageId);
    QWidget::mouseReleaseEvent(event);
}

void BarraDeMensajeFijado::abrirMenu() {
    if (!fijado_) return;
    // menu_ is a QPointer and the menu deletes itself on closing, so it is non-null only while an
    // earlier menu still exists.
    if (menu_) menu_->deleteLater();
    auto* menu = new MenuConPeligro(this);
    menu_ = menu;
    menu->setObjectName(QStringLiteral("barra-mensaje-fijado-opciones"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because the bar may be rebuilt with another pin while the menu is open; the entry
    // still goes to the message it was opened for.
    const QString id = fijado_->messageId;
    QAction* ir =
        menu->agregar(QStringLiteral("Ir al mensaje"), QStringLiteral("barra-mensaje-fijado-ir"), QStringLiteral("ir"));
    connect(ir, &QAction::triggered, this, [this, id] { Q_EMIT irAlMensaje(id); });
    if (puedeDesfijar_) {
        QAction* desfijar = menu->agregar(QStringLiteral("Desfijar"), QStringLiteral("barra-mensaje-fijado-desfijar"),
                                          QStringLiteral("desfijar"));
        connect(desfijar, &QAction::triggered, this, [this] {
            // A QCoro task starts at once and keeps running after its handle is dropped, so
            // nothing has to hold on to it.
            auto tarea = _desfijar();
            Q_UNUSED(tarea);
        });
    }
    // Under the button, its right edge on the button's, inside the window.
    const QSize tamano = menu->sizeHint();
    // With a menu 200 px wide and the 44 px button, the corner is 156 px left of the button, which
    // lines up the right edges.
    const QPoint esquina = botonMenu_->mapToGlobal(QPoint(botonMenu_->width() - tamano.width(), 0));
    menu->abrirDentroDeLaVentana(QRect(esquina, QSize(tamano.width(), botonMenu_->height())));
}

// The bar may be destroyed during the wait, so `yo` is checked before it is used again. An error
// is dropped if the bar is no longer visible, and success shows nothing.
QCoro::Task<void> BarraDeMensajeFijado::_desfijar() {
    QPointer<BarraDeMensajeFijado> yo(this);
    QPointer<WorkspaceController> controller = controller_;
    if (!controller) co_return;
    auto pedido = controller->desfijarMensaje(chatId_);
    const std::optional<QString> error = co_await std::move(pedido);
    if (!error || !yo || !yo->isVisible()) co_return;
    OpcionesDeToast opciones;
    opciones.error = true;
    if (auto t = Toaster::maybeOf(yo)) t->mostrar(*error, opciones);
}

// ---- The pin term dialog ----

QCoro::Task<std::optional<PlazoDeFijado>> elegirPlazoDeFijado(QWidget* context) {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-plazo-fijado");
    o.ancho = 320;
    // Each option closes the layer with its index as the result; cancelling closes it with none.
    // The buttons look up their layer when clicked, since it is not yet available to capture while
    // this builder is being written.
    auto constructor = [](QWidget* tarjeta) -> QWidget* {
        auto* cuerpo = new QWidget(tarjeta);
        auto* columna = new QVBoxLayout(cuerpo);
        columna->setContentsMargins(0, 20, 0, 8);
        columna->setSpacing(0);
        auto* titulo = new QLabel(QStringLiteral("¿Por cuánto tiempo querés fijarlo?"), cuerpo);
        titulo->setObjectName(QStringLiteral("dialogo-plazo-fijado-titulo"));
        titulo->setWordWrap(true);
        titulo->setFont(conPixeles(titulo->font(), 18));
        titulo->setContentsMargins(24, 0, 24, 12);
        columna->addWidget(titulo);
        const auto& plazos = PlazoDeFijado::values();
        for (size_t i = 0; i < plazos.size(); ++i) {
            auto* opcion = new QPushButton(plazos[i].etiqueta(), cuerpo);
            opcion->setObjectName(QStringLiteral("plazo-fijado-") + plazos[i].valor());
            opcion->setAccessibleName(plazos[i].etiqueta());
            opcion->setProperty("estilo", QStringLiteral("opcion"));
            opcion->setFlat(true);
            opcion->setFont(conPixeles(opcion->font(), 14));
            opcion->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 24px;"));
            opcion->setMinimumHeight(44);
            opcion->setCursor(Qt::PointingHandCursor);
            QObject::connect(opcion, &QPushButton::clicked, opcion, [opcion, i] {
                if (CapaModal* capa = CapaModal::de(opcion)) capa->cerrar(static_cast<int>(i));
            });
            columna->addWidget(opcion);
        }
        auto* fila = new QHBoxLayout;
        fila->setContentsMargins(0, 8, 16, 0);
        fila->addStretch(1);
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), cuerpo);
        cancelar->setObjectName(QStringLiteral("plazo-fijado-cancelar"));
        cancelar->setAccessibleName(QStringLiteral("Cancelar"));
        cancelar->setProperty("estilo", QStringLiteral("texto"));
        cancelar->setMinimumHeight(44);
        QObject::connect(cancelar, &QPushButton::clicked, cancelar, [cancelar] {
            if (CapaModal* capa = CapaModal::de(cancelar)) capa->cerrar();
        });
        fila->addWidget(cancelar);
        columna->addLayout(fila);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    const auto& plazos = PlazoDeFijado::values();
    // An invalid value means that no term was chosen. The range is checked before the cast,
    // because a negative number would become a huge index.
    if (!valor.isValid() || valor.toInt() < 0 || valor.toInt() >= static_cast<int>(plazos.size()))
        co_return std::nullopt;
    co_return plazos[static_cast<size_t>(valor.toInt())];
}

}  // namespace tolvan
