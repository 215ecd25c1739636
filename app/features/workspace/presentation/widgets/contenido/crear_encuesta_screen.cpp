/*
 * Shows the poll form and hands the finished poll back to whoever awaits abrir(). The options live
 * in `campos_` and their rows only mirror it: a change goes to `campos_` first, by the row's key,
 * and then reconstruir() brings rows, counters, close date, send button and Tab order into line.
 * The closing date comes from _elegirCierre(), a coroutine that asks for a day and then an hour
 * and may outlive the form. On sending, the signal `enviada` carries the poll to abrir(), which
 * stores it and closes the layer.
 */
#include "features/workspace/presentation/widgets/contenido/crear_encuesta_screen.h"

#include "core/clock.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/formulario_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_fechas.h"
#include "features/workspace/presentation/widgets/contenido/selectores_de_contenido.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tolvan {

namespace {

constexpr int kLargoDePregunta = 255;
constexpr int kLargoDeOpcion = 100;

}  // namespace

// Long: the form is one column of fields built top to bottom.
CrearEncuestaScreen::CrearEncuestaScreen(Clock& reloj, QWidget* parent) : QWidget(parent), reloj_(reloj) {
    setObjectName(QStringLiteral("crear-encuesta"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(barraDeFormulario(QStringLiteral("Crear encuesta"), this, [this] { Q_EMIT atras(); }));

    auto* columna = new QVBoxLayout;
    columna->setContentsMargins(16, 8, 16, 96);
    columna->setSpacing(0);
    columna->addWidget(tituloDeSeccion(QStringLiteral("Pregunta"), this));
    columna->addSpacing(6);
    _pregunta = new QPlainTextEdit(this);
    _pregunta->setObjectName(QStringLiteral("encuesta-pregunta"));
    _pregunta->setAccessibleName(QStringLiteral("Pregunta"));
    _pregunta->setPlaceholderText(QStringLiteral("Hacé una pregunta"));
    _pregunta->setTabChangesFocus(true);
    decorarCampo(_pregunta);
    columna->addWidget(_pregunta);
    contadorPregunta_ = contadorDeCampo(this);
    columna->addWidget(contadorPregunta_);
    connect(_pregunta, &QPlainTextEdit::textChanged, this, [this] {
        limitarTexto(_pregunta, kLargoDePregunta);
        ajustarAltoEnLineas(_pregunta, 1, 4);
        reconstruir();
    });
    ajustarAltoEnLineas(_pregunta, 1, 4);

    columna->addSpacing(16);
    columna->addWidget(tituloDeSeccion(QStringLiteral("Opciones"), this));
    columna->addSpacing(6);
    opciones_ = new QVBoxLayout;
    opciones_->setSpacing(8);
    columna->addLayout(opciones_);

    columna->addSpacing(16);
    columna->addWidget(tituloDeSeccion(QStringLiteral("Ajustes de la encuesta"), this));
    columna->addSpacing(6);
    QLabel* sinSubtitulo = nullptr;
    columna->addWidget(filaDeInterruptor(QStringLiteral("Permitir varias respuestas"), QString(),
                                         QStringLiteral("encuesta-varias"), this, &varias_, &sinSubtitulo));
    varias_->setChecked(_varias);
    connect(varias_, &QAbstractButton::toggled, this, [this](bool on) { _varias = on; });
    columna->addWidget(filaDeInterruptor(QStringLiteral("Ocultar quién votó"),
                                         QStringLiteral("Se ve cuántos votaron cada opción, no quiénes."),
                                         QStringLiteral("encuesta-ocultar"), this, &ocultar_, &sinSubtitulo));
    ocultar_->setChecked(_ocultarVotantes);
    connect(ocultar_, &QAbstractButton::toggled, this, [this](bool on) { _ocultarVotantes = on; });
    columna->addWidget(filaDeInterruptor(QStringLiteral("Fijar fecha de cierre"), QString(),
                                         QStringLiteral("encuesta-cierre"), this, &fijarCierre_, &subtituloCierre_));
    subtituloCierre_->setCursor(Qt::PointingHandCursor);
    subtituloCierre_->installEventFilter(this);
    // `clicked` comes from the user only, so the setChecked() calls here and in reconstruir() do
    // not run this again; with `toggled`, switching it off below would fall into the branch that
    // clears the date.
    connect(fijarCierre_, &QAbstractButton::clicked, this, [this](bool on) {
        if (on) {
            // It stays off until a day is chosen.
            fijarCierre_->setChecked(false);
            // The coroutine goes on after its task object is dropped, and checks for itself
            // whether the form still exists.
            auto tarea = _elegirCierre();
            Q_UNUSED(tarea);
        } else {
            _cierre.reset();
            reconstruir();
        }
    });
    columna->addStretch(1);
    raiz->addWidget(areaCentrada(columna, 640, this), 1);

    enviar_ = botonFlotante(IconoDeContenido::enviar, QStringLiteral("encuesta-enviar"), this);
    connect(enviar_, &QToolButton::clicked, this, &CrearEncuestaScreen::_enviar);

    reconstruir();
    // Put off to the next turn of the event loop, after the constructor has returned; the field
    // may be gone by then, hence the guarded pointer.
    QTimer::singleShot(0, _pregunta, [p = QPointer<QPlainTextEdit>(_pregunta)] {
        if (p) p->setFocus(Qt::OtherFocusReason);
    });
}

CrearEncuestaScreen::~CrearEncuestaScreen() = default;

QWidget* CrearEncuestaScreen::filaDeOpcion(const QString& clave) {
    auto* fila = new QWidget(this);
    // The event filter reads the key back from the row's name, so the field and the handle must
    // stay direct children of the row.
    fila->setObjectName(clave);
    auto* v = new QVBoxLayout(fila);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    auto* campo = new QLineEdit(fila);
    campo->setPlaceholderText(QStringLiteral("+ Agregar"));
    campo->setMaxLength(kLargoDeOpcion);
    campo->setAccessibleName(QStringLiteral("Opción"));
    campo->setMinimumHeight(44);
    decorarCampo(campo);
    campo->installEventFilter(this);
    h->addWidget(campo, 1);
    auto* mover = botonDeIcono(IconoDeContenido::mover, QStringLiteral("Mover opción"), fila);
    mover->setObjectName(QStringLiteral("encuesta-mover"));
    mover->setCursor(Qt::SizeVerCursor);
    // A handle for the pointer's drag: the keyboard goes from field to field past it.
    mover->setFocusPolicy(Qt::NoFocus);
    mover->installEventFilter(this);
    h->addWidget(mover);
    auto* quitar = botonDeIcono(IconoDeContenido::cerrar, QStringLiteral("Quitar opción"), fila);
    quitar->setObjectName(QStringLiteral("encuesta-quitar"));
    quitar->setToolTip(QStringLiteral("Quitar opción"));
    h->addWidget(quitar);
    v->addLayout(h);
    auto* contador = contadorDeCampo(fila);
    v->addWidget(contador);
    // The key is captured and not the position, because positions change when rows are removed or
    // dragged.
    connect(campo, &QLineEdit::textChanged, this, [this, clave](const QString& t) { _alEscribir(clave, t); });
    connect(campo, &QLineEdit::returnPressed, this, [this, clave] {
        // Return goes to the next field, if there is one. Typing in the last field has already
        // added its successor while there was room.
        const int i = campos_.indiceDe(clave);
        if (i >= 0 && i + 1 < campos_.size())
            if (QWidget* siguiente = filas_.value(campos_.campos()[static_cast<size_t>(i + 1)].clave))
                siguiente->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    });
    connect(quitar, &QToolButton::clicked, this, [this, clave] { _quitar(clave); });
    return fila;
}

void CrearEncuestaScreen::_alEscribir(const QString& clave, const QString& texto) {
    campos_.alEscribir(clave, texto);
    reconstruir();
}

void CrearEncuestaScreen::_alSalir(const QString& clave) {
    if (campos_.alSalir(clave)) reconstruir();
}

void CrearEncuestaScreen::_quitar(const QString& clave) {
    campos_.quitar(clave);
    reconstruir();
}

void CrearEncuestaScreen::_reordenar(int desde, int hacia) {
    campos_.reordenar(desde, hacia);
    reconstruir();
}

QCoro::Task<void> CrearEncuestaScreen::_elegirCierre() {
    // Both the switch and the subtitle lead here; while one picker is open a second request is
    // dropped.
    if (eligiendo_) co_return;
    eligiendo_ = true;
    // The form can be destroyed while a picker is open, so this is checked after each wait before
    // a member is touched.
    QPointer<CrearEncuestaScreen> yo(this);
    const QDateTime ahora = QDateTime::fromMSecsSinceEpoch(reloj_.now());
    const QDateTime inicial = ReglasDeFechas::inicialDeCierre(ahora, _cierre);
    auto dia = elegirDia(this, QStringLiteral("Fecha de cierre"), inicial.date(), ReglasDeFechas::diasDeCierre(ahora));
    const std::optional<QDate> elegido = co_await dia;
    if (!yo) co_return;
    // Dismissing the day keeps the earlier date, if there was one, and the rebuild sets the switch
    // to match.
    if (!elegido) {
        eligiendo_ = false;
        reconstruir();
        co_return;
    }
    auto hora = elegirHora(this, QStringLiteral("Hora de cierre"), inicial.time());
    // A dismissed hour does not cancel the choice: the empty value goes on to cierreElegido()
    // together with the day.
    const std::optional<QTime> laHora = co_await hora;
    if (!yo) co_return;
    _cierre = ReglasDeFechas::cierreElegido(ahora, *elegido, laHora, inicial);
    eligiendo_ = false;
    reconstruir();
}

NuevaEncuesta CrearEncuestaScreen::_encuesta() const {
    // The texts may include the blank slot at the end; they are passed on as they stand.
    return NuevaEncuesta(_pregunta->toPlainText(), campos_.textos(), _varias, _ocultarVotantes, _cierre);
}

void CrearEncuestaScreen::_enviar() {
    const NuevaEncuesta e = _encuesta();
    if (e.valida()) Q_EMIT enviada(e);
}

void CrearEncuestaScreen::reconstruir() {
    // Rows of fields that went.
    for (auto it = filas_.begin(); it != filas_.end();) {
        if (campos_.indiceDe(it.key()) < 0) {
            opciones_->removeWidget(it.value());
            it.value()->hide();
            it.value()->deleteLater();  // after this turn: the event being handled may still use it
            it = filas_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < campos_.size(); ++i) {
        const auto& campo = campos_.campos()[static_cast<size_t>(i)];
        // A row is made once per key and then kept, so its cursor and focus can outlast a rebuild.
        QWidget* fila = filas_.value(campo.clave);
        if (!fila) {
            fila = filaDeOpcion(campo.clave);
            filas_.insert(campo.clave, fila);
        }
        // Only rows out of place are moved. A new row has index -1 and so is inserted; after the
        // middle of three is removed, the others already sit at 0 and 1.
        if (opciones_->indexOf(fila) != i) {
            opciones_->removeWidget(fila);
            opciones_->insertWidget(i, fila);
            // Shown now, not after this turn as the layout would: a Tab typed right after
            // the letter that added the row goes to its field.
            fila->show();
        }
        auto* edit = fila->findChild<QLineEdit*>();
        // Named by position and renewed on each pass, unlike the row, which carries the key.
        edit->setObjectName(QStringLiteral("encuesta-campo-") + QString::number(i));
        // While the user types, the two texts are already equal and the field is left alone, since
        // setText() would send the cursor to the end. The blocker keeps a real difference from
        // coming back through _alEscribir() into this method.
        if (edit->text() != campo.texto) {
            const QSignalBlocker quieto(edit);
            edit->setText(campo.texto);
        }
        const auto control = campos_.controlDe(i);
        fila->findChild<QToolButton*>(QStringLiteral("encuesta-mover"))
            ->setVisible(control == CamposDeEncuesta::Control::arrastrar);
        fila->findChild<QToolButton*>(QStringLiteral("encuesta-quitar"))
            ->setVisible(control == CamposDeEncuesta::Control::quitar);
        // Takes the first label found in the row, so a second label added there could receive the
        // count instead.
        fila->findChild<QLabel*>()->setText(QStringLiteral("%1/%2").arg(edit->text().size()).arg(kLargoDeOpcion));
    }
    contadorPregunta_->setText(QStringLiteral("%1/%2").arg(_pregunta->toPlainText().size()).arg(kLargoDePregunta));
    {
        const QSignalBlocker quieto(fijarCierre_);
        fijarCierre_->setChecked(_cierre.has_value());
    }
    subtituloCierre_->setVisible(_cierre.has_value());
    if (_cierre) subtituloCierre_->setText(QStringLiteral("Cierra el ") + ReglasDeFechas::textoDeFecha(*_cierre));
    const bool valida = _encuesta().valida();
    enviar_->setEnabled(valida);
    enviar_->setToolTip(valida ? QStringLiteral("Enviar encuesta")
                               : QStringLiteral("Escribí la pregunta y dos opciones"));
    enviar_->setAccessibleName(enviar_->toolTip());
    ordenarTabulacion();
}

void CrearEncuestaScreen::ordenarTabulacion() {
    // Tab walks the form as it reads: the question, each option with its remove button, the
    // settings, then the send button. The option rows are made after the settings, so the
    // order of creation alone would skip them.
    QWidget* anterior = _pregunta;
    // Links a widget after the one before and moves on. With two options the chain runs question,
    // field 0, its remove button, field 1, its remove button and then the settings; hidden buttons
    // stay in the chain and Qt passes over them.
    const auto seguir = [&anterior](QWidget* w) {
        if (!w) return;
        QWidget::setTabOrder(anterior, w);
        anterior = w;
    };
    for (int i = 0; i < campos_.size(); ++i) {
        QWidget* fila = filas_.value(campos_.campos()[static_cast<size_t>(i)].clave);
        if (!fila) continue;
        seguir(fila->findChild<QLineEdit*>());
        seguir(fila->findChild<QToolButton*>(QStringLiteral("encuesta-quitar")));
    }
    for (QWidget* w : {static_cast<QWidget*>(varias_), static_cast<QWidget*>(ocultar_),
                       static_cast<QWidget*>(fijarCierre_), static_cast<QWidget*>(enviar_)})
        seguir(w);
}

// Gives the gap a drop falls into, as the number of rows whose middle lies above the pointer. With
// middles at 100, 152 and 204, a drop at 160 gives 2, one at 50 gives 0 and one at 300 gives 3.
// The dragged row is counted too, which is what reordenar() expects.
int CrearEncuestaScreen::filaEnY(int yGlobal) const {
    int antes = 0;
    for (int i = 0; i < campos_.size(); ++i) {
        const QWidget* fila = filas_.value(campos_.campos()[static_cast<size_t>(i)].clave);
        if (!fila) continue;
        const int centro = fila->mapToGlobal(QPoint(0, fila->height() / 2)).y();
        if (centro < yGlobal) antes = i + 1;
    }
    return antes;
}

bool CrearEncuestaScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == subtituloCierre_ && event->type() == QEvent::MouseButtonRelease) {
        auto tarea = _elegirCierre();
        Q_UNUSED(tarea);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && event->type() == QEvent::FocusOut) {
        // The event is not consumed, so the field can finish losing the focus. If the option is
        // gone when the timer runs, its key is no longer found and nothing happens.
        const QString clave = edit->parentWidget()->objectName();
        // After the focus change is complete: leaving may remove this very row.
        QTimer::singleShot(0, this, [this, clave] { _alSalir(clave); });
    }
    if (auto* mover = qobject_cast<QToolButton*>(watched);
        mover && mover->objectName() == QStringLiteral("encuesta-mover")) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The press is consumed, so the button emits no click. The index is fixed now and used
            // on release; -1 means no drag.
            arrastrando_ = campos_.indiceDe(mover->parentWidget()->objectName());
            return true;
        }
        // Qt sends the release to the widget that took the press, so this arrives even when the
        // pointer has left the handle.
        if (event->type() == QEvent::MouseButtonRelease && arrastrando_ >= 0) {
            const int desde = arrastrando_;
            arrastrando_ = -1;
            _reordenar(desde, filaEnY(static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CrearEncuestaScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The send button is in no layout, so each resize has to place it again.
    colocarBotonFlotante(enviar_, this);
}

QCoro::Task<std::optional<NuevaEncuesta>> CrearEncuestaScreen::abrir(QWidget* context) {
    // Shared between the form's callback and this coroutine. It stays empty unless a poll is sent,
    // so closing the form in another way returns no value.
    auto resultado = std::make_shared<std::optional<NuevaEncuesta>>();
    QPointer<CapaModal> capa = abrirFormulario(context, QStringLiteral("hoja-crear-encuesta"), [resultado](QWidget* t) {
        auto* form = new CrearEncuestaScreen(Clock::system(), t);
        // The poll is stored before the layer closes, so that it is there when the wait below
        // ends. With the form as context, the connection ends with it.
        QObject::connect(form, &CrearEncuestaScreen::enviada, form, [form, resultado](const NuevaEncuesta& e) {
            *resultado = e;
            if (auto* capa = CapaModal::de(form)) capa->cerrar(true);
        });
        QObject::connect(form, &CrearEncuestaScreen::atras, form, [form] {
            if (auto* capa = CapaModal::de(form)) capa->cerrar();
        });
        return form;
    });
    auto espera = capa->resultado();
    co_await espera;
    // Read from the shared result and not from the form, which may be gone with its layer by now.
    co_return *resultado;
}

}  // namespace tolvan
