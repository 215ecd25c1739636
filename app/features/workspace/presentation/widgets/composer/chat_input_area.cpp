/*
 * Builds every row of the composer once and afterwards only switches, refills and recolours them.
 * The owner pushes state in through setters, and actualizar turns the recording state, the mode
 * and the field's text into the visible row, the timers, the waves and the round button. Clicks,
 * long presses and filtered keys go out as signals; a recording or a reply changes on screen only
 * when the owner answers with new state. The lock hint moves to the window, so it is positioned,
 * hidden and deleted by hand.
 */
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"

#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/onda_en_vivo.h"
#include "features/workspace/presentation/widgets/composer/piezas_del_compositor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// A plain panel on the surface colour, optionally rounded.
class PanelDeSuperficie : public QWidget {
public:
    PanelDeSuperficie(double radio, QWidget* parent) : QWidget(parent), radio_(radio) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.superficie);
        p.drawRoundedRect(rect(), radio_, radio_);
    }

private:
    double radio_;
};

// The quote of the answered message: an accent stripe, the author and one preview line.
class CitaDeRespuesta : public QWidget {
public:
    explicit CitaDeRespuesta(QWidget* parent) : QWidget(parent) {
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setRespuesta(const RespuestaMostrada& r) {
        respuesta_ = r;
        setAccessibleName(r.autor + QStringLiteral(": ") + r.resumen);
        update();
    }
    QSize sizeHint() const override { return {200, 48}; }

protected:
    // Two 18 px lines fill y 6 to 24 and 24 to 42, which with 6 px above and below makes the fixed
    // 48 px height. At a width of 200 the text gets 200 - 12 - 4 = 184 px, and both lines are cut
    // to that before painting.
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.acento);
        p.drawRoundedRect(QRectF(0, 6, 3, height() - 12), 1.5, 1.5);
        QFont autor = font();
        autor.setPixelSize(13);
        autor.setBold(true);
        QFont resumen = font();
        resumen.setPixelSize(13);
        const int x = 12;
        const int ancho = width() - x - 4;
        p.setFont(autor);
        p.setPen(c.acento);
        pintarConEmojis(p, QRect(x, 6, ancho, 18), Qt::AlignLeft | Qt::AlignVCenter,
                        recortarConEmojis(respuesta_.autor, autor, ancho));
        p.setFont(resumen);
        p.setPen(c.textoSecundario);
        QString linea = respuesta_.resumen;
        linea.replace(QLatin1Char('\n'), QLatin1Char(' '));
        pintarConEmojis(p, QRect(x, 24, ancho, 18), Qt::AlignLeft | Qt::AlignVCenter,
                        recortarConEmojis(linea, resumen, ancho));
    }

private:
    RespuestaMostrada respuesta_;
};

QLabel* etiqueta(int pixeles, bool negrita, QWidget* parent) {
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(pixeles);
    f.setBold(negrita);
    l->setFont(f);
    return l;
}

// Takes the pointer by value so that it lives in the coroutine's frame. The clipboard read may end
// after the composer is gone, so area is tested after the wait; without an image nothing is
// emitted.
QCoro::Task<void> buscarImagenEnElPortapapeles(QPointer<ChatInputArea> area) {
    auto lectura = leerImagenDelPortapapeles();
    const std::optional<ImagenPegada> imagen = co_await lectura;
    if (area && imagen) Q_EMIT area->onPasteImage(*imagen);
}

}  // namespace

// Order matters: the builders fill the members that actualizarColores and actualizar dereference
// without checks, so both run last, and the lock must exist before actualizar sets and places it.
ChatInputArea::ChatInputArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("compositor"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    armarBarraDeRespuesta();
    raiz->addWidget(barraRespuesta_);

    filaEscribir_ = new QWidget(this);
    filaEscribir_->setObjectName(QStringLiteral("fila-escribir"));
    pilaDeFilas_ = new QStackedLayout(filaEscribir_);
    armarFilaDeEntrada();
    pilaDeFilas_->addWidget(filaEntrada_);
    pilaDeFilas_->addWidget(armarBarraBloqueada());
    pilaDeFilas_->addWidget(armarBarraDeVistaPrevia());
    raiz->addWidget(filaEscribir_);

    candado_ = new PistaDeCandado(this);
    candado_->hide();
    actualizarColores();
    actualizar();
}

QString ChatInputArea::texto() const { return campo_->toPlainText(); }

void ChatInputArea::armarBarraDeRespuesta() {
    barraRespuesta_ = new QWidget(this);
    barraRespuesta_->setObjectName(QStringLiteral("barra-respondiendo"));
    auto* margen = new QHBoxLayout(barraRespuesta_);
    margen->setContentsMargins(8, 8, 8, 0);
    auto* panel = new PanelDeSuperficie(10, barraRespuesta_);
    auto* fila = new QHBoxLayout(panel);
    fila->setContentsMargins(10, 0, 6, 0);
    fila->setSpacing(4);
    auto* cita = new CitaDeRespuesta(panel);
    citaRespuesta_ = cita;
    cita->setObjectName(QStringLiteral("barra-respondiendo.cita"));
    fila->addWidget(cita, 1);
    auto* cerrar = new BotonDeIconoDelCompositor(IconoDelCompositor::cerrar, 18, &colorTextoSecundario, panel);
    cerrar->setObjectName(QStringLiteral("barra-respondiendo.cancelar"));
    cerrar->setToolTip(QStringLiteral("Cancelar respuesta"));
    cerrar->setAccessibleName(QStringLiteral("Cancelar respuesta"));
    cerrar->setFixedSize(32, 32);
    // Only asks: the bar stays up until the owner calls setRespondiendoA with no value.
    connect(cerrar, &QAbstractButton::clicked, this, &ChatInputArea::onCancelReply);
    fila->addWidget(cerrar, 0, Qt::AlignVCenter);
    margen->addWidget(panel);
    barraRespuesta_->hide();
}

// The box holds both the text row and the recording row, and actualizar shows one at a time. The
// round button sits outside the box, so it stays in place under the finger while a held recording
// runs.
void ChatInputArea::armarFilaDeEntrada() {
    filaEntrada_ = new QWidget(filaEscribir_);
    auto* fila = new QHBoxLayout(filaEntrada_);
    fila->setContentsMargins(8, 8, 8, 8);
    fila->setSpacing(8);
    caja_ = new CajaDeEntrada(filaEntrada_);
    auto* dentro = new QHBoxLayout(caja_);
    dentro->setSpacing(0);

    filaTexto_ = new QWidget(caja_);
    auto* texto = new QHBoxLayout(filaTexto_);
    texto->setContentsMargins(0, 0, 0, 0);
    texto->setSpacing(4);
    adjuntar_ = new QToolButton(filaTexto_);
    adjuntar_->setObjectName(QStringLiteral("compositor.adjuntar"));
    adjuntar_->setToolTip(QStringLiteral("Adjuntar archivos"));
    adjuntar_->setAccessibleName(QStringLiteral("Adjuntar archivos"));
    adjuntar_->setProperty("estilo", QStringLiteral("icono"));
    adjuntar_->setFixedSize(44, 44);
    adjuntar_->setCursor(Qt::PointingHandCursor);
    connect(adjuntar_, &QToolButton::clicked, this, &ChatInputArea::onAttach);
    emoji_ = new QToolButton(filaTexto_);
    emoji_->setObjectName(QStringLiteral("boton-emojis"));
    emoji_->setProperty("estilo", QStringLiteral("icono"));
    emoji_->setFixedSize(44, 44);
    emoji_->setCursor(Qt::PointingHandCursor);
    connect(emoji_, &QToolButton::clicked, this, &ChatInputArea::onEmoji);
    campo_ = new CampoDeMensaje(filaTexto_);
    campo_->installEventFilter(this);
    // actualizar runs first, so the round button already matches the text when the owner hears of
    // the change. It touches widgets of all the rows, so the text must not change before the
    // constructor has built them.
    connect(campo_, &QPlainTextEdit::textChanged, this, [this] {
        actualizar();
        Q_EMIT textoOCaretCambiado();
    });
    connect(campo_, &QPlainTextEdit::cursorPositionChanged, this, &ChatInputArea::textoOCaretCambiado);
    // Wide: attach, emoji, field; narrow: emoji, field, attach (setNarrow moves it).
    texto->addWidget(adjuntar_, 0, Qt::AlignBottom);
    texto->addWidget(emoji_, 0, Qt::AlignBottom);
    texto->addWidget(campo_, 1, Qt::AlignBottom);
    dentro->addWidget(filaTexto_);

    armarFilaGrabando();
    dentro->addWidget(filaGrabando_);

    // The button's widget is larger than its 56 px hit area, so that the grown circle is
    // not cut; the margins it eats come from the row's, and the box keeps the full ones.
    const int sobra = (BotonRedondo::kLado - BotonRedondo::kArea) / 2;
    // These replace the margins and spacing set at the top of the method. If kLado were 64 and
    // kArea 56, sobra would be 4: the row gets margins 8, 4, 4, 4 and spacing 4, and the column
    // below returns 4 to the box, so the box and the hit area both end 8 px from the bottom. An
    // excess over 8 would make the margins negative.
    fila->setContentsMargins(8, 8 - sobra, 8 - sobra, 8 - sobra);
    fila->setSpacing(8 - sobra);
    auto* columnaCaja = new QVBoxLayout;
    columnaCaja->setContentsMargins(0, sobra, 0, sobra);
    columnaCaja->addStretch(1);
    columnaCaja->addWidget(caja_);
    fila->addLayout(columnaCaja, 1);
    boton_ = new BotonRedondo(filaEntrada_);
    connect(boton_, &QAbstractButton::clicked, this, &ChatInputArea::alTocarBoton);
    connect(boton_, &BotonRedondo::presionLargaEmpezada, this, &ChatInputArea::onStartRecording);
    // One movement leaves as two signals, horizontal first. A receiver that answers each with
    // setGrabacion refreshes the composer twice, the first time with the new dragX and the old
    // dragY.
    connect(boton_, &BotonRedondo::presionLargaMovida, this, [this](QPointF d) {
        Q_EMIT onDragX(d.x());
        Q_EMIT onDragY(d.y());
    });
    connect(boton_, &BotonRedondo::presionLargaTerminada, this, &ChatInputArea::onStopRecording);
    connect(boton_, &BotonRedondo::presionLargaCancelada, this, &ChatInputArea::onCancelRecording);
    fila->addWidget(boton_, 0, Qt::AlignBottom);
    dentro->setContentsMargins(4, 3, 4, 3);
    campo_->setCajaDetras(caja_);
}

// Builds both ways of cancelling, and actualizar shows the one that fits desktopMode_. The touch
// one is a plain label with no click, because there the finger is still holding the round button.
void ChatInputArea::armarFilaGrabando() {
    filaGrabando_ = new QWidget(caja_);
    filaGrabando_->setObjectName(QStringLiteral("fila-grabando"));
    auto* grabando = new QHBoxLayout(filaGrabando_);
    grabando->setContentsMargins(0, 0, 0, 0);
    grabando->setSpacing(0);
    grabando->addWidget(new PulsingRedDot(filaGrabando_), 0, Qt::AlignVCenter);
    grabando->addSpacing(8);
    tiempo_ = etiqueta(13, true, filaGrabando_);
    tiempo_->setObjectName(QStringLiteral("grabacion-tiempo"));
    grabando->addWidget(tiempo_);
    grabando->addSpacing(10);
    onda_ = new LiveWaveform(filaGrabando_);
    grabando->addWidget(onda_, 1, Qt::AlignVCenter);
    grabando->addSpacing(8);
    cancelarEscritorio_ = new QPushButton(QStringLiteral("Cancelar"), filaGrabando_);
    cancelarEscritorio_->setObjectName(QStringLiteral("grabacion-cancelar"));
    cancelarEscritorio_->setProperty("estilo", QStringLiteral("texto"));
    cancelarEscritorio_->setMinimumHeight(32);
    cancelarEscritorio_->setCursor(Qt::PointingHandCursor);
    connect(cancelarEscritorio_, &QPushButton::clicked, this, &ChatInputArea::onCancelRecording);
    grabando->addWidget(cancelarEscritorio_);
    cancelarTactil_ = etiqueta(12, false, filaGrabando_);
    cancelarTactil_->setObjectName(QStringLiteral("grabacion-deslizar"));
    cancelarTactil_->setText(QStringLiteral("‹ Cancelar"));
    cancelarTactil_->setProperty("estilo", QStringLiteral("secundario"));
    grabando->addWidget(cancelarTactil_);
}

// The delete button emits the same signal as cancelling a held recording, so the receiver must
// tell the two apart by its own state. Timer and wave are second copies that actualizar fills with
// the same values as the recording row's.
QWidget* ChatInputArea::armarBarraBloqueada() {
    barraBloqueada_ = new PanelDeSuperficie(0, filaEscribir_);
    barraBloqueada_->setObjectName(QStringLiteral("barra-bloqueada"));
    auto* fila = new QHBoxLayout(barraBloqueada_);
    fila->setContentsMargins(12, 8, 12, 8);
    fila->setSpacing(0);
    auto* eliminar = new BotonDeIconoDelCompositor(IconoDelCompositor::basura, 24, &colorRojo, barraBloqueada_);
    eliminar->setObjectName(QStringLiteral("bloqueada-eliminar"));
    eliminar->setToolTip(QStringLiteral("Eliminar"));
    eliminar->setAccessibleName(QStringLiteral("Eliminar"));
    connect(eliminar, &QAbstractButton::clicked, this, &ChatInputArea::onCancelRecording);
    fila->addWidget(eliminar);
    fila->addWidget(new PulsingRedDot(barraBloqueada_), 0, Qt::AlignVCenter);
    fila->addSpacing(8);
    tiempoBloqueada_ = etiqueta(13, true, barraBloqueada_);
    fila->addWidget(tiempoBloqueada_);
    fila->addSpacing(10);
    ondaBloqueada_ = new LiveWaveform(barraBloqueada_);
    fila->addWidget(ondaBloqueada_, 1, Qt::AlignVCenter);
    fila->addSpacing(8);
    auto* detener = new BotonCircular(IconoDelCompositor::stop, 20, barraBloqueada_);
    detener->setObjectName(QStringLiteral("bloqueada-detener"));
    detener->setToolTip(QStringLiteral("Detener la grabación"));
    detener->setAccessibleName(QStringLiteral("Detener la grabación"));
    connect(detener, &QAbstractButton::clicked, this, &ChatInputArea::onStopLocked);
    fila->addWidget(detener);
    return barraBloqueada_;
}

QWidget* ChatInputArea::armarBarraDeVistaPrevia() {
    barraVistaPrevia_ = new PanelDeSuperficie(0, filaEscribir_);
    barraVistaPrevia_->setObjectName(QStringLiteral("barra-vista-previa"));
    auto* fila = new QHBoxLayout(barraVistaPrevia_);
    fila->setContentsMargins(12, 8, 12, 8);
    fila->setSpacing(0);
    auto* eliminar = new BotonDeIconoDelCompositor(IconoDelCompositor::basura, 24, &colorRojo, barraVistaPrevia_);
    eliminar->setObjectName(QStringLiteral("vista-previa-eliminar"));
    eliminar->setToolTip(QStringLiteral("Eliminar"));
    eliminar->setAccessibleName(QStringLiteral("Eliminar"));
    connect(eliminar, &QAbstractButton::clicked, this, &ChatInputArea::onDiscardPreview);
    fila->addWidget(eliminar);
    auto* reproducir = new BotonDeIconoDelCompositor(IconoDelCompositor::play, 26, &colorAcento, barraVistaPrevia_);
    reproducir->setObjectName(QStringLiteral("vista-previa-reproducir"));
    reproducir->setToolTip(QStringLiteral("Reproducir"));
    reproducir->setAccessibleName(QStringLiteral("Reproducir"));
    connect(reproducir, &QAbstractButton::clicked, this, &ChatInputArea::onPlayPreview);
    fila->addWidget(reproducir);
    fila->addSpacing(4);
    tiempoVistaPrevia_ = etiqueta(13, true, barraVistaPrevia_);
    fila->addWidget(tiempoVistaPrevia_);
    fila->addStretch(1);
    auto* lista = etiqueta(12, false, barraVistaPrevia_);
    lista->setText(QStringLiteral("Nota de voz lista"));
    lista->setProperty("estilo", QStringLiteral("secundario"));
    fila->addWidget(lista);
    fila->addSpacing(12);
    auto* enviar = new BotonCircular(IconoDelCompositor::avion, 18, barraVistaPrevia_);
    enviar->setObjectName(QStringLiteral("vista-previa-enviar"));
    enviar->setToolTip(QStringLiteral("Enviar nota de voz"));
    enviar->setAccessibleName(QStringLiteral("Enviar nota de voz"));
    connect(enviar, &QAbstractButton::clicked, this, &ChatInputArea::onSendPreview);
    fila->addWidget(enviar);
    return barraVistaPrevia_;
}

void ChatInputArea::setDesktopMode(bool desktopMode) {
    if (desktopMode == desktopMode_) return;
    desktopMode_ = desktopMode;
    actualizar();
}

// With the attach button removed, the row holds emoji at 0 and field at 1, so inserting at 2 puts
// it last and at 0 first. actualizarColores follows because the icon sizes and the emoji button's
// label depend on narrow_ too.
void ChatInputArea::setNarrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    auto* fila = static_cast<QHBoxLayout*>(filaTexto_->layout());
    fila->removeWidget(adjuntar_);
    fila->insertWidget(narrow ? 2 : 0, adjuntar_, 0, Qt::AlignBottom);
    ajustarMargenDelTexto();
    actualizarColores();
}

// The choice is kept in its own flag because isVisible would also say false while a parent is
// hidden.
void ChatInputArea::setAdjuntarVisible(bool visible) {
    adjuntarVisible_ = visible;
    adjuntar_->setVisible(visible);
    ajustarMargenDelTexto();
}

void ChatInputArea::ajustarMargenDelTexto() {
    // With no button before it, the text keeps clear of the box's rounded edge (the emoji
    // button always stands before it).
    const bool botonAntes = emoji_ != nullptr || (adjuntarVisible_ && !narrow_);
    filaTexto_->layout()->setContentsMargins(botonAntes ? 0 : 12, 0, 0, 0);
}

void ChatInputArea::setGrabacion(const EstadoDeGrabacionMostrado& estado) {
    if (estado == grabacion_) return;
    grabacion_ = estado;
    actualizar();
}

// With no value the bar is hidden and the quote keeps its last text, unseen. The cast holds
// because armarBarraDeRespuesta stores a CitaDeRespuesta in citaRespuesta_.
void ChatInputArea::setRespondiendoA(const std::optional<RespuestaMostrada>& respuesta) {
    if (respuesta == respuesta_) return;
    respuesta_ = respuesta;
    if (respuesta) static_cast<CitaDeRespuesta*>(citaRespuesta_)->setRespuesta(*respuesta);
    barraRespuesta_->setVisible(respuesta.has_value());
}

// Must test the flags in the same order as actualizar, since several can be set at once:
// isRecording with isRecordingLocked gives "bloqueada", and adding isRecordingPreview gives
// "vista-previa". "grabando" is the entry page with the box's contents swapped.
QString ChatInputArea::filaVisible() const {
    if (grabacion_.isRecordingPreview) return QStringLiteral("vista-previa");
    if (grabacion_.isRecordingLocked) return QStringLiteral("bloqueada");
    return grabacion_.isRecording ? QStringLiteral("grabando") : QStringLiteral("entrada");
}

// Recomputes the display from grabacion_, desktopMode_ and the field's text without relying on its
// previous run, so it can be repeated freely once construction is over.
void ChatInputArea::actualizar() {
    const EstadoDeGrabacionMostrado& g = grabacion_;
    if (g.isRecordingPreview) {
        pilaDeFilas_->setCurrentWidget(barraVistaPrevia_);
    } else if (g.isRecordingLocked) {
        pilaDeFilas_->setCurrentWidget(barraBloqueada_);
    } else {
        pilaDeFilas_->setCurrentWidget(filaEntrada_);
    }
    const QString tiempo = _formatChatDuration(g.recordingSeconds);
    tiempo_->setText(tiempo);
    tiempoBloqueada_->setText(tiempo);
    tiempoVistaPrevia_->setText(_formatChatDuration(g.previewSeconds));
    onda_->setAmplitudes(g.liveAmplitudes);
    ondaBloqueada_->setAmplitudes(g.liveAmplitudes);

    caja_->setGrabando(g.isRecording);
    // The text row is hidden, not cleared, so a draft is still there when the recording ends.
    filaTexto_->setVisible(!g.isRecording);
    filaGrabando_->setVisible(g.isRecording);
    caja_->layout()->setContentsMargins(g.isRecording ? 12 : 4, g.isRecording ? 0 : 3, g.isRecording ? 12 : 4,
                                        g.isRecording ? 0 : 3);
    cancelarEscritorio_->setVisible(desktopMode_);
    cancelarTactil_->setVisible(!desktopMode_);

    // Touch-mode feedback of the held button.
    const RespuestaAlArrastre r = respuestaAlArrastre(g.dragX, g.dragY);
    // The drag fades things only during a touch recording. In the other cases the wave returns to
    // full opacity, so a drag left over in the state cannot keep it pale.
    const bool tactil = !desktopMode_ && g.isRecording;
    onda_->setColor([&] {
        QColor c = TolvanColorsX::colors(this).acento;
        c.setAlphaF(tactil ? r.opacidadDeOnda : 1.0);
        return c;
    }());
    // The other case needs no reset, as the label is then hidden itself or inside a hidden row.
    // HexArgb writes the alpha into the colour, so opacity 0 gives #00 plus the six colour digits;
    // the default name() would drop it.
    if (tactil) {
        QColor c = TolvanColorsX::colors(this).textoSecundario;
        c.setAlphaF(r.opacidadDeCancelar);
        cancelarTactil_->setStyleSheet(QStringLiteral("color: %1").arg(c.name(QColor::HexArgb)));
    }
    // Must come before colocarCandado, which reads the response back from the lock to find its
    // height.
    static_cast<PistaDeCandado*>(candado_.data())->setRespuesta(r);
    // Once on the window, the lock is not hidden along with the composer, so isVisible is asked
    // explicitly. When the recording gets locked the stack leaves the entry row, and the hint goes
    // with it.
    candado_->setVisible(tactil && pilaDeFilas_->currentWidget() == filaEntrada_ && isVisible());
    colocarCandado();

    boton_->setModo(modoDelBoton(campo_->toPlainText()), g.isRecording, g.isCancelled, desktopMode_);
}

// Works out the mode from the text at the moment of the click, and sending comes first. Otherwise
// a desktop click starts or stops the recording by turns, while a touch tap only emits
// onRecordNote, since there recording hangs on the long press.
void ChatInputArea::alTocarBoton() {
    const ModoDelBoton modo = modoDelBoton(campo_->toPlainText());
    if (modo == ModoDelBoton::enviar) {
        Q_EMIT onSend();
    } else if (!desktopMode_) {
        Q_EMIT onRecordNote();
    } else if (grabacion_.isRecording) {
        Q_EMIT onStopRecording();
    } else {
        Q_EMIT onStartRecording();
    }
}

// Gathers the key, its modifiers and the composer's state into a plain struct and leaves the
// choice to decidirTecla. Returning true swallows the key, false lets the field handle it.
// Releases are judged as well as presses.
bool ChatInputArea::eventFilter(QObject* objeto, QEvent* event) {
    if (objeto != campo_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
        return QWidget::eventFilter(objeto, event);
    }
    auto* k = static_cast<QKeyEvent*>(event);
    EntradaDeTecla e;
    e.tecla = k->key();
    // Ctrl and Meta count alike. On macOS Qt reports Command as ControlModifier and the Control
    // key as MetaModifier, so both work there.
    e.control = k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    e.shift = k->modifiers() & Qt::ShiftModifier;
    e.teclado = k->modifiers() & Qt::KeypadModifier;
    e.repetida = k->isAutoRepeat();
    e.soltada = event->type() == QEvent::KeyRelease;
    e.desktopMode = desktopMode_;
    e.textoEnBlanco = campo_->toPlainText().trimmed().isEmpty();
    e.sugerenciasVisibles = sugerenciasVisibles_;
    const AccionDeTecla accion = decidirTecla(e);
    switch (accion) {
        case AccionDeTecla::enviar:
            Q_EMIT onSend();
            return true;
        case AccionDeTecla::tragar:
            return true;
        case AccionDeTecla::buscarImagen:
            // The search answers later through onPasteImage. The key still reaches the field, so
            // pasting text works as usual.
            buscarImagenPegada();
            return false;
        case AccionDeTecla::pasar: {
            // Every other Enter inserts a plain line feed (the field would insert a line
            // separator for Shift+Enter).
            const bool enter = e.tecla == Qt::Key_Return || e.tecla == Qt::Key_Enter;
            if (enter && !e.soltada && !(k->modifiers() & Qt::ControlModifier)) {
                // Inserting through the cursor replaces a selection, as typing would. It bypasses
                // the field's own key handling, so scrolling to the caret has to be asked for.
                campo_->textCursor().insertText(QStringLiteral("\n"));
                campo_->ensureCursorVisible();
                return true;
            }
            return false;
        }
        // The suggestion list's keys end here and are swallowed, so the caret stays put while the
        // highlight moves. A new AccionDeTecla without its own case would also leave through this
        // signal.
        default:
            Q_EMIT teclaDeSugerencias(accion);
            return true;
    }
}

// The returned task is dropped, yet the QCoro coroutine still runs to its end; the QPointer covers
// this widget dying first.
void ChatInputArea::buscarImagenPegada() { buscarImagenEnElPortapapeles(QPointer<ChatInputArea>(this)); }

void ChatInputArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) actualizarColores();
}

// Colours are baked into icons, style sheets and the field's palette, so a theme change shows only
// after this has run again.
void ChatInputArea::actualizarColores() {
    const TolvanColors c = TolvanColorsX::colors(this);
    adjuntar_->setIcon(iconoDelCompositor(IconoDelCompositor::clip, narrow_ ? 22 : 20, c.textoSecundario));
    adjuntar_->setIconSize(QSize(narrow_ ? 22 : 20, narrow_ ? 22 : 20));
    emoji_->setIcon(iconoDelCompositor(IconoDelCompositor::carita, narrow_ ? 22 : 20, c.textoSecundario));
    emoji_->setIconSize(QSize(narrow_ ? 22 : 20, narrow_ ? 22 : 20));
    const QString etiquetaEmoji = narrow_ ? QStringLiteral("Emojis y stickers") : QStringLiteral("Emojis");
    emoji_->setToolTip(etiquetaEmoji);
    emoji_->setAccessibleName(etiquetaEmoji);
    cancelarEscritorio_->setIcon(iconoDelCompositor(IconoDelCompositor::cerrar, 16, c.textoSecundario));
    cancelarEscritorio_->setStyleSheet(QStringLiteral("color: %1; padding: 0 8px").arg(c.textoSecundario.name()));
    const QString tinta = QStringLiteral("color: %1").arg(c.texto.name());
    for (QLabel* l : {tiempo_, tiempoBloqueada_, tiempoVistaPrevia_}) l->setStyleSheet(tinta);
    QPalette pal = campo_->palette();
    pal.setColor(QPalette::Text, c.texto);
    pal.setColor(QPalette::PlaceholderText, c.textoSecundario);
    pal.setColor(QPalette::Base, Qt::transparent);
    campo_->setPalette(pal);
}

// The lock is placed in window coordinates and no layout moves it, so it has to be carried along
// here; moveEvent does the same when the composer shifts.
void ChatInputArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    colocarCandado();
}

void ChatInputArea::colocarCandado() {
    // The lock floats above the composer, over whatever lies there: it lives on the window.
    QWidget* ventana = window();
    // setParent hides a widget, so its visibility is read first and restored after; isVisibleTo
    // gives the lock's own setting even while the window is hidden. If the composer is itself the
    // window, the lock stays its child.
    if (ventana != this && candado_->parentWidget() != ventana) {
        const bool visible = candado_->isVisibleTo(candado_->parentWidget());
        candado_->setParent(ventana);
        candado_->setVisible(visible);
    }
    const RespuestaAlArrastre r = static_cast<PistaDeCandado*>(candado_.data())->respuesta();
    // Works back from the composer's bottom right corner. With that corner at 800, 600, a lock of
    // 42 by 80 and altoDelCandado 70.9, x is 800 - 21 - 42 = 737 and y is 600 - 70 - 80 = 450, as
    // the cast cuts the fraction.
    const QPoint abajoDerecha = mapTo(ventana, QPoint(width(), height()));
    candado_->move(abajoDerecha.x() - 21 - candado_->width(),
                   abajoDerecha.y() - static_cast<int>(r.altoDelCandado) - candado_->height());
    candado_->raise();
}

// Once on the window, the lock is no longer deleted with this widget's children, so it is deleted
// here; while still a child it is left to QWidget. If the window destroyed it first, the QPointer
// is already null.
ChatInputArea::~ChatInputArea() {
    if (candado_ && candado_->parentWidget() != this) delete candado_;
}

// actualizar keeps the lock hidden while the composer is not visible, so it runs again now that
// the lock may appear.
void ChatInputArea::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    actualizar();
}

// The null check matters during teardown, when the window may have deleted the lock before this
// widget is hidden.
void ChatInputArea::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (candado_) candado_->hide();
}

void ChatInputArea::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    colocarCandado();
}

}  // namespace tolvan
