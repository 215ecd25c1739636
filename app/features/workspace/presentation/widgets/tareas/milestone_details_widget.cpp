#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"

#include "core/clock.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/dialogos/proteger_cambios_sin_guardar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/tareas/barra_guardar.h"
#include "features/workspace/presentation/widgets/tareas/cabecera_de_ticket.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

// The leave prompt, asked on the panel's window; held weakly by the session, so a closed
// panel asks nothing.
class MilestoneDetailsWidget::Pregunta : public PreguntaAlSalir {
public:
    explicit Pregunta(QWidget* panel) : panel_(panel) {}
    QCoro::Task<EleccionAlSalir> preguntarSiDescartar() override {
        QPointer<QWidget> panel = panel_;
        if (!panel) co_return EleccionAlSalir::seguirEditando;
        // The keyboard goes back where it was once the prompt is answered.
        QPointer<QWidget> foco = QApplication::focusWidget();
        if (!foco || !panel->isAncestorOf(foco)) foco = panel;
        auto pregunta = tolvan::preguntarSiDescartar(panel, true, true);
        const DecisionAlSalir d = co_await pregunta;
        if (foco) foco->setFocus(Qt::OtherFocusReason);
        if (d == DecisionAlSalir::descartar) co_return EleccionAlSalir::descartar;
        if (d == DecisionAlSalir::guardar) co_return EleccionAlSalir::guardar;
        co_return EleccionAlSalir::seguirEditando;
    }

private:
    QPointer<QWidget> panel_;
};

MilestoneDetailsWidget::MilestoneDetailsWidget(std::shared_ptr<SesionDeTarea> sesion, FichaDeTicket ficha,
                                               Opciones opciones, QWidget* parent)
    : QWidget(parent),
      sesion_(std::move(sesion)),
      pregunta_(std::make_shared<Pregunta>(this)),
      ficha_(std::move(ficha)),
      opciones_(opciones) {
    setObjectName(QStringLiteral("detalle-de-tarea.panel"));
    setFocusPolicy(Qt::StrongFocus);
    audio_ = opciones_.audio ? opciones_.audio : new AudioDeAdjuntos(nullptr, Clock::system(), {}, this);
    sesion_->ponerPregunta(pregunta_);
    sesion_->mostrar();

    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* dentro = new QWidget();
    raiz_ = new QVBoxLayout(dentro);
    raiz_->setContentsMargins(0, 0, 0, 0);
    raiz_->setSpacing(0);
    if (opciones_.protegerSalida) {
        QPointer<MilestoneDetailsWidget> yo(this);
        guardia_ = new ProtegerCambiosSinGuardar(
            sesion_->_hayCambios(),
            [yo]() -> QCoro::Task<bool> {
                if (!yo) co_return true;
                const std::shared_ptr<SesionDeTarea> s = yo->sesion_;
                auto salida = s->confirmarSalida();
                co_return co_await salida;
            },
            dentro, this);
        fuera->addWidget(guardia_);
    } else {
        fuera->addWidget(dentro);
    }

    scroll_ = piezas::desplazable(dentro);
    scroll_->setObjectName(QStringLiteral("ticket-scroll"));
    barra_ = new BarraGuardar(dentro);
    construirCabecera();
    raiz_->addWidget(scroll_, 1);
    raiz_->addWidget(barra_);
    connect(barra_, &BarraGuardar::alGuardar, this, [this] { sesion_->_guardarYSalir(); });
    connect(barra_, &BarraGuardar::alDescartar, this, [this] { sesion_->_descartar(); });
    connect(barra_, &BarraGuardar::alListo, this, &MilestoneDetailsWidget::alternarEdicion);

    auto* guardar = new QShortcut(QKeySequence::Save, this);
    guardar->setContext(Qt::WidgetWithChildrenShortcut);
    connect(guardar, &QShortcut::activated, this, [this] { sesion_->_guardarYSalir(); });

    connect(sesion_.get(), &SesionDeTarea::cambiado, this, &MilestoneDetailsWidget::alCambiarSesion);
    connect(sesion_.get(), &SesionDeTarea::sucioCambio, this, &MilestoneDetailsWidget::alCambiarSucio);
    // The body is built when the panel is first shown, for the width it gets.
    barra_->hide();
}

MilestoneDetailsWidget::~MilestoneDetailsWidget() { sesion_->soltar(); }

void MilestoneDetailsWidget::ponerFicha(FichaDeTicket ficha) {
    if (ficha == ficha_) return;
    ficha_ = std::move(ficha);
    pedirConstruccion();
}

void MilestoneDetailsWidget::construirCabecera() {
    const bool editando = sesion_->editando();
    if (cabecera_) {
        if (editando == editandoEnCabecera_) return;
        // Its own click may be what changed the mode: it goes once that click is over.
        raiz_->removeWidget(cabecera_);
        cabecera_->hide();
        cabecera_->deleteLater();
        cabecera_ = nullptr;
    }
    editandoEnCabecera_ = editando;
    if (!opciones_.showHeader) return;
    auto* menu = new MilestoneActionsMenu(true, opciones_.conIrAlChat, this);
    connect(menu, &MilestoneActionsMenu::onSelected, this, [this](const QString& r) { Q_EMIT onStatusChange(r); });
    connect(menu, &MilestoneActionsMenu::onCopiar, this, [this] { _copiarTarea(); });
    connect(menu, &MilestoneActionsMenu::onIrAlChat, this, [this] { _salirY([this] { Q_EMIT onIrAlChat(); }); });
    cabecera_ = new CabeceraDeTicket(editando, ficha_.grupo, menu, this);
    connect(cabecera_, &CabeceraDeTicket::alVolver, this, [this] {
        _salirY([this] {
            if (opciones_.conVolver)
                Q_EMIT onBack();
            else
                Q_EMIT onClose();
        });
    });
    connect(cabecera_, &CabeceraDeTicket::alCerrar, this, [this] { _salirY([this] { Q_EMIT onClose(); }); });
    connect(cabecera_, &CabeceraDeTicket::alAlternarEdicion, this, &MilestoneDetailsWidget::alternarEdicion);
    raiz_->insertWidget(0, cabecera_);
}

void MilestoneDetailsWidget::alternarEdicion() {
    QPointer<MilestoneDetailsWidget> yo(this);
    const bool entra = !sesion_->editando();
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    s->_alternarEdicion();
    // On desktop widths the title takes the keyboard once the page shows the edit form.
    if (entra && AppBreakpoints::isDesktop(window()->width()))
        QTimer::singleShot(0, this, [yo] {
            if (yo && yo->sesion_->editando() && yo->campoTitulo_) yo->campoTitulo_->setFocus(Qt::OtherFocusReason);
        });
}

QCoro::Task<void> MilestoneDetailsWidget::_salirY(std::function<void()> accion) {
    QPointer<MilestoneDetailsWidget> yo(this);
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    auto salida = s->confirmarSalida();
    const bool puede = co_await salida;
    if (!yo || !puede) co_return;
    // The guard learns at once that nothing is left to protect, before the page is popped.
    if (guardia_) guardia_->setHayCambios(sesion_->_hayCambios());
    accion();
}

QCoro::Task<bool> MilestoneDetailsWidget::antesDeCompletar() {
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    auto salida = s->confirmarSalida();
    const bool puede = co_await salida;
    co_return puede;
}

void MilestoneDetailsWidget::completar() {
    _salirY([this] { Q_EMIT onStatusChange(QStringLiteral("completed")); });
}

QCoro::Task<void> MilestoneDetailsWidget::_copiarTarea() {
    QPointer<MilestoneDetailsWidget> yo(this);
    const std::optional<Toaster> toaster = Toaster::maybeOf(this);
    auto copia = copiarTareaAlPortapapeles(sesion_->titulo(), sesion_->notas());
    const ResultadoCopia r = co_await copia;
    if (!yo || !toaster || !toaster->mounted()) co_return;
    OpcionesDeToast o;
    o.duracion = 2500;
    o.descripcion = descripcionDeCopia(r);
    o.icono = icono("content_copy", RanuraDeColor::texto, this);
    const bool algo = !sesion_->titulo().trimmed().isEmpty() || !sesion_->notas().trimmed().isEmpty();
    Toaster t = *toaster;
    t.mostrar(algo ? QStringLiteral("Tarea copiada") : QStringLiteral("Nada para copiar"), o);
}

QCoro::Task<bool> MilestoneDetailsWidget::agregarFoto(QByteArray bytes, QString nombre, QString tipo) {
    co_return sesion_->_agregarFotoAlBorrador(bytes, nombre, tipo);
}

QCoro::Task<bool> MilestoneDetailsWidget::quitarFoto(FotoVisible foto) {
    co_return sesion_->_quitarFotoDelBorrador(foto);
}

QCoro::Task<void> MilestoneDetailsWidget::_pegarImagenEnDescripcion() {
    QPointer<MilestoneDetailsWidget> yo(this);
    auto lectura = leerImagenDelPortapapeles();
    const std::optional<ImagenPegada> imagen = co_await lectura;
    if (!yo || !imagen || !fotosEditables_) co_return;
    QPointer<TareaFotos> fotos = fotosEditables_;
    auto agregado = fotos->agregar(imagen->bytes, imagen->formato);
    co_await agregado;
}

bool MilestoneDetailsWidget::eventFilter(QObject* objeto, QEvent* event) {
    // Ctrl+V in the description also offers a copied image to the photos; the key goes on
    // to the field, so pasted text is inserted as usual.
    // The event's type is asked first: while the field is being destroyed it still sends
    // events here, and comparing it with the guarded pointer would cast a half-destroyed
    // widget to its field type.
    if (event->type() == QEvent::KeyPress && objeto == campoNotas_ &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
        _pegarImagenEnDescripcion();
    return QWidget::eventFilter(objeto, event);
}

void MilestoneDetailsWidget::alCambiarSesion() {
    construirCabecera();
    if (guardia_) guardia_->setHayCambios(sesion_->_hayCambios());
    pedirConstruccion();
}

void MilestoneDetailsWidget::alCambiarSucio(bool sucio) {
    // Typing: only the bar and the guard learn that the unsaved flag flipped.
    if (guardia_) guardia_->setHayCambios(sucio);
    barra_->ponerEstado(sucio, sesion_->guardando());
}

void MilestoneDetailsWidget::pedirConstruccion() {
    if (construccionPedida_) return;
    construccionPedida_ = true;
    QTimer::singleShot(0, this, [this] {
        construccionPedida_ = false;
        if (cuerpo_) construir();  // before the first show there is nothing to build again
    });
}

void MilestoneDetailsWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (columnasCambian()) {
        QTimer::singleShot(0, this, [this] {
            if (cuerpo_ && columnasCambian()) construir();
        });
    }
}

// The body's width is the scrolling list's: a scroll bar lies over it and changes nothing.
bool MilestoneDetailsWidget::columnasCambian() const { return enDosColumnas(scroll_->width()) != dosColumnas_; }

void MilestoneDetailsWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another theme: built again on the next turn of the loop, never under Qt's walk of the
    // widgets that learn of it.
    if (event->type() == QEvent::PaletteChange) pedirConstruccion();
}

void MilestoneDetailsWidget::keyPressEvent(QKeyEvent* event) {
    // Esc from anywhere in the panel (the fields let it through) leaves through the check.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        _salirY([this] { Q_EMIT onClose(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void MilestoneDetailsWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Laid out for the width it is shown at before its first paint.
    if (!cuerpo_ || columnasCambian()) construir();
    if (!campoTitulo_ || !campoTitulo_->hasFocus()) setFocus(Qt::OtherFocusReason);
}

void MilestoneDetailsWidget::construir() {
    ++construcciones_;
    // Whatever field of the body has the keyboard keeps it, with its cursor, across the rebuild.
    QString enfocado;
    int cursor = -1;
    if (QWidget* f = QApplication::focusWidget(); f && cuerpo_ && cuerpo_->isAncestorOf(f)) {
        enfocado = f->objectName();
        if (auto* t = qobject_cast<QPlainTextEdit*>(f)) cursor = t->textCursor().position();
        if (auto* l = qobject_cast<QLineEdit*>(f)) cursor = l->cursorPosition();
    }
    const int desplazamiento = scroll_->verticalScrollBar()->value();

    dosColumnas_ = enDosColumnas(scroll_->width());
    auto* cuerpo = new QWidget();
    cuerpo->setObjectName(QStringLiteral("ticket-cuerpo"));
    auto* centrado = new QHBoxLayout(cuerpo);
    const int lado = dosColumnas_ ? 32 : 16;
    centrado->setContentsMargins(lado, 20, lado, 32);
    auto* contenido = new QWidget(cuerpo);
    contenido->setMaximumWidth(kAnchoMaximo);
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(16);
    columna->addWidget(_cabezaDelTicket(contenido));
    if (dosColumnas_) {
        auto* fila = new QHBoxLayout();
        fila->setSpacing(24);
        fila->addWidget(_columnaPrincipal(contenido), 1, Qt::AlignTop);
        QWidget* lateral = _lateral(contenido);
        lateral->setFixedWidth(kAnchoLateral);
        fila->addWidget(lateral, 0, Qt::AlignTop);
        columna->addLayout(fila);
    } else {
        columna->addWidget(sesion_->editando() ? _controlesDeEdicion(contenido, true) : _datosCompactos(contenido));
        columna->addWidget(_columnaPrincipal(contenido));
        columna->addWidget(_buildCompleteButton(contenido));
    }
    columna->addStretch(1);
    centrado->addStretch(0);
    centrado->addWidget(contenido, 1);
    centrado->addStretch(0);
    cuerpo_ = cuerpo;
    scroll_->setWidget(cuerpo);  // the previous body goes with it
    scroll_->verticalScrollBar()->setValue(desplazamiento);

    barra_->setVisible(sesion_->editando());
    barra_->ponerEstado(sesion_->_hayCambios(), sesion_->guardando());
    if (enfocado.isEmpty()) return;
    QWidget* f = cuerpo_->findChild<QWidget*>(enfocado);
    if (!f) return;
    f->setFocus(Qt::OtherFocusReason);
    if (auto* t = qobject_cast<QPlainTextEdit*>(f); t && cursor >= 0) {
        QTextCursor c = t->textCursor();
        c.setPosition(std::min(cursor, static_cast<int>(t->toPlainText().size())));
        t->setTextCursor(c);
    }
    if (auto* l = qobject_cast<QLineEdit*>(f); l && cursor >= 0) l->setCursorPosition(cursor);
}

}  // namespace tolvan
