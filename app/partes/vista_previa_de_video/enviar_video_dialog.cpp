/*
 * Builds a full-window composer for sending one video and keeps its state until the user sends or
 * cancels. The constructor builds the widgets and then starts the player, whose preparation ends
 * asynchronously in alPreparar or alFallar. From there, player signals, strip handles and keys
 * change a small shared state (_listo, _error, _inicio, _fin), and mostrarEstado redraws the
 * widgets from it and lays them out again through resizeEvent. A preview that fails does not block
 * sending; the video then goes out whole. Both sending and cancelling end in cerrarCon, which
 * emits the result once and schedules the dialog's deletion.
 */
#include "partes/vista_previa_de_video/enviar_video_dialog.h"

#include "core/ui/iconos/icono.h"

#include "core/log.h"
#include "core/media/reglas_de_envio_de_video.h"
#include "core/texto_de_error.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/dialogs/cuadros_de_video.h"
#include "partes/vista_previa_de_video/reproductor_de_previa.h"
#include "partes/vista_previa_de_video/tira_de_recorte.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {
namespace {

constexpr int kAnchoDeRecorte = 720;
constexpr int kAnchoDelPie = 640;
// In milliseconds: pressing play this close to the end bound starts over instead of playing a
// barely visible remainder.
constexpr qint64 kMargenAlFinal = 150;

QToolButton* botonBlanco(QWidget* parent, NombreDeIcono icono, const QString& ayuda, const char* clave) {
    auto* b = new QToolButton(parent);
    b->setIcon(tolvan::icono(icono, QColor(Qt::white)));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setObjectName(QString::fromLatin1(clave));
    b->setFixedSize(44, 44);
    // Without focus of its own, a click on the button leaves the keyboard where it was, normally
    // in the caption.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(255,255,255,20); color: white; border: none;"
                       " border-radius: 22px; font-size: 18px; }"));
    return b;
}

QLabel* etiqueta(QWidget* parent, const char* clave, const QString& estilo) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(clave));
    // The transparent background goes first so that a style passed in can still override it, as
    // the badge does with its dark circle.
    l->setStyleSheet(QStringLiteral("background: transparent; ") + estilo);
    return l;
}

// Prepares the player; the composer may be gone when it answers.
QCoro::Task<void> preparar(QPointer<EnviarVideoDialog> dialogo, ReproductorDePrevia* reproductor,
                           std::weak_ptr<bool> vida, std::function<void()> alListo,
                           std::function<void(QString)> alFallar) {
    // The callbacks run only after both checks. The destructor resets vida_ first, so the weak
    // pointer expires even before QObject's own teardown clears the QPointer. The arguments are
    // taken by value because the coroutine can outlive the call that started it.
    try {
        auto tarea = reproductor->preparar();
        co_await std::move(tarea);
    } catch (...) {
        const QString error = textoDeError(std::current_exception());
        if (!vida.expired() && dialogo) alFallar(error);
        co_return;
    }
    if (!vida.expired() && dialogo) alListo();
}

}  // namespace

EnviarVideoDialog::FabricaDeReproductor& EnviarVideoDialog::crearReproductor() {
    // The caller gets a reference to the stored function, so assigning to it replaces the player
    // for dialogs opened later. An empty function or a null player is accepted and handled in
    // _abrir.
    static FabricaDeReproductor f = [](const QString& ruta) { return crearReproductorDePrevia(ruta); };
    return f;
}

EnviarVideoDialog::FuenteDeCuadros& EnviarVideoDialog::sacarCuadros() {
    // By default the video part takes them, 112 pixels high: the strip's 56 at twice the density.
    static FuenteDeCuadros f = [](const QString& ruta, int cuantos, QObject* contexto,
                                  std::function<void(QByteArray)> alLlegar) {
        sacarCuadrosDeLaParte(ruta, cuantos, 112, contexto, std::move(alLlegar));
    };
    return f;
}

EnviarVideoDialog::EnviarVideoDialog(QString ruta, QString nombre, std::optional<qint64> pesoEnBytes,
                                     QString textoInicial, QWidget* ventana)
    : QWidget(ventana), ruta_(std::move(ruta)), nombre_(std::move(nombre)), peso_(pesoEnBytes) {
    setObjectName(QStringLiteral("enviar-video"));
    setFocusPolicy(Qt::StrongFocus);
    if (ventana) {
        setGeometry(ventana->rect());
        // Watches the window's resizes so that the dialog keeps covering it; see eventFilter.
        ventana->installEventFilter(this);
    }
    // The widgets must exist before the text is set: setPlainText fires textChanged, which runs
    // resizeEvent, and that reads nearly all of them. mostrarEstado comes last so that it also
    // shows an error left by _abrir.
    armar();
    pie_->setPlainText(textoInicial);
    _abrir();
    mostrarEstado();
}

EnviarVideoDialog::~EnviarVideoDialog() {
    // Expires the weak pointer held by a pending preparar, so its callbacks are skipped from here
    // on.
    vida_.reset();
    // The player is a member and is destroyed after this body, when members declared later are
    // already gone. A signal it sent during that time would run _alAvanzar on a half-destroyed
    // dialog.
    if (_reproductor) disconnect(_reproductor.get(), nullptr, this, nullptr);
}

// Long: one straight build of the dialog: preview, trim strip, caption and buttons, top to bottom
// in the order it shows.
void EnviarVideoDialog::armar() {
    const TolvanColors c = TolvanColorsX::colors(this);
    cerrar_ = botonBlanco(this, "close", QStringLiteral("Cancelar"), "enviar-video-cerrar");
    connect(cerrar_, &QToolButton::clicked, this, &EnviarVideoDialog::cerrar);
    nombreVista_ =
        etiqueta(this, "enviar-video-nombre", QStringLiteral("color: white; font-size: 14pt; font-weight: 600;"));
    datos_ = etiqueta(this, "enviar-video-datos", QStringLiteral("color: rgba(255,255,255,179); font-size: 12.5pt;"));

    // Stands in for the preview when it cannot be shown: a film icon, the reason, and a note that
    // the video can still be sent.
    sinVista_ = new QWidget(this);
    sinVista_->setObjectName(QStringLiteral("enviar-video-sin-vista"));
    auto* columna = new QVBoxLayout(sinVista_);
    columna->setSpacing(0);
    auto* pelicula = etiqueta(sinVista_, "enviar-video-pelicula", QStringLiteral("color: white; font-size: 48px;"));
    pelicula->setPixmap(icono("movie", QColor(Qt::white)).pixmap(48, 48));
    pelicula->setAlignment(Qt::AlignCenter);
    columna->addWidget(pelicula);
    columna->addSpacing(12);
    errorVista_ = etiqueta(sinVista_, "enviar-video-error", QStringLiteral("color: rgba(255,255,255,217);"));
    errorVista_->setAlignment(Qt::AlignCenter);
    errorVista_->setWordWrap(true);
    columna->addWidget(errorVista_);
    columna->addSpacing(4);
    auto* igual = etiqueta(sinVista_, "enviar-video-igual", QStringLiteral("color: rgba(255,255,255,153);"));
    igual->setText(QStringLiteral("Lo podés enviar igual, completo."));
    igual->setAlignment(Qt::AlignCenter);
    columna->addWidget(igual);

    insignia_ = etiqueta(this, "enviar-video-insignia",
                         QStringLiteral("color: white; font-size: 30px; background: rgba(0,0,0,140);"
                                        " border-radius: 32px;"));
    insignia_->setPixmap(icono("play_arrow", QColor(Qt::white)).pixmap(36, 36));
    insignia_->setAlignment(Qt::AlignCenter);
    insignia_->setFixedSize(64, 64);
    // Lets clicks on the badge through to the video under it, where eventFilter turns them into
    // play or pause.
    insignia_->setAttribute(Qt::WA_TransparentForMouseEvents);

    reproducir_ = botonBlanco(this, "play_arrow", QStringLiteral("Reproducir"), "enviar-video-reproducir");
    connect(reproducir_, &QToolButton::clicked, this, &EnviarVideoDialog::_alternar);
    tira_ = new TiraDeRecorte(this);
    tira_->setObjectName(QStringLiteral("enviar-video-recorte"));
    tira_->setColores(c.acento, c.sobreAcento);
    connect(tira_, &TiraDeRecorte::alCambiar, this, &EnviarVideoDialog::_alMoverManijas);
    // Pauses before seeking, so the picture stays on the chosen point instead of running on from
    // it.
    connect(tira_, &TiraDeRecorte::irA, this, [this](qint64 ms) {
        if (!_reproductor) return;
        _reproductor->pausar();
        _reproductor->irA(ms);
    });
    posicion_ =
        etiqueta(this, "enviar-video-posicion",
                 QStringLiteral("color: rgba(255,255,255,217); font-size: 12.5pt; font-feature-settings: tnum;"));
    posicion_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The same 52 pixels that resizeEvent reserves at the right end of the strip's row; change
    // both together. A fixed width also keeps the strip from shifting as the time changes.
    posicion_->setFixedWidth(52);
    tramo_ = etiqueta(this, "enviar-video-tramo", QString());
    tramo_->setAlignment(Qt::AlignCenter);
    pesaDemasiado_ = etiqueta(this, "enviar-video-pesa-demasiado",
                              QStringLiteral("color: %1; font-size: 12.5pt;").arg(c.peligro.name()));
    pesaDemasiado_->setAlignment(Qt::AlignCenter);
    pesaDemasiado_->setWordWrap(true);
    avisoPie_ = etiqueta(this, "enviar-video-aviso", QStringLiteral("color: %1;").arg(c.peligro.name()));
    avisoPie_->setAlignment(Qt::AlignCenter);

    pie_ = new QPlainTextEdit(this);
    pie_->setObjectName(QStringLiteral("enviar-video-pie"));
    pie_->setPlaceholderText(QStringLiteral("Agregá un comentario"));
    // Needed to catch Return and Escape before the text box handles them.
    pie_->installEventFilter(this);
    pie_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: white; font-size: 15pt; background: transparent;"
                                       " border: 1px solid rgba(255,255,255,46); border-radius: 28px;"
                                       " padding: 8px 14px; selection-background-color: %1; }"
                                       "QPlainTextEdit:focus { border-color: %1; }")
                            .arg(c.acento.name()));
    // The caption's height follows its line count, so each edit lays out the dialog again.
    // resizeEvent ignores its argument, which makes the null event valid.
    connect(pie_, &QPlainTextEdit::textChanged, this, [this] { resizeEvent(nullptr); });
    enviar_ = new QToolButton(this);
    enviar_->setObjectName(QStringLiteral("enviar-video-enviar"));
    enviar_->setIcon(icono("send", RanuraDeColor::sobreAcento, enviar_));
    enviar_->setIconSize(QSize(24, 24));
    enviar_->setToolTip(QStringLiteral("Enviar"));
    enviar_->setAccessibleName(QStringLiteral("Enviar"));
    enviar_->setFixedSize(56, 56);
    enviar_->setFocusPolicy(Qt::NoFocus);
    enviar_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 28px;"
                                          " font-size: 22px; } QToolButton:disabled { background: rgba(255,255,255,31);"
                                          " color: rgba(255,255,255,77); }")
                               .arg(c.acento.name(), c.sobreAcento.name()));
    connect(enviar_, &QToolButton::clicked, this, &EnviarVideoDialog::_enviar);
}

void EnviarVideoDialog::_abrir() {
    // Both an empty factory and a null player mean that there is no preview. The error is only
    // stored here, since the constructor calls mostrarEstado right after.
    _reproductor = crearReproductor() ? crearReproductor()(ruta_) : nullptr;
    if (!_reproductor) {
        _error = QStringLiteral("En este equipo no se puede reproducir el video antes de enviarlo.");
        return;
    }
    // The callbacks use yo without checking it because preparar has already made sure that the
    // dialog is alive before calling them.
    QPointer<EnviarVideoDialog> yo(this);
    preparar(
        this, _reproductor.get(), vida_, [yo] { yo->alPreparar(); }, [yo](QString e) { yo->alFallar(e); });
}

void EnviarVideoDialog::alPreparar() {
    video_ = _reproductor->vista(this);
    video_->setObjectName(QStringLiteral("enviar-video-vista"));
    video_->installEventFilter(this);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    video_->show();
    // The video was created after the badge and would otherwise be stacked on top of it.
    insignia_->raise();
    connect(_reproductor.get(), &ReproductorDePrevia::cambiado, this, &EnviarVideoDialog::_alAvanzar);
    // Must be set before _pedirCuadros, which gives up while _sePuedeRecortar is false. With _fin
    // at the full duration and _inicio at 0, the video starts out untrimmed.
    _listo = true;
    _fin = _reproductor->duracion();
    _pedirCuadros();
    mostrarEstado();
}

void EnviarVideoDialog::alFallar(const QString& error) {
    // The technical cause goes to the log; the user gets a fixed sentence.
    logLine("video", QStringLiteral("la vista previa no abrió: ") + error);
    _error = QStringLiteral("No se pudo abrir la vista previa de este video.");
    mostrarEstado();
}

// Zero without a player, which also rules out trimming in the checks below.
qint64 EnviarVideoDialog::_duracion() const { return _reproductor ? _reproductor->duracion() : 0; }
bool EnviarVideoDialog::_sePuedeRecortar() const { return _listo && _duracion() >= kDuracionMinimaParaRecortar; }
// With a 10000 ms video, bounds 0 to 10000 are not a trim, while 0 to 8000 or 500 to 10000 are.
bool EnviarVideoDialog::_recortado() const { return _sePuedeRecortar() && (_inicio > 0 || _fin < _duracion()); }
bool EnviarVideoDialog::_pesaDemasiado() const { return pesaDemasiado(peso_); }

void EnviarVideoDialog::_pedirCuadros() {
    if (!_sePuedeRecortar()) return;
    const double ancho = window() ? window()->width() : width();
    // The number of cells is settled once, from the window's width at this moment and the video's
    // proportions; later resizes do not ask for new frames.
    _cuantosCuadros = cuantosCuadros(ancho, _reproductor->proporcion());
    QPointer<EnviarVideoDialog> yo(this);
    if (sacarCuadros())
        sacarCuadros()(ruta_, _cuantosCuadros, this, [yo](QByteArray bytes) {
            // A closed dialog lives on until deleteLater takes effect, so frames may still arrive
            // for it.
            if (!yo || yo->cerrado_) return;
            // Bytes that cannot be decoded give a null image, which is still added, so the
            // following frames keep their cells.
            yo->_cuadros.push_back(QImage::fromData(bytes));
            yo->tira_->setCuadros(yo->_cuadros, yo->_cuantosCuadros);
        });
}

void EnviarVideoDialog::_alAvanzar() {
    if (!_reproductor) return;
    // Playback stops at the end bound and returns to the start: with bounds 2000 to 8000, a
    // position of 8010 pauses and seeks to 2000. The check for playing matters because dragging
    // the end handle leaves the paused player at _fin, and without it the picture would jump back
    // to the start.
    if (_sePuedeRecortar() && _reproductor->reproduciendo() && _reproductor->posicion() >= _fin) {
        _reproductor->pausar();
        _reproductor->irA(_inicio);
    }
    mostrarEstado();
}

void EnviarVideoDialog::_alternar() {
    if (!_reproductor || !_listo) return;
    if (_reproductor->reproduciendo()) {
        _reproductor->pausar();
        return;
    }
    const qint64 p = _reproductor->posicion();
    // With bounds 2000 to 8000, play resumes from 7849 but starts over from 7850, and also from a
    // point before 2000. A video too short to trim starts over only once its whole duration has
    // been reached.
    const bool volver = _sePuedeRecortar() ? (p < _inicio || p >= _fin || p >= _fin - kMargenAlFinal)
                                           : (_duracion() > 0 && p >= _duracion());
    if (volver) _reproductor->irA(_inicio);
    _reproductor->reproducir();
}

void EnviarVideoDialog::_alMoverManijas(double inicio, double fin) {
    // The previous start is passed along with the new bounds, and the result tells which handle
    // moved. The paused preview then seeks to that bound, so the user sees the frame where the cut
    // falls.
    const LimitesDeRecorte l = alMoverManijas(_inicio, inicio, fin);
    _inicio = l.inicio;
    _fin = l.fin;
    if (_reproductor) {
        _reproductor->pausar();
        _reproductor->irA(l.movioInicio ? _inicio : _fin);
    }
    mostrarEstado();
}

void EnviarVideoDialog::_enviar() {
    // The weight is checked here as well as on the button, because Return in the caption gets here
    // without going through the disabled button.
    if (_pesaDemasiado() || cerrado_) return;
    const QString texto = pie_->toPlainText().trimmed();
    // Over-long captions wait for the length prompt of the composers; until then they are
    // not sent cut short behind the user's back.
    if (texto.size() > kLargoMaximo) {
        avisoDelPie_ = QStringLiteral("El comentario es demasiado largo para enviarlo.");
        mostrarEstado();
        return;
    }
    if (_reproductor) _reproductor->pausar();
    VideoAEnviar r;
    r.pie = texto;
    // Untrimmed videos leave both bounds unset. For 10000 ms, a trim of 0 to 8000 sends the start
    // 0 and the end 8000, while 3000 to 10000 sends just the start, leaving the end open.
    if (_recortado()) {
        r.recorteDesdeMs = _inicio;
        if (_fin < _duracion()) r.recorteHastaMs = _fin;
    }
    cerrarCon(r);
}

void EnviarVideoDialog::cerrar() { cerrarCon(std::nullopt); }

void EnviarVideoDialog::cerrarCon(std::optional<VideoAEnviar> resultado) {
    // Keeps terminado to a single emission, even if sending and cancelling both arrive before the
    // dialog is deleted.
    if (cerrado_) return;
    cerrado_ = true;
    if (_reproductor) _reproductor->pausar();
    hide();
    Q_EMIT terminado(std::move(resultado));
    // Deletion is deferred because this runs inside signals and event filters of the dialog's own
    // children, which are still on the call stack.
    deleteLater();
}

void EnviarVideoDialog::mostrarEstado() {
    // Sets the full name; the resizeEvent call at the end shortens it to the width available.
    nombreVista_->setText(nombre_);
    QStringList datos;
    if (peso_) datos << formatoDePeso(*peso_);
    if (_listo && _duracion() > 0) datos << formatoDeDuracion(_duracion());
    datos_->setText(datos.join(QStringLiteral(" · ")));
    datos_->setVisible(!datos.isEmpty());
    sinVista_->setVisible(_error.has_value());
    errorVista_->setText(_error.value_or(QString()));
    if (video_) video_->setVisible(_listo && !_error);
    const bool reproduciendo = _reproductor && _listo && _reproductor->reproduciendo();
    insignia_->setVisible(_listo && !_error && !reproduciendo);

    // True only after alPreparar has set _listo, so the player can be used without a null check
    // inside the block below.
    const bool recorte = _sePuedeRecortar();
    for (QWidget* w : {static_cast<QWidget*>(reproducir_), static_cast<QWidget*>(tira_),
                       static_cast<QWidget*>(posicion_), static_cast<QWidget*>(tramo_)})
        w->setVisible(recorte);
    if (recorte) {
        const TolvanColors c = TolvanColorsX::colors(this);
        reproducir_->setIcon(
            icono(reproduciendo ? NombreDeIcono("pause") : NombreDeIcono("play_arrow"), QColor(Qt::white)));
        reproducir_->setToolTip(reproduciendo ? QStringLiteral("Pausar") : QStringLiteral("Reproducir"));
        reproducir_->setAccessibleName(reproducir_->toolTip());
        tira_->setDuracion(_duracion());
        tira_->setLimites(_inicio, _fin);
        tira_->setPosicion(_reproductor->posicion());
        posicion_->setText(formatoDeDuracion(_reproductor->posicion()));
        if (_recortado()) {
            tramo_->setText(QStringLiteral("De %1 a %2 · se envían %3 de %4")
                                .arg(formatoDeDuracion(_inicio), formatoDeDuracion(_fin),
                                     formatoDeDuracion(_fin - _inicio), formatoDeDuracion(_duracion())));
            tramo_->setStyleSheet(QStringLiteral("color: %1; font-size: 12.5pt;").arg(c.acento.name()));
        } else {
            tramo_->setText(QStringLiteral("Se envía completo (%1). Arrastrá las barras para acortarlo.")
                                .arg(formatoDeDuracion(_duracion())));
            tramo_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 12.5pt;"));
        }
    }
    pesaDemasiado_->setVisible(_pesaDemasiado());
    if (peso_)
        pesaDemasiado_->setText(QStringLiteral("Este video pesa %1 y el máximo es %2: no se puede enviar.")
                                    .arg(formatoDePeso(*peso_), formatoDePeso(kPesoMaximoDeVideo)));
    avisoPie_->setVisible(avisoDelPie_.has_value());
    avisoPie_->setText(avisoDelPie_.value_or(QString()));
    enviar_->setEnabled(!_pesaDemasiado());
    // Must follow all the visibility and text changes above, since the layout gives space only to
    // rows that are not hidden and measures their current text.
    resizeEvent(nullptr);
    update();
}

QRectF EnviarVideoDialog::rectDeVista() const {
    // Adds up the height taken below the preview, mirroring the stack that resizeEvent builds
    // upwards from the bottom; a change in one must be made in the other. It reads the caption's
    // current height, so the caption has to be placed first.
    double abajo = 16 + pie_->height() + 16;
    // isHidden is used rather than isVisible because isVisible is also false for each child while
    // the dialog itself has not been shown.
    if (!avisoPie_->isHidden()) abajo += avisoPie_->sizeHint().height() + 8;
    if (!pesaDemasiado_->isHidden()) abajo += pesaDemasiado_->heightForWidth(width() - 32) + 8;
    if (_sePuedeRecortar()) abajo += 16 + 56 + 8 + tramo_->sizeHint().height();
    const QRectF area(16, 68 + 8, width() - 32, height() - 68 - 8 - abajo);
    // A window too small to leave room gives an empty rectangle instead of a negative size.
    if (area.width() <= 0 || area.height() <= 0) return {};
    if (!_listo || _error) return area;
    // An unknown proportion falls back to 16:9. In an 800 by 600 window with a 56-pixel caption
    // and no other rows, the area is 768 by 436, and a 16:9 video fits in it at 768 by 432,
    // centred.
    const double r = _reproductor->proporcion() > 0 ? _reproductor->proporcion() : 16.0 / 9.0;
    const QSizeF tam = QSizeF(r, 1).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(tam.width() / 2, tam.height() / 2), tam);
}

void EnviarVideoDialog::resizeEvent(QResizeEvent*) {
    cerrar_->move(12, 12);
    // The name moves down to 22 when there is no data row beneath it. The 80 pixels are the 68 on
    // the left plus 12 on the right.
    nombreVista_->setGeometry(68, datos_->isHidden() ? 22 : 12, std::max(0, width() - 80), 22);
    // Shortens from nombre_, not from the label's current text, so the name grows back when the
    // window widens.
    nombreVista_->setText(nombreVista_->fontMetrics().elidedText(nombre_, Qt::ElideRight, nombreVista_->width()));
    datos_->setGeometry(68, 36, std::max(0, width() - 80), 20);

    // The caption grows from one to five lines. With a line spacing of 20, one line gives the
    // minimum of 56, three give 80, and five or more give 120.
    const int lineas = std::clamp(pie_->document()->lineCount(), 1, 5);
    const int alto = std::max(56, 20 + lineas * pie_->fontMetrics().lineSpacing());
    // The caption, a gap of 12 and the 56-pixel send button are centred as one group. At 800 wide,
    // the caption takes 640 from x 46 and the button spans 698 to 754, leaving 46 on each side.
    const int anchoPie = std::min(kAnchoDelPie, width() - 32 - 12 - 56);
    const int xPie = (width() - (anchoPie + 12 + 56)) / 2;
    pie_->setGeometry(xPie, height() - 16 - alto, anchoPie, alto);
    enviar_->move(xPie + anchoPie + 12, height() - 16 - 56);
    // From here y climbs: each visible row subtracts its height, is placed, and then leaves its
    // gap for the next one above.
    int y = pie_->y() - 16;
    if (!avisoPie_->isHidden()) {
        y -= avisoPie_->sizeHint().height();
        avisoPie_->setGeometry(16, y, width() - 32, avisoPie_->sizeHint().height());
        y -= 8;
    }
    if (!pesaDemasiado_->isHidden()) {
        const int h = pesaDemasiado_->heightForWidth(width() - 32);
        y -= h;
        pesaDemasiado_->setGeometry(16, y, width() - 32, h);
        y -= 8;
    }
    if (_sePuedeRecortar()) {
        const int ancho = std::min(kAnchoDeRecorte, width() - 32);
        const int x = (width() - ancho) / 2;
        const int hTramo = tramo_->sizeHint().height();
        y -= hTramo;
        tramo_->setGeometry(x, y, ancho, hTramo);
        y -= 8 + 56;
        // The 6 pixels centre the 44-pixel button in the 56-pixel row. At 800 wide the row is 720
        // from x 40: button to 84, strip from 92 to 700, time from 708 to 760.
        reproducir_->move(x, y + 6);
        tira_->setGeometry(x + 44 + 8, y, ancho - 44 - 8 - 8 - 52, 56);
        posicion_->setGeometry(x + ancho - 52, y, 52, 56);
    }
    // Called after the caption has its new geometry, because rectDeVista depends on its height.
    const QRectF vista = rectDeVista();
    sinVista_->setGeometry(vista.toRect());
    if (video_) {
        video_->setGeometry(vista.toRect());
        QPainterPath redondeado;
        redondeado.addRoundedRect(QRectF(QPointF(0, 0), vista.size()), 16, 16);
        // The mask clips the video widget to rounded corners; it is in the widget's own
        // coordinates, hence the origin at 0, 0, and has to be rebuilt for each size.
        video_->setMask(QRegion(redondeado.toFillPolygon().toPolygon()));
    }
    insignia_->move(int(vista.center().x()) - 32, int(vista.center().y()) - 32);
}

void EnviarVideoDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!_listo && !_error) {
        // Opening: a ring in the accent.
        const QRectF vista = rectDeVista();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TolvanColorsX::colors(this).acento, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, and negative spans run clockwise: this one
        // starts at twelve o'clock and ends at nine, leaving the upper left quarter open.
        p.drawArc(QRectF(vista.center() - QPointF(14, 14), QSizeF(28, 28)), 90 * 16, -270 * 16);
    }
}

void EnviarVideoDialog::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

bool EnviarVideoDialog::eventFilter(QObject* objeto, QEvent* evento) {
    // The event is not consumed, so the window still handles its own resize.
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (objeto == video_ && evento->type() == QEvent::MouseButtonRelease) {
        _alternar();
        return true;
    }
    if (objeto == pie_ && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Return sends, while Shift+Return goes on to the text box and breaks the line.
        if (tecla->key() == Qt::Key_Return && !(tecla->modifiers() & Qt::ShiftModifier)) {
            _enviar();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            cerrar();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace tolvan
