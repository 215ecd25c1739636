/*
 * Builds the event form as one scrolling column and turns its state into an `Evento` whenever one
 * is needed. The texts live in their widgets, while the day, the hour and the all-day switch are
 * mirrored in members; `_evento` reads both sources. A change of name, day, hour or switch ends in
 * `reconstruir`, which refreshes the visible values and the send button. `abrir` puts the form in
 * a modal layer and waits for it to close, and the event travels back through an optional shared
 * with the form's signal handler.
 */
#include "features/workspace/presentation/widgets/contenido/crear_evento_screen.h"

#include "core/clock.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/formulario_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_fechas.h"
#include "features/workspace/presentation/widgets/contenido/selectores_de_contenido.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tolvan {

namespace {

// Lengths count UTF-16 units, as `QString::size` does, so an emoji outside the basic plane uses up
// two.
constexpr int kLargoDeNombre = 200;
constexpr int kLargoDeLugar = 200;
constexpr int kLargoDeDescripcion = 1000;

// A tappable row: an icon, a caption and the value under it.
QPushButton* filaDeValor(IconoDeContenido icono, const QString& rotulo, const QString& clave, QLabel** valor,
                         QWidget* parent) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* b = new QPushButton(parent);
    b->setObjectName(clave);
    b->setAccessibleName(rotulo);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // A QPushButton takes its size hint from its own text and icon, not from a layout placed
    // inside it, so the height for two lines of text has to be given.
    b->setMinimumHeight(56);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto* h = new QHBoxLayout(b);
    h->setContentsMargins(4, 4, 4, 4);
    h->setSpacing(16);
    auto* i = new QLabel(b);
    i->setPixmap(iconoDeContenido(icono, c.textoSecundario, 22).pixmap(22, 22));
    h->addWidget(i);
    auto* v = new QVBoxLayout;
    v->setSpacing(0);
    v->addWidget(etiquetaDeDetalle(rotulo, 12.5, 400, c.textoSecundario, b));
    *valor = etiquetaDeDetalle(QString(), 14, 600, c.texto, b);
    v->addWidget(*valor);
    h->addLayout(v, 1);
    // Runs once all the labels exist, so that presses on the icon or the texts land on the button
    // and count as clicks.
    for (QLabel* l : b->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return b;
}

}  // namespace

// Long: the form is one column of fields built top to bottom.
CrearEventoScreen::CrearEventoScreen(Clock& reloj, std::optional<Evento> inicial, QWidget* parent)
    : QWidget(parent), reloj_(reloj), editando_(inicial.has_value()) {
    setObjectName(QStringLiteral("crear-evento"));
    // The day, hour and switch are settled before any widget is made, because the switch and the
    // first `reconstruir` read them.
    const auto inicio = ReglasDeFechas::inicioDeEvento(QDateTime::fromMSecsSinceEpoch(reloj_.now()), inicial);
    _dia = inicio.dia;
    _hora = inicio.hora;
    _todoElDia = inicio.todoElDia;

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(barraDeFormulario(editando_ ? QStringLiteral("Editar evento") : QStringLiteral("Crear evento"),
                                      this, [this] { Q_EMIT atras(); }));
    auto* columna = new QVBoxLayout;
    // The floating button covers the lowest 72 pixels (56 high plus a margin of 16), so a bottom
    // margin of 80 lets the last field scroll clear of it.
    columna->setContentsMargins(16, 8, 16, 80);
    columna->setSpacing(0);

    columna->addWidget(tituloDeSeccion(QStringLiteral("Nombre del evento"), this));
    columna->addSpacing(4);
    _nombre = new QLineEdit(inicio.nombre, this);
    _nombre->setObjectName(QStringLiteral("evento-titulo"));
    _nombre->setAccessibleName(QStringLiteral("Nombre del evento"));
    _nombre->setPlaceholderText(QStringLiteral("Por ejemplo: Reunión de equipo"));
    _nombre->setMaxLength(kLargoDeNombre);
    _nombre->setMinimumHeight(48);
    decorarCampo(_nombre);
    columna->addWidget(_nombre);
    auto* contador = contadorDeCampo(this);
    columna->addWidget(contador);
    // Nothing further down in the constructor may change the name: the handler calls
    // `reconstruir`, which uses labels and a button that don't exist yet.
    connect(_nombre, &QLineEdit::textChanged, this, [this, contador](const QString& t) {
        contador->setText(QStringLiteral("%1/%2").arg(t.size()).arg(kLargoDeNombre));
        reconstruir();
    });
    // The starting name was set before the connection, so the first count is written by hand, for
    // example "12/200".
    contador->setText(QStringLiteral("%1/%2").arg(_nombre->text().size()).arg(kLargoDeNombre));
    columna->addSpacing(8);

    auto* dia = filaDeValor(IconoDeContenido::calendario, QStringLiteral("Día"), QStringLiteral("evento-dia"),
                            &textoDia_, this);
    // A QCoro task starts at once and runs on after its handle is destroyed, so the handle can be
    // dropped here.
    connect(dia, &QPushButton::clicked, this, [this] {
        auto tarea = _elegirDia();
        Q_UNUSED(tarea);
    });
    columna->addWidget(dia);
    // `filaDeInterruptor` writes through this pointer without checking it, so it needs a target
    // even though the subtitle isn't used.
    QLabel* sinSubtitulo = nullptr;
    columna->addWidget(filaDeInterruptor(QStringLiteral("Todo el día"), QString(), QStringLiteral("evento-todo-el-dia"),
                                         this, &todoElDia_, &sinSubtitulo));
    // Comes before the connection, since `toggled` would call `reconstruir` while the hour row and
    // the send button are still unset.
    todoElDia_->setChecked(_todoElDia);
    connect(todoElDia_, &QAbstractButton::toggled, this, [this](bool on) {
        _todoElDia = on;
        reconstruir();
    });
    auto* hora =
        filaDeValor(IconoDeContenido::reloj, QStringLiteral("Hora"), QStringLiteral("evento-hora"), &textoHora_, this);
    connect(hora, &QPushButton::clicked, this, [this] {
        auto tarea = _elegirHora();
        Q_UNUSED(tarea);
    });
    // Kept so that `reconstruir` can hide the whole row, not just its value, on all-day events.
    filaHora_ = hora;
    columna->addWidget(hora);

    columna->addSpacing(12);
    columna->addWidget(tituloDeSeccion(QStringLiteral("Lugar (opcional)"), this));
    columna->addSpacing(4);
    _lugar = new QLineEdit(inicio.lugar, this);
    _lugar->setObjectName(QStringLiteral("evento-lugar"));
    _lugar->setAccessibleName(QStringLiteral("Lugar (opcional)"));
    _lugar->setMaxLength(kLargoDeLugar);
    _lugar->setMinimumHeight(48);
    _lugar->addAction(iconoDeContenido(IconoDeContenido::lugar, TolvanColorsX::colors(this).textoSecundario),
                      QLineEdit::LeadingPosition);
    decorarCampo(_lugar);
    columna->addWidget(_lugar);

    columna->addSpacing(12);
    columna->addWidget(tituloDeSeccion(QStringLiteral("Descripción (opcional)"), this));
    columna->addSpacing(4);
    _descripcion = new QPlainTextEdit(inicio.descripcion, this);
    _descripcion->setObjectName(QStringLiteral("evento-descripcion"));
    _descripcion->setAccessibleName(QStringLiteral("Descripción (opcional)"));
    // Tab moves on to the next control instead of typing a tab character.
    _descripcion->setTabChangesFocus(true);
    decorarCampo(_descripcion);
    connect(_descripcion, &QPlainTextEdit::textChanged, this, [this] {
        limitarTexto(_descripcion, kLargoDeDescripcion);
        ajustarAltoEnLineas(_descripcion, 2, 6);
    });
    // Records a starting text within the limit as the one to fall back on. Without this, a first
    // paste beyond the limit would leave the field empty.
    limitarTexto(_descripcion, kLargoDeDescripcion);
    ajustarAltoEnLineas(_descripcion, 2, 6);
    columna->addWidget(_descripcion);
    columna->addStretch(1);
    // The maximum is so large that the column in practice takes the full width of the form.
    raiz->addWidget(areaCentrada(columna, 10000, this), 1);

    enviar_ = botonFlotante(editando_ ? IconoDeContenido::marca : IconoDeContenido::enviar,
                            QStringLiteral("evento-enviar"), this);
    const QString accion = editando_ ? QStringLiteral("Guardar cambios") : QStringLiteral("Enviar evento");
    enviar_->setToolTip(accion);
    enviar_->setAccessibleName(accion);
    connect(enviar_, &QToolButton::clicked, this, &CrearEventoScreen::_enviar);
    // Comes last because it touches the day, the hour row and the send button.
    reconstruir();
    // Only a new event starts with the name focused. The zero timer waits for the event loop,
    // because the form isn't on screen while its constructor runs.
    if (!editando_)
        QTimer::singleShot(0, _nombre, [n = QPointer<QLineEdit>(_nombre)] {
            if (n) n->setFocus(Qt::OtherFocusReason);
        });
}

// With the switch on, hour and minute are both left out, but `_hora` keeps its value: a form set
// to 15:30 shows 15:30 again once the switch is turned off.
Evento CrearEventoScreen::_evento() const {
    return Evento::desdeLocal(_nombre->text(), _dia, _todoElDia ? std::nullopt : std::optional<int>(_hora.hour()),
                              _todoElDia ? std::nullopt : std::optional<int>(_hora.minute()), _lugar->text(),
                              _descripcion->toPlainText());
}

void CrearEventoScreen::reconstruir() {
    const Evento e = _evento();
    textoDia_->setText(ReglasDeFechas::primeraMayuscula(e.fechaLarga()));
    filaHora_->setVisible(!_todoElDia);
    // Formats the hour through a throwaway event that has one even when the form is set to all
    // day, so the hidden row is already right when it comes back.
    textoHora_->setText(Evento::desdeLocal(QStringLiteral("x"), _dia, _hora.hour(), _hora.minute()).horaTexto());
    enviar_->setEnabled(e.valido());
}

QCoro::Task<void> CrearEventoScreen::_elegirDia() {
    // The form may be destroyed while the picker is open, so no member is touched after the wait
    // until `yo` has been checked. An empty answer keeps the current day.
    QPointer<CrearEventoScreen> yo(this);
    // Read at each opening, so the days offered follow the date if the form stays open past
    // midnight.
    const QDate hoy = QDateTime::fromMSecsSinceEpoch(reloj_.now()).date();
    auto espera = elegirDia(this, QStringLiteral("Día del evento"), _dia, ReglasDeFechas::diasDeEvento(hoy));
    const std::optional<QDate> d = co_await espera;
    if (!yo || !d) co_return;
    _dia = *d;
    reconstruir();
}

QCoro::Task<void> CrearEventoScreen::_elegirHora() {
    QPointer<CrearEventoScreen> yo(this);
    auto espera = elegirHora(this, QStringLiteral("Hora del evento"), _hora);
    const std::optional<QTime> t = co_await espera;
    if (!yo || !t) co_return;
    // Keeps hour and minute only: 09:30:45 becomes 09:30:00.
    _hora = QTime(t->hour(), t->minute());
    reconstruir();
}

// Checks validity again instead of relying on the button's state, so `enviado` carries only events
// that pass `valido`.
void CrearEventoScreen::_enviar() {
    const Evento e = _evento();
    if (e.valido()) Q_EMIT enviado(e);
}

void CrearEventoScreen::resizeEvent(QResizeEvent* event) {
    // The send button belongs to no layout, so each resize has to put it back in its corner.
    QWidget::resizeEvent(event);
    colocarBotonFlotante(enviar_, this);
}

QCoro::Task<std::optional<Evento>> CrearEventoScreen::abrir(QWidget* context, std::optional<Evento> inicial) {
    // Shared by this coroutine and the signal handler, so it outlives whichever ends first. It
    // stays empty unless the form emits `enviado`.
    auto resultado = std::make_shared<std::optional<Evento>>();
    QPointer<CapaModal> capa =
        abrirFormulario(context, QStringLiteral("hoja-crear-evento"), [resultado, inicial](QWidget* t) {
            auto* form = new CrearEventoScreen(Clock::system(), inicial, t);
            // The event is stored before the layer closes, because `abrir` reads it as soon as its
            // wait on the layer ends.
            QObject::connect(form, &CrearEventoScreen::enviado, form, [form, resultado](const Evento& e) {
                *resultado = e;
                if (auto* capa = CapaModal::de(form)) capa->cerrar(true);
            });
            QObject::connect(form, &CrearEventoScreen::atras, form, [form] {
                if (auto* capa = CapaModal::de(form)) capa->cerrar();
            });
            return form;
        });
    auto espera = capa->resultado();
    // The layer's own result is ignored; what was stored decides whether an event is returned.
    co_await espera;
    co_return *resultado;
}

}  // namespace tolvan
