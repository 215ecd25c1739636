/*
 * Connects the composer widget to the workspace controller. State flows one way: the controller's
 * cambiado leads to refrescar, which reads a snapshot and pushes it into the block notice and the
 * input area. Actions flow the other way, from the area's signals to controller calls. The mention
 * suggestions live here, recomputed on each change of text or caret and fed back to the area so
 * that it knows when to divert keys. Sending and pasted images wait for a dialog or confirmation,
 * so their continuations check that this widget still exists.
 */
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"

#include "core/ui/dialogos/bloqueo_y_denuncia.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/bloqueo_del_workspace.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/iconos_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/sugerencias_de_mencion.h"
#include "features/workspace/presentation/widgets/composer/texto_demasiado_largo_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/audio_recorder_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

CompositorDelChat::CompositorDelChat(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), c_(controller), bloqueo_(std::make_unique<BloqueoDelWorkspace>(controller)) {
    setObjectName(QStringLiteral("zona-del-compositor"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    aviso_ = new AvisoDeBloqueo(this);
    connect(aviso_, &AvisoDeBloqueo::desbloquear, this, [this] {
        // The id and name are read at the click, not when connecting, so they belong to the chat
        // shown now.
        if (!estado_.bloqueadoId) return;
        alternarBloqueo(this, *bloqueo_, estado_.nombre.value_or(QString()), *estado_.bloqueadoId);
    });
    columna->addWidget(aviso_);

    margenLista_ = new QWidget(this);
    auto* margen = new QHBoxLayout(margenLista_);
    margen->setContentsMargins(16, 0, 16, 4);
    lista_ = new SugerenciasDeMencion(margenLista_);
    margen->addWidget(lista_);
    margenLista_->hide();
    connect(lista_, &SugerenciasDeMencion::elegida, this, [this](int fila) {
        // A click first becomes the highlighted row, then takes the same path as choosing with the
        // keyboard.
        sugerencias_.resaltada = fila;
        if (const auto eleccion = eleccionResaltada(sugerencias_)) _insertarMencion(eleccion->nombre, eleccion->id);
    });
    columna->addWidget(margenLista_);

    area_ = new ChatInputArea(this);
    area_->setDesktopMode(true);
    // Qt calls the filter installed last first, so this one sees the field's events before the
    // area's own filter does. It consumes nothing itself.
    area_->campo()->installEventFilter(this);
    columna->addWidget(area_);

    connect(area_, &ChatInputArea::textoOCaretCambiado, this, &CompositorDelChat::alCambiarTexto);
    connect(area_, &ChatInputArea::teclaDeSugerencias, this, &CompositorDelChat::_teclaEnSugerencias);
    connect(area_, &ChatInputArea::onSend, this, [this] { _sendMessage(); });
    connect(area_, &ChatInputArea::onCancelReply, this, [this] { c_.cancelReply(); });
    connect(area_, &ChatInputArea::onAttach, this, [this] { Q_EMIT adjuntar(area_->botonAdjuntar()); });
    connect(area_, &ChatInputArea::onEmoji, this, [this] { Q_EMIT emojisPedidos(area_->botonEmojis()); });
    connect(area_, &ChatInputArea::onPasteImage, this, &CompositorDelChat::_confirmarImagenPegada);
    connect(area_, &ChatInputArea::onStartRecording, this, [this] { c_.startInlineRecording(); });
    connect(area_, &ChatInputArea::onStopRecording, this, &CompositorDelChat::_stopInlineRecording);
    connect(area_, &ChatInputArea::onCancelRecording, this, &CompositorDelChat::_cancelInlineRecording);
    connect(area_, &ChatInputArea::onDragX, this, [this](double dx) { c_.updateInlineRecordingDrag(dx); });
    connect(area_, &ChatInputArea::onDragY, this, [this](double dy) { c_.updateInlineRecordingDragY(dy); });
    connect(area_, &ChatInputArea::onStopLocked, this, [this] { c_.stopLockedToPreview(); });
    connect(area_, &ChatInputArea::onPlayPreview, this, [this] { c_.playPreview(); });
    connect(area_, &ChatInputArea::onSendPreview, this, [this] { c_.sendPreview(); });
    connect(area_, &ChatInputArea::onDiscardPreview, this, [this] { c_.discardPreview(); });
    // Comes from a touch tap on the button with nothing to send. Without a server it opens the
    // sample recorder; with one it only shows a hint to hold the button, or nothing if no Toaster
    // is found.
    connect(area_, &ChatInputArea::onRecordNote, this, [this] {
        if (!c_.modoServidor()) {
            _grabarNotaDeMuestra();
            return;
        }
        OpcionesDeToast opciones;
        opciones.icono = iconoDelCompositor(IconoDelCompositor::microfono, 20, TolvanColorsX::colors(this).texto);
        if (auto t = Toaster::maybeOf(this))
            t->mostrar(QStringLiteral("Mantené presionado el micrófono para grabar"), opciones);
    });
    connect(&c_, &WorkspaceController::cambiado, this, &CompositorDelChat::refrescar);
    refrescar();
}

CompositorDelChat::~CompositorDelChat() = default;

void CompositorDelChat::_grabarNotaDeMuestra() {
    // The demo records nothing: the panel counts the seconds, and that many make the note.
    auto* grabadora = new AudioRecorderDialog(window(), c_.clock());
    QPointer<CompositorDelChat> yo(this);
    connect(grabadora, &AudioRecorderDialog::terminado, this, [yo](std::optional<int> segundos) {
        // No value, zero or a negative count sends nothing. The file name takes the controller's
        // clock at the moment of finishing.
        if (!yo || !segundos || *segundos <= 0) return;
        yo->c_.sendAudioMessage(*segundos, QStringLiteral("Nota_de_voz_%1.m4a").arg(yo->c_.clock().now()));
    });
    grabadora->show();
    grabadora->raise();
    grabadora->setFocus(Qt::OtherFocusReason);
}

QString CompositorDelChat::texto() const { return area_->texto(); }

void CompositorDelChat::setTextoYCaret(const QString& texto, int caret) {
    // The field's change signal reaches alCambiarTexto inside the call below. The flag keeps text
    // set by the program from being reported as typing, while the suggestions are still updated;
    // it must be lowered again or real typing would go unreported.
    sinEscritura_ = true;
    area_->campo()->setTextoYCaret(texto, caret);
    sinEscritura_ = false;
}

// The flag is rewritten on each call, so asking while the field is visible also cancels an older
// pending request.
void CompositorDelChat::enfocar() {
    CampoDeMensaje* campo = area_->campo();
    // A hidden field takes no focus: it takes it when it is shown.
    enfocarAlMostrar_ = !campo->isVisible();
    campo->setFocus();
}

bool CompositorDelChat::eventFilter(QObject* objeto, QEvent* event) {
    if (objeto == area_->campo() && event->type() == QEvent::Show && enfocarAlMostrar_) {
        // Cleared before the timer is set, so one request gives one focus however often the field
        // is shown. The field is the timer's context, so nothing runs if it is destroyed first.
        enfocarAlMostrar_ = false;
        // Late: a page pushed over the chat meanwhile keeps the keyboard (a hidden field
        // would still take it and swallow what is typed there).
        QTimer::singleShot(0, area_->campo(), [campo = area_->campo()] {
            if (campo->isVisible()) campo->setFocus();
        });
    }
    return QWidget::eventFilter(objeto, event);
}

void CompositorDelChat::setAdjuntarDisponible(bool disponible) { area_->setAdjuntarVisible(disponible); }

void CompositorDelChat::refrescar() {
    EstadoDelCompositor nuevo = leerEstadoDelCompositor(c_);
    // cambiado can fire for things the composer doesn't show, and an equal snapshot stops here. On
    // the first call a default state changes nothing, which fits, as the notice hides itself in
    // its constructor.
    if (nuevo == estado_) return;
    // Compared before estado_ is overwritten. A new reply or recording state in the same chat
    // leaves the suggestion list open; another chat or a block closes it.
    const bool otroChat = nuevo.chatId != estado_.chatId;
    estado_ = std::move(nuevo);
    const bool bloqueado = estado_.bloqueadoId.has_value();
    aviso_->setNombre(estado_.nombre);
    aviso_->setVisible(bloqueado);
    area_->setVisible(!bloqueado);
    area_->setRespondiendoA(estado_.respuesta);
    area_->setGrabacion(estado_.grabacion);
    if (otroChat || bloqueado) ocultarSugerencias();
}

void CompositorDelChat::alCambiarTexto() {
    const QString texto = area_->texto();
    if (!sinEscritura_) {
        if (texto.trimmed().isEmpty()) {
            c_.stopTyping();
        } else {
            c_.notifyTyping();
        }
    }
    const int caret = area_->campo()->caret();
    // Only a mention being typed in a group needs the members.
    const bool buscar = estado_.esGrupo && consultaDeMencion(texto, caret).has_value();
    // A copy to compare with, since the update below works on sugerencias_ in place. It is called
    // with an empty member list when no mention is being typed, so an open list can still close.
    const EstadoDeSugerencias antes = sugerencias_;
    _updateMentionSuggestions(sugerencias_, estado_.esGrupo, texto, caret,
                              buscar ? c_.activeMembersTyped() : std::vector<Member>{});
    // The list is refilled only if something differs. The query is compared too, because a longer
    // query can find as many people as the last one, yet different ones.
    if (sugerencias_.mostrar != antes.mostrar || sugerencias_.resaltada != antes.resaltada ||
        sugerencias_.cantidad() != antes.cantidad() || sugerencias_.ultimaConsulta != antes.ultimaConsulta) {
        mostrarSugerencias();
    }
}

void CompositorDelChat::mostrarSugerencias(int salto) {
    lista_->mostrar(sugerencias_);
    // The area must learn the visibility actually used, not just mostrar: with mostrar set but no
    // entries the list is hidden, and arrows, Tab and Escape have to stay with the field.
    const bool visible = sugerencias_.mostrar && sugerencias_.cantidad() > 0;
    margenLista_->setVisible(visible);
    area_->setSugerenciasVisibles(visible);
    if (visible) lista_->verResaltada(salto);
}

void CompositorDelChat::ocultarSugerencias() {
    sugerencias_.ocultar();
    mostrarSugerencias();
}

void CompositorDelChat::_teclaEnSugerencias(AccionDeTecla accion) {
    const int total = sugerencias_.cantidad();
    if (!sugerencias_.mostrar || total == 0) return;
    switch (accion) {
        case AccionDeTecla::sugerenciaAbajo:
        case AccionDeTecla::sugerenciaArriba: {
            const int paso = accion == AccionDeTecla::sugerenciaAbajo ? 1 : -1;
            // The step before wrapping shows whether the highlight jumped to the other end. With 5
            // entries, down from 4 gives 5, so moverResaltada lands on 0 and salto is -1; up from
            // 0 gives -1, it lands on 4 and salto is 1. An ordinary step passes 0.
            const int sinVuelta = sugerencias_.resaltada + paso;
            sugerencias_.resaltada = moverResaltada(sugerencias_.resaltada, paso, total);
            const bool dioLaVuelta = sinVuelta < 0 || sinVuelta >= total;
            mostrarSugerencias(dioLaVuelta ? (sugerencias_.resaltada == 0 ? -1 : 1) : 0);
            break;
        }
        case AccionDeTecla::elegirSugerencia:
            if (const auto eleccion = eleccionResaltada(sugerencias_)) _insertarMencion(eleccion->nombre, eleccion->id);
            break;
        case AccionDeTecla::cerrarSugerencias:
            ocultarSugerencias();
            break;
        default:
            break;
    }
}

void CompositorDelChat::_insertarMencion(const QString& nombre, const std::optional<QString>& id) {
    CampoDeMensaje* campo = area_->campo();
    // The qualifier is needed: inside the class the bare name finds this method, not the free
    // function that computes the new text and caret. No result leaves text and list untouched.
    const std::optional<TextoConCaret> r = tolvan::_insertarMencion(campo->toPlainText(), campo->caret(), nombre);
    if (!r) return;
    if (id) menciones_.agregar(nombre, *id);
    // Changing the text runs alCambiarTexto, which recomputes the suggestions, so the list is
    // closed after this and not before.
    campo->setTextoYCaret(r->texto, r->caret);
    ocultarSugerencias();
    campo->setFocus();
}

void CompositorDelChat::limpiarTexto() {
    area_->campo()->clear();
    menciones_.limpiar();
}

QCoro::Task<void> CompositorDelChat::_sendMessage() {
    // enviando_ stays set while the length confirmation is open, so a second Enter can't send the
    // same text twice.
    if (enviando_ || c_.chatCerrado()) co_return;
    QPointer<CompositorDelChat> yo(this);
    enviando_ = true;
    // A std::function rather than the lambda's own type in the coroutine's frame: a type
    // without linkage there warns when sources are compiled together (unity build).
    std::function<void()> borrar = [yo] {
        if (yo) yo->limpiarTexto();
    };
    auto confirmacion = confirmarLargoDelTexto(this, borrar, area_->texto());
    const std::optional<QString> texto = co_await confirmacion;
    // The widget may be gone after the wait, so no member is touched before this test. enviando_
    // is then lowered for both outcomes; a refused confirmation must not block later sends.
    if (!yo) co_return;
    enviando_ = false;
    if (!texto) co_return;
    // The ids are looked up in the confirmed text, which may differ from what was in the field.
    // This has to come before limpiarTexto, which empties menciones_.
    c_.sendMessage(*texto, menciones_.idsEn(*texto));
    limpiarTexto();
    ocultarSugerencias();
    Q_EMIT enviado();
}

// Letting go of the round button can report a stop after the recording was locked; ignoring it
// lets the recording go on hands-free.
void CompositorDelChat::_stopInlineRecording() {
    // A locked recording ends only with its own stop button.
    if (c_.isRecordingLocked()) return;
    const ResultadoDeSoltar r = c_.stopInlineRecording();
    _finishInlineRecording(r.segundos, r.cancelado);
}

void CompositorDelChat::_cancelInlineRecording() {
    // The locked bar's delete button and the cancelling of a held recording arrive by the same
    // signal, so the controller's state decides which one is meant.
    if (c_.isRecordingLocked() || c_.isRecordingPreview()) {
        c_.cancelLockedRecording();
        return;
    }
    const ResultadoDeSoltar r = c_.cancelInlineRecording();
    _finishInlineRecording(r.segundos, r.cancelado);
}

void CompositorDelChat::_finishInlineRecording(std::optional<int> segundos, bool cancelado) {
    // The empty case is ruled out here, which makes the dereference below valid.
    if (cancelado || !segundos) {
        c_.discardRecording();
    } else {
        c_.sendRecordedAudio(*segundos);
    }
}

void CompositorDelChat::_confirmarImagenPegada(const ImagenPegada& imagen) {
    // The clipboard read is asynchronous, so the image can arrive when the composer is no longer
    // on screen; it is dropped then.
    if (!isVisible()) return;
    FrenteDeEnviarImagen* dialogo = mostrarEnviarImagen(this, imagen.bytes, area_->texto());
    if (!dialogo) return;
    QPointer<CompositorDelChat> yo(this);
    // Copied out now because imagen is only a reference and the dialog finishes after this call
    // has returned.
    const QString nombre = imagen.nombreArchivo();
    connect(dialogo, &FrenteDeEnviarImagen::terminado, this, [yo, nombre](std::optional<ImagenAEnviar> r) {
        if (!yo) return;
        // The field's text went into the dialog with the image, so it is cleared only when the
        // image is sent. Cancelling keeps the draft, and both ways return the focus.
        if (r) {
            const QString archivo = nombreDeImagenAEnviar(nombre, r->editada, QStringLiteral("imagen_pegada.png"));
            yo->c_.sendImageMessage(r->bytes, archivo, r->texto);
            yo->limpiarTexto();
        }
        yo->enfocar();
    });
}

void CompositorDelChat::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs at each resize, but setNarrow ignores a repeated value, so the row is rearranged only
    // when the breakpoint is crossed.
    area_->setNarrow(!AppBreakpoints::isDesktop(this));
}

// ---- AvisoDeBloqueo ----

AvisoDeBloqueo::AvisoDeBloqueo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("aviso-bloqueado"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 12, 16, 12);
    fila->setSpacing(8);
    icono_ = new QLabel(this);
    icono_->setFixedSize(18, 18);
    fila->addWidget(icono_);
    texto_ = new QLabel(this);
    texto_->setWordWrap(true);
    QFont f = texto_->font();
    f.setPixelSize(13);
    texto_->setFont(f);
    texto_->setProperty("estilo", QStringLiteral("secundario"));
    fila->addWidget(texto_, 1);
    auto* boton = new QPushButton(QStringLiteral("Desbloquear"), this);
    boton->setObjectName(QStringLiteral("aviso-bloqueado.desbloquear"));
    boton->setProperty("estilo", QStringLiteral("texto"));
    boton->setCursor(Qt::PointingHandCursor);
    connect(boton, &QPushButton::clicked, this, &AvisoDeBloqueo::desbloquear);
    fila->addWidget(boton);
    actualizarColores();
    // Starts hidden; refrescar shows it once the state carries a blocked id.
    hide();
}

void AvisoDeBloqueo::setNombre(const std::optional<QString>& nombre) { texto_->setText(textoDeBloqueo(nombre)); }

QString AvisoDeBloqueo::texto() const { return texto_->text(); }

void AvisoDeBloqueo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
}

void AvisoDeBloqueo::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) actualizarColores();
}

// The colour is fixed in the pixmap, so changeEvent calls this again when the style or palette
// changes.
void AvisoDeBloqueo::actualizarColores() {
    icono_->setPixmap(iconoDelCompositor(IconoDelCompositor::bloqueo, 18, TolvanColorsX::colors(this).textoSecundario)
                          .pixmap(18, 18));
}

}  // namespace tolvan
