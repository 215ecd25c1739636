/*
 * Asks the user about a board's columns in three modal dialogs (create, rename, delete) and words
 * the texts that go with them. Each dialog is a coroutine: it gives CapaModal a lambda that builds
 * the content, awaits the layer's result and turns a true result into an answer. What is typed or
 * chosen lives in a shared_ptr held by both the coroutine and the widget handlers, so it can still
 * be read once the widgets have closed. The delete dialog also relies on destinoPorDefecto giving
 * the same column for the row marked at first and for the final answer.
 */
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columnas_por_estado.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace tolvan {

// ---- Texts ----

QString lineaDeColumnaNueva(TaskWorkflow estado) {
    return QStringLiteral("Las tareas que pongas en esta columna quedan ") + estado.etiqueta() +
           QStringLiteral(" para todos.");
}

QString tituloDePasarColumna(const QString& nombre, TaskWorkflow estado) {
    return QStringLiteral("¿Pasar «") + nombre + QStringLiteral("» a ") + estado.etiqueta() + QStringLiteral("?");
}

QString textoDePasarColumna(int tareas, TaskWorkflow estado) {
    if (tareas == 1) return QStringLiteral("Su tarea pasa a ") + estado.etiqueta() + QStringLiteral(" para todos.");
    // The count goes into the literal before the label is joined on, so arg replaces nothing but
    // the literal's own %1.
    return QStringLiteral("Sus %1 tareas pasan a ").arg(tareas) + estado.etiqueta() + QStringLiteral(" para todos.");
}

QString avisoDeColumnaPasada(const QString& nombre, TaskWorkflow estado) {
    return QStringLiteral("«") + nombre + QStringLiteral("» pasó a ") + estado.etiqueta();
}

std::optional<QString> descripcionDeColumnaPasada(int tareas, TaskWorkflow estado) {
    if (tareas <= 0) return std::nullopt;
    if (tareas == 1) return QStringLiteral("Su tarea quedó ") + estado.etiqueta() + QStringLiteral(".");
    return QStringLiteral("Sus %1 tareas quedaron ").arg(tareas) + estado.etiqueta() + QStringLiteral(".");
}

QString preguntaDeDestino(int tareas) {
    if (tareas <= 0) return QStringLiteral("No tiene tareas.");
    if (tareas == 1) return QStringLiteral("Tiene 1 tarea. ¿A qué columna va?");
    return QStringLiteral("Tiene %1 tareas. ¿A qué columna van?").arg(tareas);
}

// Columns are compared by id, so `columna` may be a copy of the one on the board. With columns A,
// B and C in the same state, deleting A gives B, while deleting B or C gives A. Staying inside the
// state is what lets the tasks keep it, which is why advertenciaDeDestino has nothing to say about
// this destination.
std::optional<QString> destinoPorDefecto(const TableroPorEstado& tablero, const ColumnaDeEstado& columna) {
    for (const ColumnaDeEstado& otra : tablero.de(columna.estado))
        if (otra.id != columna.id) return otra.id;
    return std::nullopt;
}

std::optional<QString> advertenciaDeDestino(const TableroPorEstado& tablero, const ColumnaDeEstado& columna,
                                            const std::optional<QString>& elegido) {
    const ColumnaDeEstado* destino = tablero.columna(elegido);
    // A choice that resolves to no column is treated like one in the same state: there is no
    // change of state to warn about.
    if (!destino || destino->estado == columna.estado) return std::nullopt;
    return QStringLiteral("Esas tareas pasan a ") + destino->estado.etiqueta() + QStringLiteral(" para todos.");
}

// ---- The state chips ----

namespace {

// The chips' icons and the headings of the destination list both take their colour from here, so a
// state looks the same in the new-column and delete dialogs.
QColor legibleDeEstado(const QWidget* w, TaskWorkflow estado) {
    const TolvanColors c = TolvanColorsX::colors(w);
    return c.legible(workflowColor(c, estado.name()), c.superficie, 3);
}

// Starts from the widget's own font and replaces just the size and the weight, so the family and
// the other attributes follow the widget.
QFont fuenteDeDialogo(const QWidget* w, int px, QFont::Weight peso) {
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(peso);
    return f;
}

// One choice chip: the state's icon in its colour and its name; the selected one on the
// accent's tint with an accent outline, without a tick.
class ChipDeEstado : public QAbstractButton {
public:
    ChipDeEstado(TaskWorkflow estado, QWidget* parent) : QAbstractButton(parent), estado_(estado) {
        setObjectName(QStringLiteral("selector-estado-") + estado.name());
        setText(estado.etiqueta());
        setAccessibleName(estado.etiqueta());
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFont(fuenteDeDialogo(this, 13, QFont::Medium));
    }
    QSize sizeHint() const override {
        // The left part, 12 + 16 + 6 = 34, is where paintEvent starts the text, after the icon;
        // the two must change together. A label 60 wide asks for 108 by 36, and paintEvent then
        // gives it 108 - 44 = 64, so it is not clipped.
        return {int(std::ceil(12 + 16 + 6 + QFontMetricsF(font()).horizontalAdvance(text()) + 14)), 36};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel puts a one-pixel outline on pixel centres, where antialiasing keeps it
        // sharp. Vertically the box is 2.5 smaller on each side, so a chip 36 high draws a box of
        // 31 but can be clicked over its full height.
        const QRectF caja = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
        QColor fondo = isChecked() ? c.acento : c.superficie;
        // Only this copy of the accent becomes translucent; the outline below reads c.acento again
        // and stays opaque.
        if (isChecked()) fondo.setAlphaF(0.16);
        // Colour and width say different things: the accent outline marks a chosen or focused
        // chip, and the width of 2 marks focus alone. An unselected chip with focus therefore has
        // a thick accent outline over the plain surface fill.
        p.setPen(QPen(isChecked() ? c.acento : (hasFocus() ? c.acento : c.divisor), hasFocus() ? 2 : 1));
        p.setBrush(fondo);
        p.drawRoundedRect(caja, 8, 8);
        const double cy = height() / 2.0;
        // A state without an icon leaves its place blank; the text still starts at 34, so the
        // labels of the chips stay aligned in the same way.
        const std::optional<GlifoDeTablero> icono = MilestoneState::base(c, estado_).icon;
        if (icono) pintarGlifoDeTablero(p, *icono, QRectF(12, cy - 8, 16, 16), legibleDeEstado(this, estado_));
        p.setPen(c.texto);
        p.setFont(font());
        p.drawText(QRectF(34, 0, width() - 34 - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    TaskWorkflow estado_;
};

}  // namespace

SelectorDeEstado::SelectorDeEstado(TaskWorkflow value, QWidget* parent) : QWidget(parent), value_(value) {
    setObjectName(QStringLiteral("selector-de-estado"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        auto* chip = new ChipDeEstado(estado, this);
        // The state's index is the slot that chip() reads later, so it has to stay below the
        // array's size of 3.
        chips_[std::size_t(estado.index())] = chip;
        fila->addWidget(chip);
        // A checkable button has already toggled itself when clicked arrives, and no button group
        // keeps the choice single. Putting value_ back first undoes that toggle, so the selector
        // never moves by itself: the listener has to call setValue. With Activa chosen, a tap on
        // Realizada returns the mark to Activa, emits onChanged(Realizada), and the mark moves
        // once the listener answers.
        connect(chip, &QAbstractButton::clicked, this, [this, estado] {
            // A tap on the chosen chip keeps it chosen.
            setValue(value_);
            if (estado != value_) Q_EMIT onChanged(estado);
        });
    }
    fila->addStretch(1);
    // This has to come after the loop, because setValue goes through chip() for every state and
    // would meet null pointers while some chips are still to be made.
    setValue(value);
}

// Changes the marks without emitting onChanged: setChecked fires toggled, not clicked, and the
// handler hangs on clicked. A listener can therefore call it from inside onChanged without
// starting a loop.
void SelectorDeEstado::setValue(TaskWorkflow value) {
    value_ = value;
    for (TaskWorkflow estado : TaskWorkflow::values()) chip(estado)->setChecked(estado == value);
}

// ---- New column ----

namespace {

QLabel* rotuloPequeno(QWidget* parent, const QString& texto, const QString& clave) {
    auto* r = new QLabel(texto, parent);
    r->setObjectName(clave);
    r->setProperty("estilo", QStringLiteral("secundario"));
    r->setFont(fuenteDeDialogo(parent, 12, QFont::DemiBold));
    return r;
}

// The field of a column's name: at most 40 characters, its label above it.
QLineEdit* campoDeNombre(QWidget* cuerpo, const QString& clave, const QString& hint, const QString& inicial) {
    ponerSobreLosBotones(cuerpo, rotuloPequeno(cuerpo, QStringLiteral("Nombre"), clave + QStringLiteral("-rotulo")));
    QLineEdit* campo = campoDeDialogoDeColumna(cuerpo, clave, hint, inicial);
    // The limit also applies to the text already in the field: QLineEdit cuts a longer initial
    // name to it.
    campo->setMaxLength(kLargoDeNombreDeColumna);
    campo->setAccessibleName(QStringLiteral("Nombre"));
    campo->setMinimumHeight(40);
    ponerSobreLosBotones(cuerpo, campo);
    return campo;
}

// The dialog's confirming button closes it only when `puede` says so.
void confirmarSolo(QWidget* cuerpo, const QString& clave, std::function<bool()> puede) {
    // The button is looked up by object name among the descendants of `cuerpo`, so this has to run
    // after the content is built and with the same key that botonDeDialogo was given. If nothing
    // matches, the dialog's buttons are left as they were.
    auto* boton = cuerpo->findChild<QPushButton*>(clave);
    if (!boton) return;
    // Removes the clicked connections whose receiver or context is `cuerpo`. One left in place
    // would still run on a click, whatever `puede` answers. The connection made next uses the same
    // context, so a second call replaces the condition and does not add another.
    QObject::disconnect(boton, &QPushButton::clicked, cuerpo, nullptr);
    // The condition is evaluated on each click, not when the button is wired, so it sees the text
    // as it stands at that moment.
    QObject::connect(boton, &QPushButton::clicked, cuerpo, [cuerpo, puede] {
        if (!puede()) return;
        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(true);
    });
}

}  // namespace

QCoro::Task<std::optional<ColumnaPedida>> pedirNuevaColumna(QWidget* context, TaskWorkflow estado) {
    // Shared between this coroutine and the handlers of the dialog. The coroutine reads it after
    // the layer has closed, so the answer cannot depend on the field or the selector still
    // existing.
    auto pedida = std::make_shared<ColumnaPedida>(ColumnaPedida{{}, estado});
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-nueva-columna");
    o.ancho = 360 + 48;
    auto constructor = [pedida](QWidget* tarjeta) {
        const std::vector<BotonDeAlerta> botones = {
            botonDeDialogo(QStringLiteral("Cancelar"), QStringLiteral("nueva-columna-cancelar"), false, false),
            botonDeDialogo(QStringLiteral("Crear"), QStringLiteral("nueva-columna-crear"), true, true)};
        QWidget* cuerpo = contenidoDeAlerta(tarjeta, QStringLiteral("Nueva columna"), QString(), botones);
        QLineEdit* campo = campoDeNombre(cuerpo, QStringLiteral("nueva-columna-nombre"),
                                         QStringLiteral("Ej. En revisión, Por revisar, Archivada…"), {});
        // The raw text is kept on every change, spaces included; trimming is left to the check and
        // to the final answer, so the field is never rewritten while someone types.
        QObject::connect(campo, &QLineEdit::textChanged, campo, [pedida](const QString& t) { pedida->nombre = t; });
        ponerSobreLosBotones(cuerpo,
                             rotuloPequeno(cuerpo, QStringLiteral("Estado"), QStringLiteral("nueva-columna-estado")));
        auto* selector = new SelectorDeEstado(pedida->estado, cuerpo);
        ponerSobreLosBotones(cuerpo, selector);
        auto* linea = new QLabel(lineaDeColumnaNueva(pedida->estado), cuerpo);
        linea->setObjectName(QStringLiteral("nueva-columna-linea"));
        linea->setProperty("estilo", QStringLiteral("secundario"));
        linea->setWordWrap(true);
        ponerSobreLosBotones(cuerpo, linea);
        // Three things have to move together here: the stored state, the marked chip and the
        // explanatory line. Without the setValue call the tapped chip would not stay marked, since
        // the selector restores its old value on each click.
        QObject::connect(selector, &SelectorDeEstado::onChanged, linea, [pedida, selector, linea](TaskWorkflow e) {
            pedida->estado = e;
            selector->setValue(e);
            linea->setText(lineaDeColumnaNueva(e));
        });
        // The button and the Enter key share this check, so both routes accept the same names. A
        // name of three spaces trims to nothing and keeps the dialog open.
        auto hayNombre = [pedida] { return !pedida->nombre.trimmed().isEmpty(); };
        confirmarSolo(cuerpo, QStringLiteral("nueva-columna-crear"), hayNombre);
        // Enter closes the layer through its own connection, outside the button's guarded handler,
        // so it has to repeat the check.
        QObject::connect(campo, &QLineEdit::returnPressed, campo, [campo, hayNombre] {
            if (!hayNombre()) return;
            if (CapaModal* capa = CapaModal::de(campo)) capa->cerrar(true);
        });
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    // From here on only `pedida` is used, not `capa` or the widgets, which may be gone by the time
    // the coroutine resumes.
    const QVariant valor = co_await espera;
    // Only a valid, true result is a confirmation; a layer closed without a value and one closed
    // with false both answer none.
    if (!valor.isValid() || !valor.toBool()) co_return std::nullopt;
    co_return ColumnaPedida{pedida->nombre.trimmed(), pedida->estado};
}

// ---- Rename ----

QCoro::Task<std::optional<QString>> pedirNombreDeColumna(QWidget* context, QString actual) {
    // Starts as the current name because textChanged is connected after the field has been filled:
    // confirming without touching the field has to answer that name, not an empty string.
    auto texto = std::make_shared<QString>(actual);
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-renombrar-columna");
    o.ancho = 360 + 48;
    auto constructor = [actual, texto](QWidget* tarjeta) {
        const std::vector<BotonDeAlerta> botones = {
            botonDeDialogo(QStringLiteral("Cancelar"), QStringLiteral("renombrar-columna-cancelar"), false, false),
            botonDeDialogo(QStringLiteral("Guardar"), QStringLiteral("renombrar-columna-guardar"), true, true)};
        QWidget* cuerpo = contenidoDeAlerta(tarjeta, QStringLiteral("Renombrar columna"), QString(), botones);
        QLineEdit* campo = campoDeNombre(cuerpo, QStringLiteral("renombrar-columna-nombre"), QString(), actual);
        // With the whole name selected, the first key typed replaces it.
        campo->selectAll();
        QObject::connect(campo, &QLineEdit::textChanged, campo, [texto](const QString& t) { *texto = t; });
        // Unlike in the new-column dialog, no condition stands before closing. An emptied field
        // answers an empty string, which is different from the nullopt of a cancelled dialog, and
        // the caller has to tell them apart.
        QObject::connect(campo, &QLineEdit::returnPressed, campo, [campo] {
            if (CapaModal* capa = CapaModal::de(campo)) capa->cerrar(true);
        });
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    if (!valor.isValid() || !valor.toBool()) co_return std::nullopt;
    co_return *texto;
}

// ---- Delete ----

namespace {

// A destination row: a radio mark, the column's name and, on the default destination, the
// line "Entrada de …".
class FilaDeDestino : public QAbstractButton {
public:
    // The parameter is moved into `bajada_` in the initialiser list, so the body has to test the
    // member; the parameter no longer holds the text.
    FilaDeDestino(const ColumnaDeEstado& columna, std::optional<QString> bajada, QWidget* parent)
        : QAbstractButton(parent), bajada_(std::move(bajada)) {
        setObjectName(QStringLiteral("destino-") + columna.id);
        setText(columna.nombre);
        // The second line is only painted, so a screen reader would miss it unless it is part of
        // the accessible name, as in "Hecho, Entrada de Realizada".
        setAccessibleName(bajada_ ? columna.nombre + QStringLiteral(", ") + *bajada_ : columna.nombre);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(bajada_ ? 52 : 44);
    }
    QSize sizeHint() const override { return {300, bajada_ ? 52 : 44}; }
    const std::optional<QString>& bajada() const { return bajada_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // This depends on the pointer's position, so the enter and leave handlers below ask for a
        // repaint; without them the highlight could appear late or linger.
        if (underMouse() || hasFocus()) p.fillRect(rect(), c.superficieAlta);
        const double cy = height() / 2.0;
        const QColor marca = isChecked() ? c.acento : c.textoSecundario;
        p.setPen(QPen(marca, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(18, cy), 9, 9);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(marca);
            p.drawEllipse(QPointF(18, cy), 5, 5);
        }
        // The radio mark is centred at 18 with radius 9, so the text at 40 stays clear of it, and
        // 8 are left free on the right. A row 300 wide leaves 252 for the name before it is
        // elided.
        const QRectF texto(40, 0, width() - 48, height());
        const QFont nombre = fuenteDeDialogo(this, 14, QFont::Normal);
        const QFontMetricsF m(nombre);
        p.setFont(nombre);
        p.setPen(c.texto);
        const QString visible = m.elidedText(text(), Qt::ElideRight, texto.width());
        if (!bajada_) {
            p.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter, visible);
            return;
        }
        p.drawText(QRectF(texto.left(), cy - 19, texto.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, visible);
        p.setFont(fuenteDeDialogo(this, 12, QFont::Normal));
        p.setPen(c.textoSecundario);
        p.drawText(QRectF(texto.left(), cy + 1, texto.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, *bajada_);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::optional<QString> bajada_;
};

// "PENDIENTE": a state's heading over its rows, in its colour.
QLabel* encabezadoDeEstado(QWidget* parent, TaskWorkflow estado) {
    auto* r = new QLabel(estado.etiqueta().toUpper(), parent);
    r->setObjectName(QStringLiteral("destinos-") + estado.name());
    QFont f = fuenteDeDialogo(parent, 11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    r->setFont(f);
    QPalette pal = r->palette();
    pal.setColor(QPalette::WindowText, legibleDeEstado(parent, estado));
    r->setPalette(pal);
    r->setContentsMargins(4, 8, 0, 2);
    return r;
}

// The rows of every other column of the board, state by state; a choice updates `elegido`
// and the warning line.
QWidget* listaDeDestinos(QWidget* cuerpo, const TableroPorEstado& tablero, const ColumnaDeEstado& columna,
                         std::shared_ptr<std::optional<QString>> elegido, QLabel* aviso) {
    // Created without a parent; the scroll area takes ownership in setWidget further down.
    auto* lista = new QWidget;
    lista->setObjectName(QStringLiteral("borrar-columna-destinos"));
    auto* v = new QVBoxLayout(lista);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* grupo = new QButtonGroup(lista);
    // Worked out again with the same function that seeds `elegido` in elegirDestinoAlBorrar, so
    // the row marked at first and the stored choice agree.
    const std::optional<QString> defecto = destinoPorDefecto(tablero, columna);
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        std::vector<const ColumnaDeEstado*> otras;
        for (const ColumnaDeEstado& c : tablero.de(estado))
            if (c.id != columna.id) otras.push_back(&c);
        // A state gets no heading when it has no columns, nor when its only column is the one
        // being deleted.
        if (otras.empty()) continue;
        v->addWidget(encabezadoDeEstado(lista, estado));
        for (const ColumnaDeEstado* c : otras) {
            // An empty `defecto` equals no id, so when the deleted column is the only one of its
            // state no row starts marked.
            const bool esDefecto = defecto == c->id;
            auto* fila = new FilaDeDestino(
                *c,
                esDefecto ? std::optional<QString>(QStringLiteral("Entrada de ") + estado.etiqueta()) : std::nullopt,
                lista);
            fila->setChecked(esDefecto);
            grupo->addButton(fila);
            v->addWidget(fila);
            const QString id = c->id;
            // The board and the column are captured by copy because the references end with this
            // call, while the clicks come later. Deleting a column of Activa and picking one of
            // Realizada shows the warning; going back to a column of Activa hides it again.
            QObject::connect(fila, &QAbstractButton::clicked, aviso, [tablero, columna, elegido, aviso, id] {
                *elegido = id;
                const std::optional<QString> texto = advertenciaDeDestino(tablero, columna, id);
                aviso->setText(texto.value_or(QString()));
                aviso->setVisible(texto.has_value());
            });
        }
    }
    grupo->setExclusive(true);
    auto* scroll = new QScrollArea(cuerpo);
    scroll->setObjectName(QStringLiteral("borrar-columna-lista"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(lista);
    scroll->setMaximumHeight(320);
    // A short list is shown whole and a long one scrolls: a height hint of 180 gives a minimum of
    // 180, while a hint of 600 makes minimum and maximum both 320.
    scroll->setMinimumHeight(std::min(320, lista->sizeHint().height()));
    return scroll;
}

}  // namespace

// The board and the column are taken by value because the coroutine is suspended while the dialog
// is open; references could outlive the caller's objects.
QCoro::Task<DestinoAlBorrar> elegirDestinoAlBorrar(QWidget* context, TableroPorEstado tablero, ColumnaDeEstado columna,
                                                   int tareas) {
    const std::optional<QString> defecto = destinoPorDefecto(tablero, columna);
    auto elegido = std::make_shared<std::optional<QString>>(defecto);
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-borrar-columna");
    o.ancho = 380 + 48;
    auto constructor = [tablero, columna, tareas, elegido](QWidget* tarjeta) {
        const TolvanColors c = TolvanColorsX::colors(tarjeta);
        BotonDeAlerta borrar =
            botonDeDialogo(QStringLiteral("Borrar"), QStringLiteral("borrar-columna-confirmar"), true, true);
        borrar.color = c.peligro;
        const std::vector<BotonDeAlerta> botones = {
            botonDeDialogo(QStringLiteral("Cancelar"), QStringLiteral("borrar-columna-cancelar"), false, false),
            borrar};
        QWidget* cuerpo =
            contenidoDeAlerta(tarjeta, QStringLiteral("¿Borrar la columna «") + columna.nombre + QStringLiteral("»?"),
                              QString(), botones);
        auto* pregunta = new QLabel(preguntaDeDestino(tareas), cuerpo);
        pregunta->setObjectName(QStringLiteral("borrar-columna-pregunta"));
        pregunta->setProperty("estilo", QStringLiteral("secundario"));
        pregunta->setWordWrap(true);
        ponerSobreLosBotones(cuerpo, pregunta);
        // With no tasks there is nothing to place, so the list is left out. `elegido` keeps the
        // default, and confirming answers with no explicit destination.
        if (tareas <= 0) return cuerpo;
        auto* aviso = new QLabel(cuerpo);
        aviso->setObjectName(QStringLiteral("borrar-columna-aviso"));
        aviso->setWordWrap(true);
        QPalette pal = aviso->palette();
        pal.setColor(QPalette::WindowText, c.legible(c.advertencia, c.superficie, 4.5));
        aviso->setPalette(pal);
        // Hidden at first because the default destination is in the same state; the rows' handlers
        // show it when a choice would change the tasks' state.
        aviso->setVisible(false);
        // The warning label is created before the list, whose handlers capture it, although it is
        // placed after it.
        ponerSobreLosBotones(cuerpo, listaDeDestinos(cuerpo, tablero, columna, elegido, aviso));
        ponerSobreLosBotones(cuerpo, aviso);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    if (!valor.isValid() || !valor.toBool()) co_return DestinoAlBorrar{};
    // Compares the choice itself, not whether a row was clicked: picking another column and then
    // returning to the default also answers none. So does confirming with no row marked, when both
    // values are empty.
    if (*elegido == defecto) co_return DestinoAlBorrar{true, std::nullopt};
    co_return DestinoAlBorrar{true, *elegido};
}

}  // namespace tolvan
