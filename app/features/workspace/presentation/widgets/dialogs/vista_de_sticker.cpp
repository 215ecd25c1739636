/*
 * Shows one sticker enlarged in a modal sheet, where it can be marked as a favourite or forwarded.
 * mostrarVistaDeSticker opens the sheet and waits for its result; the forward button closes it
 * with "reenviar", which becomes true, and any other result becomes false. The favourite state
 * lives in the controller and not in the view: a click asks the controller for the change, and its
 * cambiado signal leads to actualizar, which reads the state again. The picture goes through the
 * icon cache and has its own view for a failed load.
 */
#include "features/workspace/presentation/widgets/dialogs/vista_de_sticker.h"

#include "core/media/almacen_de_imagenes.h"
#include "core/media/imagen_de_red.h"
#include "core/net/api_config.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {
namespace {

// The controller sets the favourite at once and puts it back when the server refuses; the
// refusal is told here.
QCoro::Task<void> cambiarFavorito(QPointer<QWidget> vista, QPointer<WorkspaceController> controller, QString url,
                                  bool favorito) {
    // The controller is used only here, before the first suspension, so the caller's null check
    // still holds.
    auto pedido = controller->marcarStickerFavorito(url, favorito);
    const bool hecho = co_await std::move(pedido);
    // Success needs no message. After a refusal the sheet may already have closed, and then there
    // is no view to find a toaster from.
    if (hecho || !vista) co_return;
    if (auto toaster = Toaster::maybeOf(vista)) {
        OpcionesDeToast o;
        o.error = true;
        toaster->mostrar(QStringLiteral("No se pudo cambiar el favorito"), o);
    }
}

}  // namespace

// A side of 0 or less leaves the size to the layout. When the address cannot be resolved, imagen_
// stays null and the widget stays empty, so the other methods test it first.
ImagenDeSticker::ImagenDeSticker(QString mediaUrl, int lado, QWidget* parent, std::optional<int> decodificacion)
    : QWidget(parent), mediaUrl_(std::move(mediaUrl)) {
    setObjectName(QStringLiteral("imagen-sticker"));
    if (lado > 0) setFixedSize(lado, lado);
    const std::optional<QString> direccion = ApiConfig::mediaUrl(mediaUrl_);
    if (!direccion || direccion->isEmpty()) return;
    imagen_ = new ImagenDeRed(this);
    imagen_->setAjuste(EncuadreDeImagen::contener);
    // A picture that cannot be loaded: the broken-picture icon, 20 px, in the middle.
    roto_ = new QWidget;
    roto_->setObjectName(QStringLiteral("imagen-sticker-rota"));
    auto* centro = new QHBoxLayout(roto_);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(new VistaDeIcono("broken_image", 20, RanuraDeColor::textoSecundario, roto_), 0, Qt::AlignCenter);
    imagen_->setVistaDeError(roto_);
    connect(imagen_, &ImagenDeRed::fallo, this, [this] { fallo_ = true; });
    PedidoDeImagen pedido;
    pedido.url = *direccion;
    pedido.almacen = &MediaCache::iconos();
    // The key is built from the address as it was given, not from the resolved one, so it does not
    // depend on how ApiConfig completes it.
    pedido.clave = QStringLiteral("stk_") + mediaUrl_;
    // Unless the caller gives a width, the picture is decoded at twice its side, which keeps it
    // sharp on dense screens: 180 gives 360.
    pedido.ancho = decodificacion.value_or(int(std::lround(2.0 * lado)));
    imagen_->mostrar(std::move(pedido));
}

bool ImagenDeSticker::cargada() const { return imagen_ && !imagen_->imagen().isNull(); }

void ImagenDeSticker::resizeEvent(QResizeEvent*) {
    // The picture is not in a layout, so it follows the widget's size only through this call.
    if (imagen_) imagen_->setGeometry(rect());
}

// Works without a controller too: the sticker is shown, and the favourite button then does
// nothing. The button's text and icon are not set while it is built; the call to actualizar at the
// end fills them in.
VistaDeSticker::VistaDeSticker(WorkspaceController* controller, QString mediaUrl, QWidget* parent)
    : QWidget(parent), controller_(controller), mediaUrl_(std::move(mediaUrl)) {
    setObjectName(QStringLiteral("vista-sticker"));
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(0);
    columna->addWidget(new ImagenDeSticker(mediaUrl_, 180, this), 0, Qt::AlignHCenter);
    animado_ = new QLabel(QStringLiteral("Sticker animado"), this);
    animado_->setObjectName(QStringLiteral("vista-sticker-animado"));
    animado_->setAlignment(Qt::AlignCenter);
    animado_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px; padding-top: 8px;").arg(c.textoSecundario.name()));
    columna->addWidget(animado_);
    columna->addSpacing(16);
    auto* fila = new QHBoxLayout();
    fila->setSpacing(12);
    favorito_ = new QPushButton(this);
    favorito_->setObjectName(QStringLiteral("vista-sticker-favorito"));
    favorito_->setMinimumHeight(44);
    favorito_->setIconSize(QSize(18, 18));
    favorito_->setCursor(Qt::PointingHandCursor);
    favorito_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                            " border-radius: 10px; font-size: 14px; font-weight: 600; }")
                                 .arg(c.acento.name(), c.divisor.name()));
    connect(favorito_, &QPushButton::clicked, this, &VistaDeSticker::alternarFavorito);
    reenviar_ = new QPushButton(QStringLiteral("Reenviar"), this);
    reenviar_->setIcon(icono("forward", RanuraDeColor::sobreAcento, reenviar_));
    reenviar_->setIconSize(QSize(18, 18));
    reenviar_->setObjectName(QStringLiteral("vista-sticker-reenviar"));
    reenviar_->setAccessibleName(QStringLiteral("Reenviar"));
    reenviar_->setMinimumHeight(44);
    reenviar_->setCursor(Qt::PointingHandCursor);
    reenviar_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                            " border-radius: 10px; font-size: 14px; font-weight: 600; }")
                                 .arg(c.sobreAcento.name(), c.acento.name()));
    // The view only passes the click on as a signal; closing the sheet is left to whoever opened
    // it.
    connect(reenviar_, &QPushButton::clicked, this, &VistaDeSticker::alReenviar);
    fila->addWidget(favorito_, 1);
    fila->addWidget(reenviar_, 1);
    columna->addLayout(fila);
    // Also covers a refused change: when the controller puts the favourite back and signals it,
    // the button follows.
    if (controller_) connect(controller_, &WorkspaceController::cambiado, this, &VistaDeSticker::actualizar);
    actualizar();
}

// Reads everything from the controller again and keeps no copy. Without one, the sticker counts as
// neither favourite nor animated.
void VistaDeSticker::actualizar() {
    const bool fav = controller_ && controller_->esStickerFavorito(mediaUrl_);
    animado_->setVisible(controller_ && controller_->esStickerAnimado(mediaUrl_));
    favorito_->setText(fav ? QStringLiteral("En favoritos") : QStringLiteral("Agregar a favoritos"));
    favorito_->setIcon(
        icono(fav ? NombreDeIcono("star") : NombreDeIcono("star_border"), RanuraDeColor::acento, favorito_));
    favorito_->setAccessibleName(fav ? QStringLiteral("En favoritos") : QStringLiteral("Agregar a favoritos"));
}

void VistaDeSticker::alternarFavorito() {
    if (!controller_) return;
    // Asks for the opposite of the current state. The button is not touched here; it changes when
    // the controller signals.
    cambiarFavorito(this, controller_, mediaUrl_, !controller_->esStickerFavorito(mediaUrl_));
}

QCoro::Task<bool> mostrarVistaDeSticker(QWidget* contexto, WorkspaceController* controller,
                                        std::optional<QString> mediaUrl) {
    // Without a widget to open over or a sticker to show, the answer is the same as for a sheet
    // closed without forwarding.
    if (!contexto || !mediaUrl || mediaUrl->isEmpty()) co_return false;
    CapaModal::Opciones opciones;
    opciones.forma = CapaModal::Forma::hoja;
    opciones.asa = true;
    opciones.clave = QStringLiteral("vista-sticker-hoja");
    // A plain copy for the builder to capture by value, so it does not depend on the optional
    // parameter.
    const QString url = *mediaUrl;
    CapaModal* capa = CapaModal::abrir(contexto, opciones, [controller, url](QWidget* tarjeta) -> QWidget* {
        auto* vista = new VistaDeSticker(controller, url, tarjeta);
        // The view is the context of the connection, so it ends with the view. The sheet is looked
        // up at the moment of the click.
        QObject::connect(vista, &VistaDeSticker::alReenviar, vista, [vista] {
            if (auto* c = CapaModal::de(vista)) c->cerrar(QStringLiteral("reenviar"));
        });
        return vista;
    });
    if (!capa) co_return false;
    auto espera = capa->resultado();
    const QVariant valor = co_await std::move(espera);
    // A sheet closed without a value gives an empty text here, and so false.
    co_return valor.toString() == QLatin1String("reenviar");
}

}  // namespace tolvan
