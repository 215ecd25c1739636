/*
 * Builds the options menu of a board column, shows it and runs the chosen action.
 * menuDeColumnaDesdeChip takes the entries from opcionesDeColumna, awaits the menu and passes the
 * choice to correrAccionDeColumna, which awaits the coroutine for that action. Those coroutines
 * ask the user where needed, call AccionesDeColumnas and report a failure in a toast. Board and
 * column travel by value, so after a wait the code still works with the state the menu was opened
 * on. Base columns are not renamed, passed or deleted: the menu disables those rows and the
 * coroutines check again.
 */
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columnas_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tolvan {

// These names also end up in the menu rows' object names, such as menu-columna-borrar, so changing
// one changes the name a row is found by.
QString nombreDeAccionDeColumna(AccionDeColumna accion) {
    switch (accion) {
        case AccionDeColumna::renombrar:
            return QStringLiteral("renombrar");
        case AccionDeColumna::izquierda:
            return QStringLiteral("izquierda");
        case AccionDeColumna::derecha:
            return QStringLiteral("derecha");
        case AccionDeColumna::pasarPendiente:
            return QStringLiteral("pasarPendiente");
        case AccionDeColumna::pasarActiva:
            return QStringLiteral("pasarActiva");
        case AccionDeColumna::pasarRealizada:
            return QStringLiteral("pasarRealizada");
        case AccionDeColumna::borrar:
            return QStringLiteral("borrar");
    }
    return {};
}

QString textoDeAccionDeColumna(AccionDeColumna accion) {
    return QStringLiteral("AccionDeColumna.") + nombreDeAccionDeColumna(accion);
}

// The inverse of pasoA for the three pass actions. The others have no target state and give
// nullopt, so narrow the action before dereferencing.
std::optional<TaskWorkflow> estadoDePaso(AccionDeColumna accion) {
    switch (accion) {
        case AccionDeColumna::pasarPendiente:
            return TaskWorkflow::pending;
        case AccionDeColumna::pasarActiva:
            return TaskWorkflow::active;
        case AccionDeColumna::pasarRealizada:
            return TaskWorkflow::completed;
        default:
            return std::nullopt;
    }
}

namespace {

AccionDeColumna pasoA(TaskWorkflow estado) {
    switch (estado) {
        case TaskWorkflow::pending:
            return AccionDeColumna::pasarPendiente;
        case TaskWorkflow::active:
            return AccionDeColumna::pasarActiva;
        case TaskWorkflow::completed:
            break;
    }
    return AccionDeColumna::pasarRealizada;
}

GlifoDeTablero glifoDeEstado(TaskWorkflow estado) {
    switch (estado) {
        case TaskWorkflow::pending:
            return GlifoDeTablero::reloj;
        case TaskWorkflow::active:
            return GlifoDeTablero::playCirculo;
        case TaskWorkflow::completed:
            break;
    }
    return GlifoDeTablero::marcaCirculo;
}

EntradaDeMenuDeColumna entradaDeAccion(AccionDeColumna accion, QString texto, GlifoDeTablero icono, bool habilitada) {
    EntradaDeMenuDeColumna e;
    e.accion = accion;
    e.clave = QStringLiteral("menu-columna-") + nombreDeAccionDeColumna(accion);
    e.texto = std::move(texto);
    e.icono = icono;
    e.habilitada = habilitada;
    return e;
}

// accion stays unset here; the menu reads it just for entries of type accion.
EntradaDeMenuDeColumna divisorDeMenu() {
    EntradaDeMenuDeColumna e;
    e.tipo = EntradaDeMenuDeColumna::Tipo::divisor;
    e.habilitada = false;
    return e;
}

}  // namespace

// opcionesDeColumna adds this text as the last entry, so the disabled rows of a base column come
// with their reason; for other columns there is no such entry.
std::optional<QString> motivoColumnaFija(const ColumnaDeEstado& columna) {
    if (!columna.base) return std::nullopt;
    return QStringLiteral("Es la columna de base de ") + columna.estado.etiqueta() +
           QStringLiteral(
               ": no se renombra, no se borra y no se pasa a otro estado. Cada estado tiene siempre al menos "
               "una.");
}

// p is the column's place among those of its own state, since a move stays within the state. With
// three columns and p = 2, left is enabled (2 > 0) and right is not (2 < 2 fails); a single column
// can move neither way. If the id is not found, p stays -1 and both moves are disabled. A base
// column can still be moved.
std::vector<EntradaDeMenuDeColumna> opcionesDeColumna(const TableroPorEstado& tablero, const ColumnaDeEstado& columna) {
    const auto& deSuEstado = tablero.de(columna.estado);
    int p = -1;
    for (std::size_t i = 0; i < deSuEstado.size(); ++i)
        if (deSuEstado[i].id == columna.id) p = int(i);
    const int n = int(deSuEstado.size());
    const bool libre = !columna.base;
    std::vector<EntradaDeMenuDeColumna> r;
    r.push_back(entradaDeAccion(AccionDeColumna::renombrar, QStringLiteral("Renombrar"), GlifoDeTablero::lapiz, libre));
    r.push_back(entradaDeAccion(AccionDeColumna::izquierda, QStringLiteral("Mover a la izquierda"),
                                GlifoDeTablero::izquierda, p > 0));
    r.push_back(entradaDeAccion(AccionDeColumna::derecha, QStringLiteral("Mover a la derecha"), GlifoDeTablero::derecha,
                                p >= 0 && p < n - 1));
    r.push_back(divisorDeMenu());
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        if (estado == columna.estado) continue;
        r.push_back(entradaDeAccion(pasoA(estado), QStringLiteral("Pasar a ") + estado.etiqueta(),
                                    glifoDeEstado(estado), libre));
    }
    r.push_back(divisorDeMenu());
    EntradaDeMenuDeColumna borrar =
        entradaDeAccion(AccionDeColumna::borrar, QStringLiteral("Borrar"), GlifoDeTablero::papelera, libre);
    borrar.peligro = true;
    r.push_back(borrar);
    if (const auto motivo = motivoColumnaFija(columna)) {
        EntradaDeMenuDeColumna e;
        e.tipo = EntradaDeMenuDeColumna::Tipo::motivo;
        e.clave = QStringLiteral("menu-columna-motivo");
        e.texto = *motivo;
        e.habilitada = false;
        r.push_back(e);
    }
    return r;
}

// ---- The menu on screen ----

namespace {

// One action of the menu, 48 high: its 18 px icon and its text; disabled, both in the
// secondary text colour and the icon half transparent; delete in the danger colour.
class FilaDeMenuDeColumna : public QPushButton {
public:
    FilaDeMenuDeColumna(const EntradaDeMenuDeColumna& e, QWidget* parent)
        : QPushButton(e.texto, parent), icono_(e.icono), peligro_(e.peligro) {
        setObjectName(e.clave);
        setAccessibleName(e.texto);
        setEnabled(e.habilitada);
        setFixedHeight(48);
        setCursor(e.habilitada ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The text starts at x = 48 (16 margin, 18 icon, 14 gap) and leaves 12 at the right, so a row
    // 240 wide has 180 for it and longer text is elided. The start is the same without an icon,
    // which keeps the texts aligned.
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isEnabled() && (underMouse() || hasFocus())) p.fillRect(rect(), c.superficieAlta);
        const QColor tinta = !isEnabled() ? c.textoSecundario : (peligro_ ? c.peligro : c.texto);
        const double cy = height() / 2.0;
        if (icono_) {
            p.save();
            // The save and restore around the icon keep this opacity from reaching the text drawn
            // after it.
            if (!isEnabled()) p.setOpacity(0.5);
            pintarGlifoDeTablero(p, *icono_, QRectF(16, cy - 9, 18, 18), tinta);
            p.restore();
        }
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(tinta);
        const double x = 16 + 18 + 14;
        p.drawText(QRectF(x, 0, width() - x - 12, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, width() - x - 12));
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!elegirConEnter(*this, *e)) QPushButton::keyPressEvent(e);
    }
    // The highlight in paintEvent depends on underMouse(), so entering asks for a repaint to show
    // it and leaving asks for another to clear it.
    void enterEvent(QEnterEvent* e) override {
        QPushButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QPushButton::leaveEvent(e);
        update();
    }

private:
    std::optional<GlifoDeTablero> icono_;
    bool peligro_;
};

// A divider of the menu: 16 high with a line across its middle.
class DivisorDeMenu : public QWidget {
public:
    explicit DivisorDeMenu(QWidget* parent) : QWidget(parent) { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, height() / 2, width(), 1), TolvanColorsX::colors(this).divisor);
    }
};

// The label is disabled, so its colour has to go in the palette's Disabled group to be seen. The
// width of 240 matches the one asked of the menu and gives the word wrap a definite line length.
QWidget* motivoDeMenu(const EntradaDeMenuDeColumna& e, QWidget* parent) {
    auto* l = new QLabel(e.texto, parent);
    l->setObjectName(e.clave);
    l->setEnabled(false);
    l->setWordWrap(true);
    l->setFixedWidth(240);
    l->setContentsMargins(16, 6, 16, 8);
    QFont f = l->font();
    f.setPixelSize(12);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Disabled, QPalette::WindowText, TolvanColorsX::colors(parent).textoSecundario);
    l->setPalette(pal);
    return l;
}

}  // namespace

// Suspends until the menu closes, then gives the chosen action, or nullopt if it closed without
// one. The choice travels as a number: a row's click closes the modal layer with int(accion),
// which comes back as a QVariant.
QCoro::Task<std::optional<AccionDeColumna>> mostrarMenuDeColumna(QWidget* context, QWidget* ancla,
                                                                 std::vector<EntradaDeMenuDeColumna> entradas) {
    auto contenido = [entradas](QWidget* tarjeta) -> QWidget* {
        auto* cuerpo = new QWidget(tarjeta);
        cuerpo->setObjectName(QStringLiteral("menu-de-columna"));
        auto* v = new QVBoxLayout(cuerpo);
        v->setContentsMargins(0, 6, 0, 6);
        v->setSpacing(0);
        for (const EntradaDeMenuDeColumna& e : entradas) {
            switch (e.tipo) {
                case EntradaDeMenuDeColumna::Tipo::divisor:
                    v->addWidget(new DivisorDeMenu(cuerpo));
                    break;
                case EntradaDeMenuDeColumna::Tipo::motivo:
                    v->addWidget(motivoDeMenu(e, cuerpo));
                    break;
                case EntradaDeMenuDeColumna::Tipo::accion: {
                    auto* fila = new FilaDeMenuDeColumna(e, cuerpo);
                    // An entry of this type must have accion set, as entradaDeAccion does. The
                    // number is copied so that the click handler keeps no reference to the entry.
                    const int valor = int(*e.accion);
                    QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, valor] {
                        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(valor);
                    });
                    v->addWidget(fila);
                    break;
                }
            }
        }
        return cuerpo;
    };
    OpcionesDeMenuAdaptativo o;
    o.ancla = ancla;
    auto menu = mostrarMenuAdaptativo(context, contenido, 240, o);
    const QVariant elegido = co_await menu;
    // Tests validity and not the number, so an action whose value is 0 would still count as
    // chosen.
    if (!elegido.isValid()) co_return std::nullopt;
    co_return static_cast<AccionDeColumna>(elegido.toInt());
}

// ---- The runner ----

QCoro::Task<void> menuDeColumnaDesdeChip(QWidget* context, QPointer<QWidget> chip,
                                         std::shared_ptr<AccionesDeColumnas> acciones, TableroPorEstado tablero,
                                         ColumnaDeEstado columna) {
    if (!chip || !acciones) co_return;
    QPointer<QWidget> contexto(context);
    auto menu = mostrarMenuDeColumna(context, chip, opcionesDeColumna(tablero, columna));
    const std::optional<AccionDeColumna> accion = co_await menu;
    // Both widgets can be destroyed while the menu is open; their QPointers then read null and the
    // choice is dropped.
    if (!contexto || !chip || !accion) co_return;
    auto correr = correrAccionDeColumna(contexto, std::move(acciones), std::move(tablero), std::move(columna), *accion);
    co_await correr;
}

// Does nothing without an error, so callers can pass in an operation's result whether it succeeded
// or not. The toaster may have been obtained well before, hence the check that it is still
// mounted.
void avisarFalloDeColumna(const std::optional<Toaster>& toaster, const std::optional<QString>& error,
                          const QString& titulo) {
    if (!error || !toaster || !toaster->mounted()) return;
    OpcionesDeToast o;
    o.error = true;
    o.descripcion = *error;
    o.duracion = 6000;
    Toaster copia = *toaster;
    copia.mostrar(titulo, std::move(o));
}

namespace {

using Error = AccionesDeColumnas::Error;

void _avisarFallo(const std::optional<Toaster>& toaster, const Error& error, const QString& titulo) {
    avisarFalloDeColumna(toaster, error, titulo);
}

// deshacer comes by value, so the callable lives in this coroutine's frame until the task it
// returned has finished.
QCoro::Task<void> deshacerPaso(std::optional<Toaster> toaster, AccionesDeColumnas::Deshacer deshacer) {
    auto t = deshacer();
    const Error error = co_await t;
    _avisarFallo(toaster, error, QStringLiteral("No se pudo deshacer"));
}

QCoro::Task<void> accionRenombrarColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                         ColumnaDeEstado columna) {
    if (columna.base) co_return;
    // Fetched before the dialog, because context may be gone by the time a failure has to be
    // reported.
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    auto pregunta = pedirNombreDeColumna(context, columna.nombre);
    const std::optional<QString> texto = co_await pregunta;
    if (!texto) co_return;
    const QString nombre = texto->trimmed();
    // The text was trimmed first, so the old name with spaces around it counts as unchanged and,
    // like a blank one, calls nothing.
    if (nombre.isEmpty() || nombre == columna.nombre) co_return;
    auto operacion = acciones->renombrar(columna.id, nombre);
    const Error error = co_await operacion;
    _avisarFallo(toaster, error, QStringLiteral("No se renombró la columna"));
}

// The entry notice waits until the move has succeeded. The new order is worked out from tablero,
// the copy from before the move: with [A, B, C], moving B by -1 gives [B, A, C], and if A was the
// entry the notice names B.
QCoro::Task<void> accionMoverColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                     TableroPorEstado tablero, ColumnaDeEstado columna, int paso) {
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    auto operacion = acciones->mover(columna.id, paso);
    const Error error = co_await operacion;
    if (error) {
        _avisarFallo(toaster, error, QStringLiteral("No se movió la columna"));
        co_return;
    }
    QStringList ids;
    for (const ColumnaDeEstado& c : tablero.de(columna.estado)) ids.push_back(c.id);
    avisarSiCambiaLaEntrada(toaster, tablero, columna.estado, ordenTrasMover(ids, columna.id, paso));
}

// contar is called once, and its number decides whether to ask, fills the question and later the
// toast. With n = 0 the column is passed without asking.
QCoro::Task<void> accionPasarColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                     ColumnaDeEstado columna, TaskWorkflow estado) {
    if (columna.base || columna.estado == estado) co_return;
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    QPointer<QWidget> vista(context);
    const int n = acciones->contar(columna.id);
    if (n > 0) {
        BotonDeAlerta pasar = botonDeDialogo(QStringLiteral("Pasar a ") + estado.etiqueta(),
                                             QStringLiteral("pasar-columna-confirmar"), true, true);
        std::vector<BotonDeAlerta> botones = {
            botonDeDialogo(QStringLiteral("Cancelar"), QStringLiteral("pasar-columna-cancelar"), false, false), pasar};
        auto pregunta = mostrarAlerta(context, QStringLiteral("dialogo-pasar-columna"),
                                      tituloDePasarColumna(columna.nombre, estado), textoDePasarColumna(n, estado),
                                      std::move(botones));
        const QVariant respuesta = co_await pregunta;
        // An invalid answer, from an alert closed without a value, cancels just as a no does. A
        // confirmed pass is dropped too if the view was destroyed meanwhile.
        if (!respuesta.isValid() || !respuesta.toBool() || !vista) co_return;
    }
    auto operacion = acciones->pasar(columna.id, estado);
    auto resultado = co_await operacion;
    // first holds the error and second, when set, the way to undo. A pass can succeed without an
    // undo, and its toast then has no button.
    if (resultado.first) {
        _avisarFallo(toaster, resultado.first, QStringLiteral("No se pasó la columna"));
        co_return;
    }
    if (!toaster || !toaster->mounted()) co_return;
    OpcionesDeToast o;
    o.descripcion = descripcionDeColumnaPasada(n, estado).value_or(QString());
    if (resultado.second) {
        o.accion = QStringLiteral("Deshacer");
        o.duracion = 6000;
        // The handler does not wait: a QCoro coroutine starts at once and keeps running after its
        // Task is let go. It receives toaster and deshacer by value, so it needs neither this
        // coroutine nor the toast to last.
        o.onAccion = [toaster, deshacer = *resultado.second] { auto t = deshacerPaso(toaster, deshacer); };
    }
    Toaster copia = *toaster;
    copia.mostrar(avisoDeColumnaPasada(columna.nombre, estado), std::move(o));
}

// Unlike passing, this opens the question even with n = 0, because the answer carries both the
// confirmation and the destino handed to borrar.
QCoro::Task<void> accionBorrarColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                      TableroPorEstado tablero, ColumnaDeEstado columna) {
    if (columna.base) co_return;
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    const int n = acciones->contar(columna.id);
    auto pregunta = elegirDestinoAlBorrar(context, tablero, columna, n);
    const DestinoAlBorrar respuesta = co_await pregunta;
    if (!respuesta.confirmado) co_return;
    auto operacion = acciones->borrar(columna.id, respuesta.destino);
    const Error error = co_await operacion;
    _avisarFallo(toaster, error, QStringLiteral("No se borró la columna"));
}

}  // namespace

// The chosen action is awaited, so this finishes when the action has, dialogs and failure toast
// included; an undo pressed later runs on its own.
QCoro::Task<void> correrAccionDeColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                        TableroPorEstado tablero, ColumnaDeEstado columna, AccionDeColumna accion) {
    if (!acciones) co_return;
    switch (accion) {
        case AccionDeColumna::renombrar: {
            auto t = accionRenombrarColumna(context, acciones, columna);
            co_await t;
            break;
        }
        case AccionDeColumna::izquierda:
        case AccionDeColumna::derecha: {
            auto t =
                accionMoverColumna(context, acciones, tablero, columna, accion == AccionDeColumna::izquierda ? -1 : 1);
            co_await t;
            break;
        }
        case AccionDeColumna::pasarPendiente:
        case AccionDeColumna::pasarActiva:
        case AccionDeColumna::pasarRealizada: {
            // estadoDePaso has a value for exactly these three cases, so the dereference holds.
            auto t = accionPasarColumna(context, acciones, columna, *estadoDePaso(accion));
            co_await t;
            break;
        }
        case AccionDeColumna::borrar: {
            auto t = accionBorrarColumna(context, acciones, tablero, columna);
            co_await t;
            break;
        }
    }
}

QCoro::Task<void> accionNuevaColumna(QWidget* context, std::shared_ptr<AccionesDeColumnas> acciones,
                                     TaskWorkflow estado) {
    if (!acciones) co_return;
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    auto pregunta = pedirNuevaColumna(context, estado);
    const std::optional<ColumnaPedida> pedida = co_await pregunta;
    if (!pedida) co_return;
    // Uses the state that came back from the dialog, which may differ from the estado it was
    // opened with.
    auto operacion = acciones->crear(pedida->nombre, pedida->estado);
    const Error error = co_await operacion;
    _avisarFallo(toaster, error, QStringLiteral("No se creó la columna"));
}

// orden is the state's new order of ids, while tablero still describes the board before the
// change. Comparing the first id with the old entry tells whether the entry changes: against entry
// A, [B, A, C] gives the notice and [A, C, B] does not. An empty order, or a first id the board
// does not know, gives none.
void avisarSiCambiaLaEntrada(std::optional<Toaster> toaster, const TableroPorEstado& tablero, TaskWorkflow estado,
                             const QStringList& orden) {
    if (orden.isEmpty()) return;
    const ColumnaDeEstado* primera = tablero.columna(orden.front());
    if (!primera || primera->id == tablero.entrada(estado).id) return;
    if (!toaster || !toaster->mounted()) return;
    OpcionesDeToast o;
    o.descripcion = QStringLiteral("Ahí caen las tareas nuevas.");
    toaster->mostrar(
        QStringLiteral("«") + primera->nombre + QStringLiteral("» es ahora la entrada de ") + estado.etiqueta(),
        std::move(o));
}

// Works on its own copy and returns it unchanged when the move would leave the list or the id is
// missing. [A, B, C] with B and 1 gives [A, C, B]; A with -1 gives j = -1 and no change. i needs
// its own check: a missing id gives i = -1, and a paso of 1 would make j = 0, a valid place.
QStringList ordenTrasMover(QStringList ids, const QString& id, int paso) {
    const qsizetype i = ids.indexOf(id);
    const qsizetype j = i + paso;
    if (i < 0 || j < 0 || j >= ids.size()) return ids;
    ids.move(i, j);
    return ids;
}

}  // namespace tolvan
