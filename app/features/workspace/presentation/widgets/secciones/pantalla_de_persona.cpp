/*
 * Shows one person's screen: a bar with a back or close button and the name, over a scrolling body
 * with their status and the shared tasks by workflow state. The body is thrown away and built
 * again from the controller's data plus `_loading` and `_error`, each time the controller signals
 * a change and when a load starts or ends. The constructor makes the bar and scroll area, connects
 * to the controller, builds the body once and then starts the load. Both ways of opening go
 * through abrirComo, which picks a page or the adaptive detail and closes the layer when the
 * screen asks.
 */
#include "features/workspace/presentation/widgets/secciones/pantalla_de_persona.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/detalle_adaptativo.h"
#include "features/workspace/presentation/widgets/secciones/etiqueta_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/person_avatar.h"

#include "core/ui/controles/user_avatar.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tolvan {

namespace {

constexpr int kMargen = 20;

}  // namespace

_PersonScreen::_PersonScreen(AvailabilityPerson person, MobileWorkspaceController& controller, bool comoPagina,
                             QWidget* parent)
    : QWidget(parent), person_(std::move(person)), controller_(controller) {
    setObjectName(QStringLiteral("persona-") + person_.userId);
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* barra = new QHBoxLayout;
    barra->setContentsMargins(8, 8, 16, 4);
    barra->setSpacing(8);
    auto* cerrar = new QToolButton(this);
    cerrar->setObjectName(QStringLiteral("persona-cerrar"));
    const QString rotulo = comoPagina ? QStringLiteral("Volver") : QStringLiteral("Cerrar");
    cerrar->setIcon(comoPagina ? icono("arrow_back", RanuraDeColor::texto, this)
                               : icono("close", RanuraDeColor::texto, this));
    cerrar->setIconSize(QSize(24, 24));
    cerrar->setFixedSize(44, 44);
    cerrar->setAutoRaise(true);
    cerrar->setToolTip(rotulo);
    cerrar->setAccessibleName(rotulo);
    // The screen only reports the wish to close; abrirComo connects this signal to the layer that
    // holds it.
    connect(cerrar, &QToolButton::clicked, this, &_PersonScreen::alCerrar);
    barra->addWidget(cerrar);
    // The name as it was when opened, even once the person has left the list.
    QLabel* titulo = etiquetaDeSeccion(person_.name, 18, QFont::Bold, c.texto, this);
    titulo->setObjectName(QStringLiteral("persona-titulo"));
    // A name is free text: with QLabel's automatic format one such as "<b>Ana</b>" would be drawn
    // as markup.
    titulo->setTextFormat(Qt::PlainText);
    barra->addWidget(titulo, 1);
    v->addLayout(barra);
    cuerpo_ = new QScrollArea(this);
    cuerpo_->setObjectName(QStringLiteral("persona-lista"));
    cuerpo_->setWidgetResizable(true);
    cuerpo_->setFrameShape(QFrame::NoFrame);
    cuerpo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cuerpo_->viewport()->setAutoFillBackground(false);
    v->addWidget(cuerpo_, 1);
    // reconstruir() works on `cuerpo_`, so the connection and the first build come after the
    // scroll area exists.
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &_PersonScreen::reconstruir);
    reconstruir();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without its holder.
    _load();
}

QCoro::Task<void> _PersonScreen::_load() {
    // The screen may be closed while the load waits, so the guard is taken before the wait and
    // checked before any member is touched again.
    QPointer<_PersonScreen> vivo(this);
    _loading = true;
    // Dropping the old error first makes a retry replace the notice with the loading indicator.
    _error.reset();
    reconstruir();
    // A local lives in the coroutine's frame, so the handler can set it even when the screen is
    // already gone; `_error` could not be written there.
    bool fallo = false;
    try {
        auto carga = controller_.loadPerson(person_.userId);
        co_await carga;
    } catch (const std::exception&) {
        fallo = true;
    }
    if (!vivo) co_return;
    if (fallo) _error = QStringLiteral("No pudimos cargar las tareas.");
    _loading = false;
    reconstruir();
}

// Looks the person up again by id, since `person_` is the copy from the opening and its status may
// be old. Someone no longer in the list gets no avatar or status, and the body then starts with
// the tasks' title.
void _PersonScreen::estadoDeLaPersona(QVBoxLayout* lista, QWidget* cuerpo) {
    const TolvanColors c = TolvanColorsX::colors(this);
    for (const AvailabilityPerson& p : controller_.people()) {
        if (p.userId != person_.userId) continue;
        const AvailabilityOption opcion = controller_.shown(p);
        // With the default ring the widget is 2 × (38 + 3 + 2.5) = 87 pixels square.
        UserAvatar* avatar = _PersonAvatar(p, opcion, 38, cuerpo);
        avatar->setObjectName(QStringLiteral("persona-avatar"));
        lista->addWidget(avatar, 0, Qt::AlignHCenter);
        QLabel* estado = etiquetaDeSeccion(opcion.name, 15, QFont::Medium, c.textoSecundario, cuerpo);
        estado->setObjectName(QStringLiteral("persona-estado"));
        estado->setTextFormat(Qt::PlainText);
        lista->addWidget(estado, 0, Qt::AlignHCenter);
        lista->addSpacing(12);
        return;
    }
}

// The indicator, the notice and the sections are decided one by one, not as alternatives. A reload
// thus shows the indicator above the earlier tasks, and a failed one shows the notice above them.
// The "nothing shared" text needs a finished load without error and an empty list.
void _PersonScreen::tareas(QVBoxLayout* lista, QWidget* cuerpo) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const auto& porPersona = controller_.personTasks();
    const auto it = porPersona.find(person_.userId);
    // Named so that both branches below are lvalues of one type: `suyas` binds to either without
    // copying the tasks, and this vector outlives it.
    const std::vector<MobileTask> vacia;
    const std::vector<MobileTask>& suyas = it != porPersona.end() ? it->second : vacia;
    if (_loading) {
        auto* giro = new IndicadorDeCarga(cuerpo);
        giro->setObjectName(QStringLiteral("persona-cargando"));
        lista->addWidget(giro, 0, Qt::AlignHCenter);
    }
    if (_error) {
        auto* aviso = new _ErrorNotice(cuerpo);
        aviso->setObjectName(QStringLiteral("persona-error"));
        aviso->setTexto(*_error);
        // _load() rebuilds the body at once and so discards this very notice while its signal is
        // still being delivered; that works because reconstruir() defers the deletion.
        connect(aviso, &_ErrorNotice::alReintentar, this, [this] { _load(); });
        lista->addWidget(aviso);
    }
    if (!_loading && !_error && suyas.empty()) {
        QLabel* nada = etiquetaDeSeccion(
            QStringLiteral("No comparten tareas. Acá aparecen las de los grupos donde están los dos."), 14,
            QFont::Normal, c.textoSecundario, cuerpo);
        nada->setObjectName(QStringLiteral("persona-sin-tareas"));
        nada->setWordWrap(true);
        lista->addWidget(nada);
    }
    const std::shared_ptr<const FotoDeSecciones> foto = controller_.foto();
    // Sections follow the order of the workflow's values, not that of the tasks, and a state
    // without tasks gets none: two tasks in one state and one in another give two sections.
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        std::vector<MobileTask> deEstado;
        for (const MobileTask& t : suyas)
            if (t.workflowState == estado) deEstado.push_back(t);
        if (deEstado.empty()) continue;
        // Read-only rows: no controller, no gestures, every row shown.
        auto* seccion = new TaskSection(estado, deEstado, foto, nullptr, TaskSection::Opciones{}, cuerpo);
        seccion->setObjectName(QStringLiteral("persona-tareas-") + estado.name());
        // The section hands over just an id. The lambda keeps its own copy of the section's tasks,
        // so the id still finds its task if the controller's list has changed since.
        connect(seccion, &TaskSection::alAbrir, this, [this, deEstado](const QString& id) {
            for (const MobileTask& t : deEstado)
                if (t.id == id) Q_EMIT alAbrirTarea(t);
        });
        lista->addWidget(seccion);
    }
}

void _PersonScreen::reconstruir() {
    // Read before the old body is taken out, because the bar's range goes with it. On the first
    // build there is no old body and takeWidget() gives null.
    const int posicion = cuerpo_->verticalScrollBar()->value();
    if (QWidget* viejo = cuerpo_->takeWidget()) {
        // A click inside it may be under way: it goes on a later turn.
        viejo->hide();
        // The old widgets live until the deferred deletion; without names they cannot be mistaken
        // for the new ones in a lookup by object name.
        for (QWidget* w : viejo->findChildren<QWidget*>()) w->setObjectName(QString());
        viejo->deleteLater();
    }
    const TolvanColors c = TolvanColorsX::colors(this);
    // On a page across a wide window the list keeps the dialog's width, centred.
    auto* marco = new QWidget(cuerpo_);
    auto* centrado = new QHBoxLayout(marco);
    centrado->setContentsMargins(0, 0, 0, 0);
    auto* cuerpo = new QWidget(marco);
    // The layout centres a widget that reaches its maximum width: in a view 1000 wide the body
    // takes 760 and leaves 120 on each side. In a narrower view it fills the width.
    cuerpo->setMaximumWidth(kAnchoDelDialogo);
    centrado->addWidget(cuerpo);
    auto* lista = new QVBoxLayout(cuerpo);
    lista->setContentsMargins(kMargen, 12, kMargen, kMargen);
    lista->setSpacing(12);
    estadoDeLaPersona(lista, cuerpo);
    QLabel* titulo = etiquetaDeSeccion(QStringLiteral("Tareas en chats compartidos"), 16, QFont::Bold, c.texto, cuerpo);
    titulo->setObjectName(QStringLiteral("persona-tareas-titulo"));
    lista->addWidget(titulo);
    tareas(lista, cuerpo);
    // Takes the spare height, so a short list stays at the top.
    lista->addStretch(1);
    cuerpo_->setWidget(marco);
    // The scroll bar limits the value to its range, so a body that became shorter ends up at its
    // last position.
    cuerpo_->verticalScrollBar()->setValue(posicion);
}

namespace {

_PersonScreen* abrirComo(QWidget* contexto, MobileWorkspaceController& controller, const AvailabilityPerson& person,
                         bool adaptativo) {
    if (!contexto || !contexto->window()) return nullptr;
    _PersonScreen* pantalla = nullptr;
    // The width that counts is the window's, not that of the widget asking. This value only
    // chooses the bar's icon and wording; the layer's own form is set further down.
    const bool comoPagina = !adaptativo || formaDeDetalle(contexto->window()->width()) == CapaModal::Forma::pagina;
    // `pantalla` is filled in when the layer calls `vista`, so the returned pointer relies on that
    // call happening before the opening function returns. The captures by reference need the same.
    auto vista = [&](QWidget* caja) -> QWidget* {
        pantalla = new _PersonScreen(person, controller, comoPagina, caja);
        // The pointer is copied into the lambda because the local is gone by the time of the
        // click. The layer is looked up then, and without one nothing happens.
        QObject::connect(pantalla, &_PersonScreen::alCerrar, pantalla, [p = pantalla] {
            if (CapaModal* capa = CapaModal::de(p)) capa->cerrar();
        });
        return pantalla;
    };
    const QString clave = QStringLiteral("persona-capa");
    if (adaptativo) {
        abrirDetalleAdaptativo(contexto, vista, _PersonScreen::kAnchoDelDialogo, clave);
        return pantalla;
    }
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::pagina;
    o.clave = clave;
    o.fondo = TolvanColorsX::colors(contexto).fondo;
    CapaModal::abrir(contexto, o, vista);
    return pantalla;
}

}  // namespace

_PersonScreen* _abrirPersona(QWidget* contexto, MobileWorkspaceController& controller,
                             const AvailabilityPerson& person) {
    return abrirComo(contexto, controller, person, false);
}

_PersonScreen* _openPerson(QWidget* contexto, MobileWorkspaceController& controller, const AvailabilityPerson& person) {
    return abrirComo(contexto, controller, person, true);
}

}  // namespace tolvan
