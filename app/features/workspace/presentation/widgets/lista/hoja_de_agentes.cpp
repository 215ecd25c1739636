/*
 * Offers the agents a chat can be started with, plus a fixed row for starting one through an
 * external link, and returns the choice to the caller. The sheet shows a spinner while a coroutine
 * fetches the agents, then `mostrar` replaces it with rows or an empty text. Clicks only emit
 * signals; the sheet doesn't close itself. `elegirAgenteParaCharlar` turns those signals into a
 * string list that closes the modal layer, then decodes that list into an optional choice.
 */
#include "features/workspace/presentation/widgets/lista/hoja_de_agentes.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// These labels sit on top of a button, so they let mouse events through; otherwise a press on the
// text wouldn't reach the row.
QLabel* etiquetaDeAgentes(const QString& t, int px, int peso, QWidget* padre, const QString& estilo = {}) {
    QLabel* l = piezas::etiqueta(t, px, padre, peso);
    if (!estilo.isEmpty()) l->setProperty("estilo", estilo);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// One tappable row: something at the start, a title and a subtitle.
QPushButton* filaDeAgentes(const QString& clave, const QString& etiqueta, QWidget* inicio, QLabel* titulo,
                           QLabel* subtitulo, QWidget* padre) {
    auto* b = new QPushButton(padre);
    b->setObjectName(clave);
    // The button has no text of its own, only child labels, so the name for screen readers must be
    // set explicitly.
    b->setAccessibleName(etiqueta);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(56);
    auto* capa = new QHBoxLayout(b);
    capa->setContentsMargins(16, 6, 16, 6);
    capa->setSpacing(14);
    // The pieces arrive with another parent and are handed to the button, which from then on
    // deletes them with itself. The leading widget also needs to be made transparent to the mouse
    // here; the labels already are.
    inicio->setParent(b);
    inicio->setAttribute(Qt::WA_TransparentForMouseEvents);
    capa->addWidget(inicio);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    titulo->setParent(b);
    textos->addWidget(titulo);
    subtitulo->setParent(b);
    subtitulo->setWordWrap(true);
    textos->addWidget(subtitulo);
    capa->addLayout(textos, 1);
    return b;
}

}  // namespace

HojaDeAgentes::HojaDeAgentes(WorkspaceController& controller, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hoja-charlar-con"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 8, 0, 8);
    columna->setSpacing(4);
    auto* titulo = etiquetaDeAgentes(QStringLiteral("Charlar con…"), 16, 700, this);
    titulo->setContentsMargins(16, 0, 16, 4);
    columna->addWidget(titulo);
    // This layout holds only the part that changes, so `mostrar` can empty it without touching the
    // title, the divider or the external-link row.
    lista_ = new QVBoxLayout;
    lista_->setSpacing(0);
    auto* ruedita = new IndicadorDeCarga(this);
    ruedita->setObjectName(QStringLiteral("agentes-cargando"));
    lista_->addWidget(ruedita, 0, Qt::AlignHCenter);
    columna->addLayout(lista_);
    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setProperty("estilo", QStringLiteral("divisor"));
    columna->addWidget(divisor);

    // The link icon on a 40 × 40 tile of the accent at 15 %.
    auto* icono = new QWidget(this);
    icono->setObjectName(QStringLiteral("agentes-acceso-icono"));
    icono->setFixedSize(40, 40);
    icono->setAttribute(Qt::WA_StyledBackground);
    QColor fondo = TolvanColorsX::colors(this).acento;
    fondo.setAlphaF(0.15);
    // The selector by object name keeps the background off the icon inside the tile. `HexArgb` is
    // needed to carry the alpha: 0.15 of 255 is about 38, so the colour is written as #26 followed
    // by its RGB digits, where a plain `name()` would come out opaque.
    icono->setStyleSheet(QStringLiteral("#agentes-acceso-icono { background: %1; border-radius: 14px; }")
                             .arg(fondo.name(QColor::HexArgb)));
    auto* centro = new QHBoxLayout(icono);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(new VistaDeIcono("link", 22, RanuraDeColor::acento, icono), 0, Qt::AlignCenter);
    auto* acceso =
        filaDeAgentes(QStringLiteral("agentes-acceso-externo"), QStringLiteral("Iniciar chat con un acceso externo"),
                      icono, etiquetaDeAgentes(QStringLiteral("Iniciar chat con un acceso externo"), 14, 600, this),
                      etiquetaDeAgentes(QStringLiteral("Generá el link; el chat se abre cuando la otra persona entra"),
                                        12, 400, this, QStringLiteral("secundario")),
                      this);
    // Signal to signal: the sheet only reports the request, and whoever opened it decides what
    // follows.
    connect(acceso, &QPushButton::clicked, this, &HojaDeAgentes::accesoExternoPedido);
    columna->addWidget(acceso);
    // Kept last because the coroutine starts running inside this call. If the answer is ready
    // without suspending, `mostrar` runs before the constructor ends and needs `lista_` in place.
    cargar(controller);
}

// The sheet can be dismissed during the request, so `vivo` decides whether there is still
// something to fill. `controller` is a reference and is used only before the wait.
QCoro::Task<void> HojaDeAgentes::cargar(WorkspaceController& controller) {
    QPointer<HojaDeAgentes> vivo(this);
    // An empty list without a server or on any error.
    auto pedido = agentesParaCharlar(controller);
    const std::vector<AgenteParaCharlar> agentes = co_await pedido;
    if (vivo) mostrar(agentes);
}

void HojaDeAgentes::mostrar(const std::vector<AgenteParaCharlar>& agentes) {
    cargando_ = false;
    // `takeAt` hands over the layout item, and deleting that doesn't delete its widget, so both
    // are deleted. On the first call this is what removes the spinner.
    while (QLayoutItem* item = lista_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An empty list stands for a failed request as well as for having no agents, so both end in
    // this same text.
    if (agentes.empty()) {
        auto* vacio = etiquetaDeAgentes(QStringLiteral("No tenés agentes habilitados todavía."), 13, 400, this,
                                        QStringLiteral("secundario"));
        vacio->setObjectName(QStringLiteral("agentes-vacio"));
        vacio->setContentsMargins(16, 8, 16, 8);
        lista_->addWidget(vacio);
        return;
    }
    int i = 0;
    for (const AgenteParaCharlar& agente : agentes) {
        const QString& id = agente.id;
        const QString& nombre = agente.nombre;
        DatosDeAvatar datos;
        datos.imageUrl = ApiConfig::mediaUrl(agente.avatarUrl);
        datos.radius = 20;
        auto* avatar = UserAvatar::fromName(nombre, datos, this);
        // Rows are named by position, "agente-0", "agente-1" and so on, not by agent id. An agent
        // without a name is announced as "Agente", but its visible title stays blank.
        auto* b =
            filaDeAgentes(QStringLiteral("agente-%1").arg(i++), nombre.isEmpty() ? QStringLiteral("Agente") : nombre,
                          avatar, etiquetaDeAgentes(nombre, 14, 600, this),
                          etiquetaDeAgentes(QStringLiteral("Agente"), 11, 700, this, QStringLiteral("acento")), this);
        // `id` and `nombre` are references into `agentes`, which is gone once loading ends;
        // capturing them by value gives the row its own copies. The name is emitted as it came,
        // even if empty.
        connect(b, &QPushButton::clicked, this, [this, id, nombre] { Q_EMIT agenteElegido(id, nombre); });
        lista_->addWidget(b);
    }
}

QCoro::Task<std::optional<EleccionDeAgente>> elegirAgenteParaCharlar(QWidget* contexto,
                                                                     WorkspaceController& controller) {
    CapaModal::Opciones opciones;
    opciones.forma = CapaModal::Forma::hoja;
    opciones.asa = true;
    opciones.clave = QStringLiteral("hoja-agentes-para-charlar");
    CapaModal* capa = CapaModal::abrir(contexto, opciones, [&](QWidget* tarjeta) -> QWidget* {
        auto* hoja = new HojaDeAgentes(controller, tarjeta);
        // The choice travels as the layer's result in a small string protocol: {"agente", id,
        // name} for an agent, {"acceso"} for the external link. The decoding below depends on this
        // order and on the number of parts, so both ends must change together.
        QObject::connect(hoja, &HojaDeAgentes::agenteElegido, hoja, [hoja](const QString& id, const QString& nombre) {
            if (auto* c = CapaModal::de(hoja)) c->cerrar(QStringList{QStringLiteral("agente"), id, nombre});
        });
        QObject::connect(hoja, &HojaDeAgentes::accesoExternoPedido, hoja, [hoja] {
            if (auto* c = CapaModal::de(hoja)) c->cerrar(QStringList{QStringLiteral("acceso")});
        });
        return hoja;
    });
    if (!capa) co_return std::nullopt;
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid `QVariant` converts to an empty list, which is read as no choice.
    const QStringList partes = valor.toStringList();
    if (partes.isEmpty()) co_return std::nullopt;
    EleccionDeAgente eleccion;
    // The first part selects the case. An agent needs exactly three parts, which makes `at(1)` and
    // `at(2)` valid; {"agente", "7", ""} gives id "7" and the fallback name "Agente". A list of
    // any other shape yields nothing.
    if (partes.first() == QStringLiteral("acceso")) {
        eleccion.accesoExterno = true;
    } else if (partes.size() == 3) {
        eleccion.id = partes.at(1);
        eleccion.nombre = partes.at(2).isEmpty() ? QStringLiteral("Agente") : partes.at(2);
    } else {
        co_return std::nullopt;
    }
    co_return eleccion;
}

}  // namespace tolvan
