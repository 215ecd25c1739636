/*
 * Runs the sheet as a small state machine: _buscar writes buscando_, problema_, ubicacion_ and
 * buscandoDireccion_, and reconstruir then replaces the visible block with the one that fits them.
 * Position and address arrive through coroutines of the FuenteDeUbicacion, and pedido_ numbers the
 * searches so that a late answer cannot overwrite a newer one. The send button emits alEnviar;
 * mostrarEnviarUbicacion keeps that location, closes the modal layer and returns it.
 * mostrarHojaDeUbicacion is the outermost step and hands the location to the controller. Widgets
 * may be destroyed during a wait, so code that needs one afterwards reaches it through a QPointer.
 */
#include "features/workspace/presentation/widgets/ubicacion/enviar_ubicacion.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/ubicacion/burbuja_de_ubicacion.h"
#include "features/workspace/presentation/widgets/ubicacion/mapa_de_ubicacion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tolvan {
namespace {

// The location pin of 24 × 24, crossed out by a slash when `tachado`.
QPixmap pin(const QColor& color, int lado, bool tachado, double proporcion) {
    // The pixmap is sized in physical pixels and then given the ratio, so the drawing below works
    // in logical units: side 40 at ratio 2 makes 80 × 80 pixels but is still painted as 40 × 40.
    // The fill is needed because a new pixmap has undefined content.
    QPixmap pm(QSize(lado, lado) * proporcion);
    pm.setDevicePixelRatio(proporcion);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    pintarIconoDeContenido(p, IconoDeContenido::lugar, QRectF(0, 0, lado, lado), color);
    if (tachado) {
        // The slash scales with the side: at 40 it is about 3.3 wide and runs from (6, 4.8) to
        // (34, 35.2), so its round caps stay inside the pixmap.
        p.setPen(QPen(color, lado / 12.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(lado * 0.15, lado * 0.12), QPointF(lado * 0.85, lado * 0.88));
    }
    return pm;
}

// A crosshair: a ring, four ticks and a dot (the "my location" symbol).
QIcon mira(const QColor& color) {
    // 48 pixels at ratio 2 give a 24 × 24 logical canvas centred on (12, 12). The ring of radius 7
    // spans 5 to 19 on both axes, which is where the four ticks end or begin.
    QPixmap pm(48, 48);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 7, 7);
    for (const auto& [a, b] : {std::pair{QPointF(12, 2), QPointF(12, 5)},
                               {QPointF(12, 19), QPointF(12, 22)},
                               {QPointF(2, 12), QPointF(5, 12)},
                               {QPointF(19, 12), QPointF(22, 12)}})
        p.drawLine(a, b);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    return QIcon(pm);
}

// The icon with `hueco` px of room at its right: the gap between a button's icon and label.
QIcon iconoConHueco(const QIcon& icono, int lado, int hueco) {
    // The gap is transparent pixmap to the right of the icon, so whoever sets the icon must also
    // widen the icon size by `hueco`, or the whole pixmap is scaled down to fit.
    QPixmap pm(QSize(lado + hueco, lado) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    icono.paint(&p, QRect(0, 0, lado, lado));
    return QIcon(pm);
}

// `clave` becomes the object name, the key by which the button can be found, while the visible
// text doubles as the accessible name. Colours are written as #AARRGGBB, so a translucent theme
// colour keeps its alpha in the style sheet.
QPushButton* botonLleno(const QString& texto, const QString& clave, const TolvanColors& c, QWidget* parent) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(clave);
    b->setAccessibleName(texto);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                    " font-weight: 600; padding: 0 16px; }")
                         .arg(c.acento.name(QColor::HexArgb), c.sobreAcento.name(QColor::HexArgb)));
    return b;
}

QPushButton* botonDeTexto(const QString& texto, const QString& clave, const TolvanColors& c, QWidget* parent) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(clave);
    b->setAccessibleName(texto);
    b->setMinimumHeight(44);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                    " font-weight: 600; }")
                         .arg(c.acento.name(QColor::HexArgb)));
    return b;
}

// Adds the accessible name to a detail label. The name is copied once, so changing the label's
// text later would leave it stale; here the labels are rebuilt instead.
QLabel* texto(const QString& t, double px, int peso, const QColor& color, QWidget* parent) {
    auto* l = etiquetaDeDetalle(t, px, peso, color, parent);
    l->setAccessibleName(t);
    return l;
}

}  // namespace

// `error` leaves the switch and shares the general sentence at the end with any value not listed,
// so the result is never empty.
QString EnviarUbicacion::frase(ProblemaDeUbicacion problema) {
    switch (problema) {
        case ProblemaDeUbicacion::permisoNegado:
            return QStringLiteral("Para mandar tu ubicación, Tolvan necesita permiso para usarla.");
        case ProblemaDeUbicacion::permisoNegadoParaSiempre:
            return QStringLiteral(
                "El permiso de ubicación está desactivado para Tolvan. Activalo en los ajustes del teléfono.");
        case ProblemaDeUbicacion::gpsApagado:
            return QStringLiteral("La ubicación del teléfono está apagada. Activala para mandar dónde estás.");
        case ProblemaDeUbicacion::tiempoAgotado:
            return QStringLiteral(
                "No pudimos encontrar tu ubicación a tiempo. Probá de nuevo, mejor cerca de una "
                "ventana o al aire libre.");
        case ProblemaDeUbicacion::error:
            break;
    }
    return QStringLiteral("No pudimos obtener tu ubicación. Probá de nuevo.");
}

// The answer also decides the layout: bloqueDeProblema draws the resolving button only when a
// label comes back. A plain permisoNegado has none and offers just the retry.
std::optional<QString> EnviarUbicacion::accion(ProblemaDeUbicacion problema) {
    if (problema == ProblemaDeUbicacion::permisoNegadoParaSiempre) return QStringLiteral("Abrir ajustes");
    if (problema == ProblemaDeUbicacion::gpsApagado) return QStringLiteral("Activar ubicación");
    return std::nullopt;
}

// `estado_` starts without a parent and is adopted by addLayout. It is a layout of its own so that
// reconstruir can empty it without touching the title and the note above.
EnviarUbicacion::EnviarUbicacion(FuenteDeUbicacion& fuente, QWidget* parent)
    : QWidget(parent), fuente_(fuente), estado_(new QVBoxLayout) {
    setObjectName(QStringLiteral("enviar-ubicacion"));
    setAccessibleName(QStringLiteral("Enviar tu ubicación"));
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 12, 16, 16);
    columna->setSpacing(0);
    auto* titulo = texto(QStringLiteral("Enviar tu ubicación"), 17, 700, c.texto, this);
    titulo->setObjectName(QStringLiteral("ubicacion-titulo"));
    columna->addWidget(titulo);
    columna->addSpacing(4);
    auto* nota = texto(QStringLiteral("Se manda solo la ubicación de este momento, una vez."), 12.5, 400,
                       c.textoSecundario, this);
    nota->setWordWrap(true);
    columna->addWidget(nota);
    columna->addSpacing(12);
    estado_->setContentsMargins(0, 0, 0, 0);
    estado_->setSpacing(0);
    columna->addLayout(estado_);
    // Taller than its content (a dialog on a wide window), the sheet keeps it at the top.
    columna->addStretch();
    // Must stay last: the coroutine runs at once up to its first wait and calls reconstruir, which
    // needs `estado_` already placed in the column.
    buscar();
}

EnviarUbicacion::~EnviarUbicacion() = default;

// A plain slot over the coroutine, so that buttons can connect to it. Dropping a QCoro task does
// not cancel it; the search goes on, and the checks inside _buscar decide whether its answer still
// counts.
void EnviarUbicacion::buscar() {
    auto tarea = _buscar();
    Q_UNUSED(tarea);
}

QCoro::Task<void> EnviarUbicacion::_buscar() {
    QPointer<EnviarUbicacion> yo(this);
    // Each search takes the next number and compares it after every wait. If search 1 is still
    // pending when the user retries, pedido_ becomes 2 and the answer of search 1 is dropped
    // because 1 is no longer the current number.
    const int este = ++pedido_;
    buscando_ = true;
    problema_.reset();
    ubicacion_.reset();
    buscandoDireccion_ = false;
    reconstruir();
    auto pedido = fuente_.obtener();
    const ResultadoDeUbicacion resultado = co_await pedido;
    // `yo` is tested first because reading pedido_ on a destroyed sheet would be undefined
    // behaviour. The early return leaves all state to the newer search.
    if (!yo || pedido_ != este) co_return;
    buscando_ = false;
    problema_ = resultado.problema;
    ubicacion_ = resultado.ubicacion;
    // The location is shown before its address is known, so the user can send it without waiting
    // for the second lookup. With a problem instead, this stays false and the coroutine ends after
    // drawing it.
    buscandoDireccion_ = resultado.ubicacion.has_value();
    reconstruir();
    if (!resultado.ubicacion) co_return;
    auto busqueda = fuente_.direccionDe(*resultado.ubicacion);
    const std::optional<QString> direccion = co_await busqueda;
    if (!yo || pedido_ != este) co_return;
    buscandoDireccion_ = false;
    // The address is trimmed first and then cut to 300 characters, so leading blanks do not use up
    // the limit. A blank answer becomes an empty address, which bloqueDeUbicacion treats like
    // none.
    if (direccion && ubicacion_) {
        Ubicacion conDireccion = *resultado.ubicacion;
        conDireccion.address = direccion->trimmed().left(300);
        ubicacion_ = conDireccion;
    }
    // Redraws even without an address, since the line that says the address is being searched for
    // has to go.
    reconstruir();
}

// Leaves the sheet's state alone: after changing the setting, the user still has to press retry.
// Nothing of the sheet is used after the wait, so it may close meanwhile.
QCoro::Task<void> EnviarUbicacion::resolver(ProblemaDeUbicacion problema) {
    auto tarea = fuente_.resolver(problema);
    co_await tarea;
}

void EnviarUbicacion::reconstruir() {
    // takeAt hands over the layout item, which is deleted here, but the widget needs deleteLater:
    // a retry arrives from the clicked signal of a button inside this very block, and deleting it
    // now would destroy the sender while it is still emitting. Hiding it first keeps the old block
    // from showing over the new one until then.
    while (QLayoutItem* item = estado_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The order matters only as a priority, since _buscar clears the problem and the location when
    // a search begins. With none of the three set, the area stays empty.
    if (buscando_)
        estado_->addWidget(bloqueBuscando());
    else if (problema_)
        estado_->addWidget(bloqueDeProblema(*problema_));
    else if (ubicacion_)
        estado_->addWidget(bloqueDeUbicacion(*ubicacion_));
}

QWidget* EnviarUbicacion::bloqueBuscando() {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* bloque = new QWidget(this);
    bloque->setObjectName(QStringLiteral("ubicacion-buscando"));
    bloque->setAccessibleName(QStringLiteral("Buscando dónde estás…"));
    // The fixed height gives the two stretches room to share, which centres the spinner and its
    // line vertically.
    bloque->setFixedHeight(180);
    auto* v = new QVBoxLayout(bloque);
    v->setContentsMargins(0, 0, 0, 0);
    v->addStretch();
    auto* giro = new IndicadorDeCarga(bloque);
    // Only as large as it draws, so that the line keeps its 12 px below it.
    giro->setFixedSize(giro->sizeHint());
    v->addWidget(giro, 0, Qt::AlignHCenter);
    v->addSpacing(12);
    v->addWidget(texto(QStringLiteral("Buscando dónde estás…"), 14, 400, c.textoSecundario, bloque), 0,
                 Qt::AlignHCenter);
    v->addStretch();
    return bloque;
}

QWidget* EnviarUbicacion::bloqueDeProblema(ProblemaDeUbicacion problema) {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* bloque = new QWidget(this);
    // The key carries the problem's name, for example "ubicacion-problema-gpsApagado", so each
    // problem's block can be told apart.
    bloque->setObjectName(QStringLiteral("ubicacion-problema-") + nombreDeProblema(problema));
    bloque->setAccessibleName(frase(problema));
    auto* v = new QVBoxLayout(bloque);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(0);
    auto* icono = new QLabel(bloque);
    icono->setPixmap(pin(c.textoSecundario, 40, true, devicePixelRatioF()));
    v->addWidget(icono, 0, Qt::AlignHCenter);
    v->addSpacing(12);
    auto* oracion = texto(frase(problema), 14, 400, c.texto, bloque);
    oracion->setObjectName(QStringLiteral("ubicacion-frase"));
    oracion->setWordWrap(true);
    oracion->setAlignment(Qt::AlignHCenter);
    v->addWidget(oracion);
    v->addSpacing(16);
    if (const std::optional<QString> etiqueta = accion(problema)) {
        auto* resolverBoton = botonLleno(*etiqueta, QStringLiteral("ubicacion-resolver"), c, bloque);
        // The problem is captured by value, so the button keeps acting on the one it was drawn
        // for, whatever problema_ holds by then.
        connect(resolverBoton, &QPushButton::clicked, this, [this, problema] {
            auto tarea = resolver(problema);
            Q_UNUSED(tarea);
        });
        v->addWidget(resolverBoton);
        v->addSpacing(8);
    }
    auto* reintentar = botonDeTexto(QStringLiteral("Reintentar"), QStringLiteral("ubicacion-reintentar"), c, bloque);
    connect(reintentar, &QPushButton::clicked, this, &EnviarUbicacion::buscar);
    v->addWidget(reintentar);
    return bloque;
}

QWidget* EnviarUbicacion::bloqueDeUbicacion(const Ubicacion& u) {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* bloque = new QWidget(this);
    bloque->setObjectName(QStringLiteral("ubicacion-encontrada"));
    auto* v = new QVBoxLayout(bloque);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new MapaDeUbicacion(u, 200, 14, bloque));
    v->addSpacing(12);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(0);
    auto* icono = new QLabel(bloque);
    icono->setPixmap(pin(c.acento, 22, false, devicePixelRatioF()));
    fila->addWidget(icono, 0, Qt::AlignVCenter);
    fila->addSpacing(8);
    // The two lines stay together, centred on the row (the button beside them is taller).
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    textos->addStretch();
    // A non-empty address wins, then the pending lookup, then the general text. A point found
    // without an address therefore reads "Buscando la dirección…" first and "Tu ubicación actual"
    // once the lookup ends with nothing.
    const QString linea = u.address && !u.address->isEmpty() ? *u.address
                          : buscandoDireccion_               ? QStringLiteral("Buscando la dirección…")
                                                             : QStringLiteral("Tu ubicación actual");
    auto* direccion = texto(linea, 14, 600, c.texto, bloque);
    direccion->setObjectName(QStringLiteral("ubicacion-direccion"));
    direccion->setWordWrap(true);
    // Limits the wrapped address to two lines plus 2 px of slack: with a line spacing of 17 px the
    // label is at most 36 px high, so a long address cannot stretch the row.
    direccion->setMaximumHeight(2 * direccion->fontMetrics().lineSpacing() + 2);
    textos->addWidget(direccion);
    auto* coordenadas = texto(BurbujaDeUbicacion::lineaDeCoordenadas(u), 12.5, 400, c.textoSecundario, bloque);
    coordenadas->setObjectName(QStringLiteral("ubicacion-coordenadas"));
    textos->addWidget(coordenadas);
    textos->addStretch();
    fila->addLayout(textos, 1);
    auto* otraVez = new QToolButton(bloque);
    // Same key as the retry button of the problem block; reconstruir lays out only one of the two
    // blocks at a time.
    otraVez->setObjectName(QStringLiteral("ubicacion-reintentar"));
    otraVez->setAccessibleName(QStringLiteral("Volver a buscar"));
    otraVez->setToolTip(QStringLiteral("Volver a buscar"));
    otraVez->setIcon(mira(c.acento));
    otraVez->setIconSize(QSize(24, 24));
    otraVez->setFixedSize(44, 44);
    otraVez->setAutoRaise(true);
    otraVez->setCursor(Qt::PointingHandCursor);
    connect(otraVez, &QToolButton::clicked, this, &EnviarUbicacion::buscar);
    fila->addWidget(otraVez, 0, Qt::AlignVCenter);
    v->addLayout(fila);
    v->addSpacing(16);
    auto* enviar = botonLleno(QStringLiteral("Enviar ubicación"), QStringLiteral("ubicacion-enviar"), c, bloque);
    enviar->setIcon(iconoConHueco(iconoDeContenido(IconoDeContenido::enviar, c.sobreAcento, 18), 18, 8));
    // The icon size includes the gap: 18 px of icon and 8 px of room make 26 × 18, matching the
    // pixmap's proportions, so it is not shrunk.
    enviar->setIconSize(QSize(18 + 8, 18));
    // Reads ubicacion_ at the moment of the click, not the `u` this block was built from. Pressed
    // while the address is still being looked up, it sends the point without one.
    connect(enviar, &QPushButton::clicked, this, [this] {
        if (ubicacion_) Q_EMIT alEnviar(*ubicacion_);
    });
    v->addWidget(enviar);
    return bloque;
}

QCoro::Task<std::optional<Ubicacion>> mostrarEnviarUbicacion(QWidget* contexto, FuenteDeUbicacion* fuente) {
    if (!contexto) co_return std::nullopt;
    // The system source is a static object, so the reference kept by the sheet stays valid. The
    // search already starts in this constructor, before the sheet is opened.
    auto* hoja = new EnviarUbicacion(fuente ? *fuente : FuenteDeUbicacionDelSistema::delSistema());
    // Shared between this coroutine and the connection below, so the chosen location survives the
    // destruction of the sheet.
    auto elegida = std::make_shared<std::optional<Ubicacion>>();
    QPointer<CapaModal> capa = HojaDeDetalle::abrir(contexto, hoja, QStringLiteral("hoja-enviar-ubicacion"));
    if (!capa) co_return std::nullopt;
    QObject::connect(hoja, &EnviarUbicacion::alEnviar, hoja, [elegida, capa](const Ubicacion& u) {
        *elegida = u;
        // The location is stored before closing, because closing may resume the waiting coroutine,
        // which then reads it.
        if (capa) capa->cerrar(true);
    });
    auto resultado = capa->resultado();
    const QVariant valor = co_await resultado;
    // Only a true result counts as sent; any other way of closing gives none. From here on neither
    // the sheet nor the layer is touched, as both may be gone.
    if (!valor.toBool()) co_return std::nullopt;
    co_return *elegida;
}

QCoro::Task<void> mostrarHojaDeUbicacion(QWidget* pantalla, WorkspaceController& controller, QString chatId,
                                         FuenteDeUbicacion* fuente) {
    // Both objects are watched because the wait lasts as long as the user keeps the sheet open.
    // `chatId` is taken by value, so it still names the chat the sheet was opened from.
    QPointer<QWidget> vista(pantalla);
    QPointer<WorkspaceController> ctrl(&controller);
    auto hoja = mostrarEnviarUbicacion(pantalla, fuente);
    const std::optional<Ubicacion> ubicacion = co_await hoja;
    // The screen closed, or another chat was opened meanwhile: nothing is sent.
    if (!ubicacion || !vista || !ctrl || ctrl->activeChatId() != chatId) co_return;
    ctrl->enviarUbicacion(*ubicacion);
}

}  // namespace tolvan
