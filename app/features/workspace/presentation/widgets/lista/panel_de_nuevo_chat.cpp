/*
 * Offers the ways to start a conversation: four fixed actions, then the contacts that match the
 * search field. The controller holds the search text; typing writes it there, and actualizar reads
 * it back, so the field also follows changes made elsewhere. The fixed tiles are built once in the
 * constructor, whereas contact tiles are thrown away and rebuilt when a signature of query and
 * contacts differs from the last one. Choices leave as signals, and the panel itself opens
 * nothing.
 */
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"

#include "core/lectura_de_mapas.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/empty_state.h"
#include "core/ui/vistas/etiqueta_recortada.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

// The query is quoted as typed: "ana" gives Sin resultados para "ana", and an empty query gives
// the text for having no contacts.
QString tituloSinContactos(const QString& query) {
    return query.isEmpty() ? QStringLiteral("Todavía no tenés contactos")
                           : QStringLiteral("Sin resultados para \"%1\"").arg(query);
}

namespace {

// A tile: an icon box and a label (NewChatActionTile), or a contact with its letter.
QPushButton* tile(const QString& letra, const QString& titulo, const QString& linea, const QString& clave,
                  QWidget* padre, std::optional<NombreDeIcono> icono = std::nullopt) {
    // Whether linea is null, not whether it is empty, picks the shape. Null gives an action tile,
    // 56 high with a plain title; any other string, even an empty one, gives a contact tile, 60
    // high with a bold title and a second line.
    auto* b = new QPushButton(padre);
    b->setObjectName(clave);
    b->setAccessibleName(titulo);
    b->setProperty("estilo", QStringLiteral("tarjeta"));
    b->setMinimumHeight(linea.isNull() ? 56 : 60);
    b->setCursor(Qt::PointingHandCursor);
    auto* fila = new QHBoxLayout(b);
    fila->setContentsMargins(12, 8, 12, 8);
    fila->setSpacing(12);
    auto* caja = new QLabel(letra, b);
    caja->setFixedSize(40, 40);
    caja->setAlignment(Qt::AlignCenter);
    if (icono) {
        auto* centro = new QHBoxLayout(caja);
        centro->setContentsMargins(0, 0, 0, 0);
        centro->addWidget(new VistaDeIcono(*icono, 22, RanuraDeColor::acento, caja), 0, Qt::AlignCenter);
    }
    const QColor a = TolvanColorsX::colors(padre).acento;
    // The box is 40 pixels wide, so a radius of 20 makes a contact's box a circle, while 12 leaves
    // an action's box a rounded square. The accent is written into the sheet as numbers when the
    // tile is built.
    caja->setStyleSheet(QStringLiteral("QLabel{border-radius:%1px;background:rgba(%2,%3,%4,0.15);font-weight:700;}")
                            .arg(linea.isNull() ? 12 : 20)
                            .arg(a.red())
                            .arg(a.green())
                            .arg(a.blue()));
    fila->addWidget(caja);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(1);
    // A long name or status line ends in an ellipsis at the tile's edge.
    auto* t = new EtiquetaRecortada(titulo, b);
    QFont f = t->font();
    f.setBold(!linea.isNull());
    f.setPixelSize(15);
    t->setFont(f);
    textos->addWidget(t);
    if (!linea.isNull()) {
        auto* l = new EtiquetaRecortada(linea, b);
        l->setProperty("estilo", QStringLiteral("secundario"));
        textos->addWidget(l);
    }
    fila->addLayout(textos, 1);
    // Must come after the labels are created, since it only reaches those that exist. It searches
    // at any depth, and without it a press on a label might not reach the button.
    for (auto* w : b->findChildren<QLabel*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return b;
}

}  // namespace

PanelDeNuevoChat::PanelDeNuevoChat(WorkspaceController& controlador, QWidget* parent)
    : QWidget(parent), controlador_(&controlador) {
    setObjectName(QStringLiteral("left_new_chat_panel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    busqueda_ = new QLineEdit(this);
    busqueda_->setObjectName(QStringLiteral("buscar-contactos"));
    busqueda_->setAccessibleName(QStringLiteral("Buscar contactos"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar contactos…"));
    busqueda_->setClearButtonEnabled(true);
    busqueda_->setMinimumHeight(44);
    // The controller gets the text before actualizar runs, because actualizar takes the query from
    // the controller and would otherwise put the old text back in the field. If the controller's
    // own change signal has already refreshed the panel, the second call stops at the signature.
    connect(busqueda_, &QLineEdit::textChanged, this, [this](const QString& q) {
        if (!controlador_) return;
        controlador_->setSearchContactQuery(q);
        actualizar();
    });
    auto* margen = new QHBoxLayout;
    margen->setContentsMargins(12, 0, 12, 8);
    margen->addWidget(busqueda_);
    col->addLayout(margen);
    auto* desplazador = new QScrollArea(this);
    desplazador->setFrameShape(QFrame::NoFrame);
    desplazador->setWidgetResizable(true);
    desplazador->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto* cuerpo = new QWidget(desplazador);
    auto* lista = new QVBoxLayout(cuerpo);
    lista->setContentsMargins(12, 4, 12, 12);
    lista->setSpacing(6);
    // Pairs each fixed tile with the signal it raises, as a pointer to member, so that a click can
    // be connected directly to the signal. The order of the array is the order on screen.
    struct Accion {
        NombreDeIcono icono;
        const char* texto;
        const char* clave;
        void (PanelDeNuevoChat::*senal)();
    };
    const Accion acciones[] = {
        {"bookmark", "Enviarme un mensaje", "nuevo-chat-propio", &PanelDeNuevoChat::chatPropioPedido},
        {"group_add", "Nuevo grupo de trabajo", "nuevo-chat-grupo", &PanelDeNuevoChat::grupoPedido},
        {"person_add", "Nuevo contacto", "nuevo-chat-contacto", &PanelDeNuevoChat::contactoNuevoPedido},
        {"link", "Crear link de acceso", "nuevo-chat-link", &PanelDeNuevoChat::enlacePedido},
    };
    for (const Accion& a : acciones) {
        auto* b = tile(QString(), QString::fromUtf8(a.texto), QString(), QString::fromLatin1(a.clave), cuerpo, a.icono);
        connect(b, &QPushButton::clicked, this, a.senal);
        lista->addWidget(b);
    }
    auto* seccion = new QLabel(QStringLiteral("CONTACTOS EN TOLVAN"), cuerpo);
    seccion_ = seccion;
    seccion->setProperty("estilo", QStringLiteral("acento"));
    QFont f = seccion->font();
    f.setPixelSize(11);
    f.setBold(true);
    seccion->setFont(f);
    seccion->setContentsMargins(4, 12, 0, 4);
    lista->addWidget(seccion);
    // Contacts get a container and a column of their own, so a rebuild can empty that column
    // completely without touching the action tiles or the heading.
    contactos_ = new QWidget(cuerpo);
    columnaDeContactos_ = new QVBoxLayout(contactos_);
    columnaDeContactos_->setContentsMargins(0, 0, 0, 0);
    columnaDeContactos_->setSpacing(6);
    lista->addWidget(contactos_);
    vacio_ = new EmptyState({}, cuerpo);
    vacio_->setObjectName(QStringLiteral("vacio-sin-contactos"));
    lista->addWidget(vacio_);
    // Takes up the spare height, which keeps a short list at the top.
    lista->addStretch(1);
    desplazador->setWidget(cuerpo);
    col->addWidget(desplazador, 1);
    connect(&controlador, &WorkspaceController::cambiado, this, &PanelDeNuevoChat::actualizar);
    actualizar();
}

// Runs at each keystroke and each change of the controller, so it is split in two: cheap steps
// that always run, and the rebuild, which runs only when the signature has changed. The heading's
// colour is among the former, so a new accent reaches it even if the contacts are the same.
void PanelDeNuevoChat::actualizar() {
    if (!controlador_ || controlador_->disposed()) return;
    // The section label in small bold accent capitals.
    seccion_->setStyleSheet(QStringLiteral("color: %1;").arg(TolvanColorsX::colors(this).acento.name()));
    const QString query = controlador_->searchContactQuery();
    if (busqueda_->text() != query) {
        // setText would emit textChanged, which would write the query to the controller and enter
        // this method again; the blocker covers just this one assignment.
        const QSignalBlocker bloqueo(busqueda_);
        busqueda_->setText(query);
    }
    const std::vector<ContactoDeLista> contactos = contactosQueCoinciden(*controlador_, query);
    // The query comes first, then three strings for each contact. With the query "an" and one
    // contact the list is {"an", id, "Ana", info}, four entries. The query belongs in it because
    // the empty state's title quotes it: going from "x" to "xy" with no match in either must still
    // change the title.
    QStringList firma{query};
    for (const auto& c : contactos) firma << c.id << c.name << c.info;
    if (firma == firma_) return;
    firma_ = firma;
    // takeAt hands over the layout item but does not delete the widget in it, so both are deleted
    // here. It returns null once the column is empty, which ends the loop.
    while (QLayoutItem* item = columnaDeContactos_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& c : contactos) {
        // The key uses the id, as in "contacto-7", and falls back on the name for a contact
        // without one, as in "contacto-Ana". Two contacts with no id and the same name would share
        // a key.
        auto* b = tile(primerCaracter(c.name), c.name, c.info,
                       QStringLiteral("contacto-") + (c.id.isEmpty() ? c.name : c.id), contactos_);
        // Copies for the click handler: c refers into a local vector that is gone when this method
        // returns, while the tile lives on.
        const QString id = c.id;
        const QString nombre = c.name;
        connect(b, &QPushButton::clicked, this, [this, id, nombre] { Q_EMIT contactoElegido(id, nombre); });
        columnaDeContactos_->addWidget(b);
    }
    vacio_->setVisible(contactos.empty());
    vacio_->setDatos({tituloSinContactos(query),
                      QStringLiteral("Agregá a la persona por su usuario o su teléfono."),
                      QString(),
                      {QStringLiteral("Nuevo contacto"), [this] { Q_EMIT contactoNuevoPedido(); }},
                      {},
                      true,
                      {}});
}

}  // namespace tolvan
