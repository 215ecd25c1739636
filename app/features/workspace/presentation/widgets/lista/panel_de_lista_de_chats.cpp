/*
 * Keeps a chat list, its empty state and the entry to the archived chats in step with the
 * controller. The constructor builds one of two variants, and from then on changes of the model's
 * rows, changes of the controller and setAncha all lead to actualizar. That refreshes the archived
 * row if this variant has one, then lets actualizarVacio choose which page of the stack is seen.
 * Clicks leave the panel as signals, except the one that resets the filter, which goes straight to
 * the controller.
 */
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"

#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Translates the icon names used by the empty state's data into names of the icon set, for example
// "buscar-nada" into "search_off". An unknown name gives an empty string.
QString iconoDeVacio(const QString& icono) {
    if (icono == QLatin1String("archivo")) return QStringLiteral("archive");
    if (icono == QLatin1String("buscar-nada")) return QStringLiteral("search_off");
    if (icono == QLatin1String("filtro-nada")) return QStringLiteral("filter_list");
    if (icono == QLatin1String("conversaciones")) return QStringLiteral("chat_bubble_outline");
    return {};
}

// A 1-pixel line in the theme's divider colour.
class DivisorDeArchivados : public QWidget {
public:
    explicit DivisorDeArchivados(QWidget* padre) : QWidget(padre) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TolvanColorsX::colors(this).divisor);
    }
};

}  // namespace

// filaArchivados_ and its labels exist only when archivados is false, so code that touches them
// must test the pointer first. The model, the list and the empty state must all be in place before
// the closing call to actualizar, which uses them without a check.
PanelDeListaDeChats::PanelDeListaDeChats(WorkspaceController& controlador, bool archivados,
                                         HoverChatListItem::FotoDeAvatar fotos, QWidget* parent)
    : QWidget(parent), controlador_(&controlador), archivados_(archivados) {
    setObjectName(archivados ? QStringLiteral("left_archived_panel") : QStringLiteral("left_chats_panel"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    if (archivados) {
        auto* nota =
            new QLabel(QStringLiteral("Los chats archivados siguen archivados aunque llegue un mensaje nuevo."), this);
        nota->setObjectName(QStringLiteral("nota-archivados"));
        nota->setWordWrap(true);
        nota->setProperty("estilo", QStringLiteral("secundario"));
        nota->setContentsMargins(16, 4, 16, 8);
        QFont f = nota->font();
        f.setPixelSize(12);
        nota->setFont(f);
        columna->addWidget(nota);
        columna->addWidget(new DivisorDeArchivados(this));
    } else {
        filaArchivados_ = new QPushButton(this);
        filaArchivados_->setObjectName(QStringLiteral("fila-archivados"));
        filaArchivados_->setProperty("estilo", QStringLiteral("texto"));
        filaArchivados_->setMinimumHeight(44);
        filaArchivados_->setCursor(Qt::PointingHandCursor);
        auto* fila = new QHBoxLayout(filaArchivados_);
        fila->setContentsMargins(18, 0, 16, 0);
        fila->setSpacing(14);
        auto* icono = new VistaDeIcono("archive", 20, RanuraDeColor::acento, filaArchivados_);
        fila->addWidget(icono);
        textoArchivados_ = new QLabel(filaArchivados_);
        fila->addWidget(textoArchivados_, 1);
        sinLeerArchivados_ = new QLabel(QStringLiteral("Sin leer"), filaArchivados_);
        sinLeerArchivados_->setProperty("estilo", QStringLiteral("acento"));
        QFont f = sinLeerArchivados_->font();
        f.setBold(true);
        sinLeerArchivados_->setFont(f);
        fila->addWidget(sinLeerArchivados_);
        // The icon and labels lie over the button and would take the mouse for themselves; letting
        // events through makes the whole row one click target with the button's own hover.
        for (QWidget* l : std::initializer_list<QWidget*>{icono, textoArchivados_, sinLeerArchivados_})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(filaArchivados_, &QPushButton::clicked, this,
                [this] { Q_EMIT modoPedido(QStringLiteral("archived")); });
        columna->addWidget(filaArchivados_);
    }
    cuerpo_ = new QStackedWidget(this);
    modelo_ = new ModeloDeListaDeChats(
        controlador, archivados ? ModeloDeListaDeChats::Fuente::archivados : ModeloDeListaDeChats::Fuente::visibles,
        this);
    // The view works on the model by reference. Both belong to this panel through Qt's parent
    // tree, the view by way of cuerpo_.
    lista_ = new ListaDeChatsView(*modelo_, std::move(fotos), cuerpo_);
    if (archivados) {
        lista_->setObjectName(QStringLiteral("lista-de-archivados"));
        lista_->setAccessibleName(QStringLiteral("Chats archivados"));
    }
    cuerpo_->addWidget(lista_);
    vacio_ = new EmptyState({}, cuerpo_);
    cuerpo_->addWidget(vacio_);
    columna->addWidget(cuerpo_, 1);
    // Two sources are needed: the model tells when rows come or go, while the controller tells of
    // changes that may leave the rows alone, such as the archived count or the search text.
    connect(modelo_, &ModeloDeFilasConId::filasCambiadas, this, &PanelDeListaDeChats::actualizar);
    connect(&controlador, &WorkspaceController::cambiado, this, &PanelDeListaDeChats::actualizar);
    // The signals only report later changes, so the first state has to be read here.
    actualizar();
}

// The width is stored before actualizar because the empty state reads it from ancha_, while the
// list is told directly.
void PanelDeListaDeChats::setAncha(bool ancha) {
    ancha_ = ancha;
    lista_->setAncha(ancha);
    actualizar();
}

void PanelDeListaDeChats::actualizar() {
    // A destroyed controller leaves the QPointer null; one that is disposed but still exists is
    // caught by the second test. In both cases the panel keeps what it last showed.
    if (!controlador_ || controlador_->disposed()) return;
    const WorkspaceController& c = *controlador_;
    if (filaArchivados_) {
        const int n = c.cantidadDeArchivados();
        // The row hides during a search: with 3 archived chats and no search it shows, with the
        // same 3 and the search "ana" it does not. With none archived it is hidden in either case.
        const bool visible = n > 0 && c.chatSearchQuery().isEmpty();
        filaArchivados_->setVisible(visible);
        if (visible) {
            const bool sinLeer = hayArchivadosSinLeer(c);
            textoArchivados_->setText(textoDeArchivados(n));
            // The button has no text of its own, since the words are in child labels, so a screen
            // reader needs this name, with the unread mark added to it.
            filaArchivados_->setAccessibleName(textoDeArchivados(n) +
                                               (sinLeer ? QStringLiteral(", sin leer") : QString()));
            sinLeerArchivados_->setVisible(sinLeer);
            // "Sin leer" in bold accent. A style sheet set again restyles the label even when it
            // is the same, and this runs at every change of the controller.
            const QString estilo = QStringLiteral("color: %1;").arg(TolvanColorsX::colors(this).acento.name());
            if (sinLeerArchivados_->styleSheet() != estilo) sinLeerArchivados_->setStyleSheet(estilo);
        }
    }
    actualizarVacio();
}

// Call it through actualizar, which has already checked the controller that is dereferenced here.
// As long as the model has one row the list wins and the empty state is left untouched.
void PanelDeListaDeChats::actualizarVacio() {
    if (!modelo_ || modelo_->rowCount() > 0) {
        cuerpo_->setCurrentWidget(lista_);
        return;
    }
    const WorkspaceController& c = *controlador_;
    // The reason for the emptiness is decided outside the widget, from plain values. For example,
    // chats exist, the search is "ana" and no row is left: hayChats is true and busqueda is "ana",
    // which lets estadoVacioDeLista tell a fruitless search from an account without chats.
    EntradaDeVacio e;
    e.panelDeArchivados = archivados_;
    e.hayChats = !c.chats().empty();
    e.hayArchivados = c.cantidadDeArchivados() > 0;
    e.busqueda = c.chatSearchQuery();
    e.filtro = c.chatFilter();
    e.nombreDeFiltroPropio = nombreDelFiltroPropio(c);
    e.ancha = ancha_;
    const EstadoVacioDeLista v = estadoVacioDeLista(e);
    // Turns the action named by the view state into something a button can run. ninguna gives an
    // empty function, so the result must be tested before it is called. The functions capture
    // this, which holds because the empty state that keeps them is a child of the panel.
    auto accion = [this](AccionDeVacio a) -> std::function<void()> {
        switch (a) {
            case AccionDeVacio::nuevoChat:
                return [this] { Q_EMIT modoPedido(QStringLiteral("new_chat")); };
            case AccionDeVacio::borrarBusqueda:
                return [this] { Q_EMIT busquedaBorrada(); };
            case AccionDeVacio::verTodos:
                return [this] {
                    // This runs at the click, perhaps long after the state was built, so the
                    // controller is checked again.
                    if (controlador_) controlador_->setChatFilter(QStringLiteral("todos"));
                };
            case AccionDeVacio::volverALosChats:
                return [this] { Q_EMIT modoPedido(QStringLiteral("chats")); };
            case AccionDeVacio::ninguna:
                break;
        }
        return {};
    };
    // The object name changes with the reason for the emptiness, so look the widget up by the
    // current key, not by a fixed one.
    vacio_->setObjectName(v.clave);
    vacio_->setDatos({v.titulo,
                      v.texto,
                      iconoDeVacio(v.icono),
                      {v.accion, accion(v.alAccion)},
                      {v.segunda, accion(v.alSegunda)},
                      false,
                      {}});
    cuerpo_->setCurrentWidget(vacio_);
}

}  // namespace tolvan
