/*
 * Shows a strip of photos with ways to add one from files, the clipboard, the camera or the
 * screen. Every source ends in agregar, which keeps the bytes in enCurso_ as a pending thumbnail
 * while the destination answers and then drops them; the stored photo arrives through ponerFotos.
 * Changes to either list rebuild all the widgets, through a request put off to the event loop.
 * Without a destination the strip only views and copies. The coroutines hold a QPointer to the
 * strip and test it after a wait before touching members, since the widget may be gone by then.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_fotos.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/multimedia/services/screenshot_service.h"
#include "features/workspace/domain/models/adjunto_de_imagen.h"
#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_camara.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/piezas_de_hito.h"
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tolvan {

namespace {

// When no Toaster is found for `w` the message is dropped, so callers need not check for one.
void avisoDeError(QWidget* w, const QString& texto, const QString& descripcion = {}) {
    const std::optional<Toaster> t = Toaster::maybeOf(w);
    if (!t) return;
    OpcionesDeToast o;
    o.error = true;
    o.descripcion = descripcion;
    o.duracion = 6000;
    Toaster toaster = *t;
    toaster.mostrar(texto, o);
}

// A button whose one-line label is cut with an ellipsis to the room its width leaves after
// the padding and the icon; it may be narrowed down to its icon.
class BotonQueSeAcorta : public QPushButton {
public:
    // The whole label stays in completo_ because text() holds the cut version once the button has
    // been narrowed.
    BotonQueSeAcorta(const QIcon& icono, const QString& texto, QWidget* padre)
        : QPushButton(icono, texto, padre), completo_(texto) {
        setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    }
    QSize sizeHint() const override {
        // As wide as the whole label wants, whatever it shows now.
        QSize s = QPushButton::sizeHint();
        // Swaps the width of the shown text for that of the whole one: with a 90 px label cut to
        // 40 px, the hint grows by 50. Because the hint doesn't depend on the cut, shortening the
        // label never makes the layout offer less room next time.
        s.rwidth() += fontMetrics().horizontalAdvance(completo_) - fontMetrics().horizontalAdvance(text());
        return s;
    }
    // The width leaves the label out entirely, which is what lets a layout squeeze the button down
    // to its icon.
    QSize minimumSizeHint() const override { return {alrededor(), QPushButton::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        acortar();
    }
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        // A new font or style changes the text width or the padding without any resize, so the cut
        // has to be worked out again here.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) acortar();
    }

private:
    // What the button takes beside its label: padding, frame, the icon and its spacing.
    int alrededor() const {
        QStyleOptionButton opcion;
        initStyleOption(&opcion);
        // The style is asked for the size of a button without text; what it adds to the icon is
        // the padding and frame.
        opcion.text.clear();
        const QSize icono = icon().isNull() ? QSize() : iconSize();
        // A 20 px icon counts as 24 px with its gap. Without an icon the size is invalid, with
        // height -1, so the maximum falls back to the font height.
        const QSize contenido(icono.isValid() ? icono.width() + 4 : 0, std::max(icono.height(), fontMetrics().height()));
        return style()->sizeFromContents(QStyle::CT_PushButton, &opcion, contenido, this).width();
    }
    void acortar() {
        // With a width of 120 and 44 taken around the label, 76 px are left for text; a button
        // narrower than its surroundings gets 0 rather than a negative width.
        const int lugar = std::max(0, width() - alrededor());
        const QString visible = fontMetrics().elidedText(completo_, Qt::ElideRight, lugar);
        // setText asks for a new layout pass, so it is skipped when the cut comes out the same.
        if (visible != text()) setText(visible);
    }

    const QString completo_;
};

// Empty fields of the photo are not copied, so the attachment keeps its default for them instead
// of an empty value.
AdjuntoDeImagen adjuntoDe(const FotoVisible& f) {
    AdjuntoDeImagen a;
    if (!f.id.isEmpty()) a.id = f.id;
    if (!f.bytes.isEmpty()) a.bytes = f.bytes;
    if (!f.mediaUrl.isEmpty()) a.mediaUrl = f.mediaUrl;
    return a;
}

// `_Miniatura`: the photo in a square with 12 px corners; a pending one is veiled with a ring
// and takes no tap; removal in the top-right corner when the strip removes.
class Miniatura : public QWidget {
public:
    Miniatura(const FotoVisible& foto, int lado, bool pendiente, bool conQuitar, QWidget* parent)
        : QWidget(parent), pendiente_(pendiente) {
        setFixedSize(lado, lado);
        imagen_ = new ImagenDeAdjunto(this);
        imagen_->setGeometry(rect());
        // The image covers the whole square; letting the mouse through is what brings the taps to
        // this widget's own mouseReleaseEvent.
        imagen_->setAttribute(Qt::WA_TransparentForMouseEvents);
        imagen_->mostrar(adjuntoDe(foto), QSizeF(lado, lado));
        QPainterPath forma;
        forma.addRoundedRect(QRectF(rect()), 12, 12);
        // The mask clips the child image too, which rounded painting in this widget could not do.
        // Clicks in the cut corners also miss the thumbnail.
        setMask(QRegion(forma.toFillPolygon().toPolygon()));
        if (!pendiente) setCursor(Qt::PointingHandCursor);
        if (conQuitar && !pendiente) {
            quitar_ = new QToolButton(this);
            quitar_->setObjectName(QStringLiteral("tarea-foto-quitar"));
            quitar_->setToolTip(QStringLiteral("Quitar foto"));
            quitar_->setAccessibleName(QStringLiteral("Quitar foto"));
            quitar_->setIcon(icono("close", RanuraDeColor::texto, quitar_));
            const bool chica = lado == TareaFotos::kLado;
            quitar_->setIconSize(chica ? QSize(14, 14) : QSize(16, 16));
            const int d = chica ? 22 : 26;
            // The small button sits 4 px from the top and right edges. The larger one is centred
            // in a 44 px corner square: for an 80 px thumbnail, x is 80 - 44 + 9 = 45 and y is 9.
            quitar_->setGeometry(chica ? QRect(lado - 4 - d, 4, d, d)
                                       : QRect(lado - 44 + (44 - d) / 2, (44 - d) / 2, d, d));
            QColor fondo = TolvanColorsX::colors(parent).fondo;
            fondo.setAlphaF(0.8);
            quitar_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                                       .arg(fondo.name(QColor::HexArgb))
                                       .arg(d / 2));
        }
    }
    QToolButton* quitar() const { return quitar_; }
    // Both callbacks are set by TareaFotos::miniatura and stay empty on a pending thumbnail, hence
    // the checks before calling them.
    std::function<void()> alVer;
    std::function<void(QPoint)> alMenu;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!pendiente_) return;
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor velo = c.fondo;
        velo.setAlphaF(0.55);
        p.fillRect(rect(), velo);
        p.setPen(QPen(c.acento, 2.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF anillo(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
        p.drawArc(anillo, 90 * 16, -270 * 16);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (pendiente_) return;
        // Dragging out of the thumbnail before letting go cancels the tap, as with a normal
        // button.
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && alVer) alVer();
        if (e->button() == Qt::RightButton && alMenu) alMenu(e->globalPosition().toPoint());
    }

private:
    bool pendiente_;
    ImagenDeAdjunto* imagen_ = nullptr;
    QToolButton* quitar_ = nullptr;
};

QPushButton* botonDeFuente(NombreDeIcono i, const QString& texto, const char* clave, QWidget* padre) {
    auto* b = new QPushButton(icono(i, RanuraDeColor::acento, padre), texto, padre);
    b->setObjectName(QString::fromLatin1(clave));
    b->setAccessibleName(texto);
    b->setProperty("estilo", QStringLiteral("contorno"));
    b->setIconSize(QSize(16, 16));
    b->setMinimumHeight(34);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// Any type other than "captura" is named as a plain photo. For example, "captura", 1700000000000
// and "png" give captura_1700000000000.png, while an empty type gives foto_1700000000000.png.
QString TareaFotos::nombreDeFoto(const QString& tipo, int64_t ms, const QString& formato) {
    const QString prefijo = tipo == QLatin1String("captura") ? QStringLiteral("captura") : QStringLiteral("foto");
    return prefijo + QLatin1Char('_') + QString::number(ms) + QLatin1Char('.') + formato;
}

// A null `destino` leaves out the source buttons and the removal controls. The layout has to exist
// before construir, which empties it and fills it. That first build emits construida inside the
// constructor, before anyone can be connected, so a host must handle the initial state itself.
TareaFotos::TareaFotos(std::vector<FotoVisible> fotos, DestinoDeFotos* destino, bool compacta, QWidget* parent,
                       Clock& clock)
    : QWidget(parent), fotos_(std::move(fotos)), destino_(destino), compacta_(compacta), clock_(clock) {
    setObjectName(QStringLiteral("tarea-fotos"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    construir();
}

void TareaFotos::ponerFotos(std::vector<FotoVisible> fotos) {
    // An equal list costs no rebuild, so a host may pass its photos again at every update. Photos
    // still being added live in enCurso_ and are not touched here.
    if (fotos == fotos_) return;
    fotos_ = std::move(fotos);
    pedirConstruccion();
}

void TareaFotos::pedirConstruccion() {
    // Never under the click that asked: the button pressed is one of the widgets rebuilt.
    if (construccionPedida_) return;
    // Requests made before the timer fires share one build, as when ponerFotos and the end of
    // agregar come in the same turn of the event loop.
    construccionPedida_ = true;
    // With `this` as context, the timer call is dropped if the strip is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before building, so that a request made by a listener of construida schedules
        // another build instead of being lost.
        construccionPedida_ = false;
        construir();
    });
}

// Rebuilds everything from fotos_ and enCurso_. The compact form puts the thumbnails above the
// actions, the full form puts the buttons first. Each of the three ways out emits construida, and
// a new exit must do so too.
void TareaFotos::construir() {
    piezas::vaciar(layout());
    auto* col = static_cast<QVBoxLayout*>(layout());
    const bool hayFotos = !fotos_.empty() || !enCurso_.empty();
    const int lado = compacta_ ? kLadoCompacto : kLado;
    auto* miniaturas = new QWidget(this);
    miniaturas->setObjectName(QStringLiteral("tarea-fotos-miniaturas"));
    // The casts give both branches the one type that the conditional operator needs.
    QLayout* fila = compacta_ ? static_cast<QLayout*>(new QHBoxLayout(miniaturas))
                              : static_cast<QLayout*>(new DisposicionQueSeParte(8, 8, miniaturas));
    // The compact row keeps 12 px free at its sides and 8 px under its 80 px thumbnails.
    if (compacta_) {
        fila->setContentsMargins(12, 0, 12, 8);
    } else {
        fila->setContentsMargins(0, 0, 0, 0);
    }
    fila->setSpacing(8);
    for (const FotoVisible& f : fotos_) fila->addWidget(miniatura(f, false, lado, miniaturas));
    // Pending photos come after the stored ones and have only their bytes, with no id or address
    // yet.
    for (const QByteArray& b : enCurso_) {
        FotoVisible f;
        f.bytes = b;
        f.pendiente = true;
        fila->addWidget(miniatura(f, true, lado, miniaturas));
    }
    if (compacta_) {
        if (auto* h = qobject_cast<QHBoxLayout*>(fila)) h->addStretch(1);
        if (hayFotos) {
            auto* scroll = piezas::desplazable(this);
            scroll->setObjectName(QStringLiteral("tarea-fotos-fila"));
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            // 80 px of thumbnail plus the 8 px bottom margin. Changing the compact side or that
            // margin means changing this height as well.
            scroll->setFixedHeight(88);
            scroll->setWidget(miniaturas);
            miniaturas->setAutoFillBackground(false);  // setWidget fills it: the row shows its host's ground
            col->addWidget(scroll);
        } else {
            // The empty row was never put in the layout, so emptying the layout at the next build
            // would not reach it and one more would pile up each time.
            delete miniaturas;
        }
        if (destino_) {
            QFrame* linea = lineaDeHito(this);
            linea->setObjectName(QStringLiteral("tarea-fotos-linea"));
            col->addWidget(linea);
            col->addWidget(botonesCompactos(this));
        }
        Q_EMIT construida();
        return;
    }
    if (destino_) col->addWidget(botonesCompletos(this));
    if (hayFotos) {
        col->addSpacing(destino_ ? 12 : 0);
        col->addWidget(miniaturas);
        Q_EMIT construida();
        return;
    }
    delete miniaturas;
    auto* vacio =
        piezas::etiqueta(destino_ ? QStringLiteral("Sin fotos. Podés pegar una captura con Ctrl+V en la descripción.")
                                  : QStringLiteral("Sin fotos."),
                         12, this, 400, true);
    QFont f = vacio->font();
    f.setItalic(true);
    vacio->setFont(f);
    vacio->setObjectName(QStringLiteral("tarea-fotos-vacio"));
    vacio->setWordWrap(true);
    col->addSpacing(destino_ ? 8 : 0);
    col->addWidget(vacio);
    Q_EMIT construida();
}

// Removal is offered only when there is a destination. The handlers copy `foto`, because the
// reference points into fotos_ or a local of construir and would not outlive the next change.
QWidget* TareaFotos::miniatura(const FotoVisible& foto, bool pendiente, int lado, QWidget* padre) {
    auto* m = new Miniatura(foto, lado, pendiente, destino_ != nullptr, padre);
    m->setObjectName(pendiente ? QStringLiteral("tarea-foto-pendiente") : QStringLiteral("tarea-foto"));
    // Leaving here is what keeps a pending photo without viewer, menu or removal.
    if (pendiente) return m;
    m->setAccessibleName(foto.name.isEmpty() ? QStringLiteral("Foto") : foto.name);
    QPointer<TareaFotos> yo(this);
    m->alVer = [yo, foto] {
        if (yo) yo->_ver(foto);
    };
    m->alMenu = [yo, foto](QPoint donde) {
        if (!yo) return;
        // The menu belongs to the strip and not to the thumbnail, so a rebuild while it is open
        // doesn't destroy it along with the thumbnail.
        auto* menu = new QMenu(yo);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setObjectName(QStringLiteral("tarea-foto-menu"));
        menu->addAction(icono("content_copy", RanuraDeColor::texto, yo), QStringLiteral("Copiar imagen"), yo,
                        [yo, foto] {
                            if (yo) yo->copiar(foto);
                        })
            ->setObjectName(QStringLiteral("foto-copiar"));
        menu->addAction(icono("zoom_in", RanuraDeColor::texto, yo), QStringLiteral("Ver en grande"), yo, [yo, foto] {
            if (yo) yo->_ver(foto);
        });
        if (yo->destino_)
            menu->addAction(icono("delete_outline", RanuraDeColor::texto, yo), QStringLiteral("Quitar foto"), yo,
                            [yo, foto] {
                                if (yo) yo->_quitar(foto);
                            });
        // popup returns at once and runs no nested event loop, so the actions run later and check
        // `yo` again.
        menu->popup(donde);
    };
    if (m->quitar())
        connect(m->quitar(), &QToolButton::clicked, this, [yo, foto] {
            if (yo) yo->_quitar(foto);
        });
    return m;
}

QWidget* TareaFotos::botonesCompletos(QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* flujo = new DisposicionQueSeParte(6, 6, caja);
    auto* elegirB = botonDeFuente("add_photo_alternate", QStringLiteral("Agregar foto"), "tarea-foto-elegir", caja);
    auto* pegar = botonDeFuente("content_paste", QStringLiteral("Pegar"), "tarea-foto-pegar", caja);
    auto* camara = botonDeFuente("photo_camera", QStringLiteral("Cámara"), "tarea-foto-camara", caja);
    auto* captura = botonDeFuente("crop", QStringLiteral("Captura"), "tarea-foto-captura", caja);
    connect(elegirB, &QPushButton::clicked, this, &TareaFotos::elegir);
    // The returned task is dropped on purpose of the call style: QCoro starts a coroutine at once
    // and lets it run on without its Task object.
    connect(pegar, &QPushButton::clicked, this, [this] { _pegar(); });
    connect(camara, &QPushButton::clicked, this, [this] { _camara(); });
    connect(captura, &QPushButton::clicked, this, [this] { _captura(); });
    for (QWidget* b : {static_cast<QWidget*>(elegirB), static_cast<QWidget*>(pegar), static_cast<QWidget*>(camara),
                       static_cast<QWidget*>(captura)})
        flujo->addWidget(b);
    return caja;
}

QWidget* TareaFotos::botonesCompactos(QWidget* padre) {
    auto* caja = new QWidget(padre);
    caja->setObjectName(QStringLiteral("tarea-fotos-acciones"));
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    // The keys of these four actions are the same as in botonesCompletos, so a lookup by object
    // name works in either form.
    auto* elegirB = new BotonQueSeAcorta(icono("photo", RanuraDeColor::acento, caja), QStringLiteral("Agregar foto"), caja);
    elegirB->setObjectName(QStringLiteral("tarea-foto-elegir"));
    elegirB->setProperty("estilo", QStringLiteral("texto"));
    elegirB->setIconSize(QSize(20, 20));
    elegirB->setMinimumHeight(44);
    // It fills the row's free width with its icon and label at the start; narrow, the label
    // is cut with an ellipsis.
    elegirB->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-size: 13px; }"));
    connect(elegirB, &QPushButton::clicked, this, &TareaFotos::elegir);
    fila->addWidget(elegirB, 1);
    const auto icono44 = [&](NombreDeIcono i, const char* clave, const QString& ayuda, std::function<void()> accion) {
        QToolButton* b = piezas::botonDeIcono(i, QString::fromLatin1(clave), ayuda, caja);
        // Replaces the icon the helper was given with one in the accent colour, to match the photo
        // button beside it.
        b->setIcon(icono(i, RanuraDeColor::acento, b));
        b->setIconSize(QSize(20, 20));
        connect(b, &QToolButton::clicked, this, std::move(accion));
        fila->addWidget(b);
    };
    icono44("content_paste", "tarea-foto-pegar", QStringLiteral("Pegar imagen copiada"), [this] { _pegar(); });
    icono44("photo_camera", "tarea-foto-camara", QStringLiteral("Sacar una foto con la cámara"), [this] { _camara(); });
    icono44("crop", "tarea-foto-captura", QStringLiteral("Capturar la pantalla"), [this] { _captura(); });
    return caja;
}

void TareaFotos::elegir() {
    // The dialog hangs from the window and may outlive the strip; the connection has the strip as
    // context and goes away with it.
    auto* dialogo = new QFileDialog(window(), QStringLiteral("Agregar foto"));
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setFileMode(QFileDialog::ExistingFiles);
    dialogo->setNameFilter(QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    QPointer<TareaFotos> yo(this);
    connect(dialogo, &QFileDialog::filesSelected, this, [yo](const QStringList& rutas) {
        if (yo) yo->agregarArchivos(rutas);
    });
    dialogo->open();
}

// Adds the files one after another, each waiting for the previous answer, so they keep the chosen
// order. The first file that can't be opened ends the run with a log line; the ones before it are
// already added. The list is taken by value because the signal's argument is gone after the first
// wait.
QCoro::Task<void> TareaFotos::agregarArchivos(QStringList rutas) {
    QPointer<TareaFotos> yo(this);
    for (const QString& ruta : rutas) {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::ReadOnly)) {
            logLine("tarea", QStringLiteral("no se pudo elegir la foto: ") + archivo.errorString());
            co_return;
        }
        const QByteArray bytes = archivo.readAll();
        // From the second file on, the strip may have been destroyed during the previous wait.
        if (!yo) co_return;
        auto agregado = _agregarBytes(bytes);
        co_await agregado;
    }
}

// Turns raw bytes of unknown kind into an image before agregar sees them. Empty input ends
// quietly, while bytes that are no image give an error toast.
QCoro::Task<void> TareaFotos::_agregarBytes(QByteArray bytes, QString tipo) {
    if (bytes.isEmpty()) co_return;
    QPointer<TareaFotos> yo(this);
    auto normalizar = normalizarImagen(bytes);
    const std::optional<ImagenPegada> imagen = co_await normalizar;
    if (!yo) co_return;
    if (!imagen) {
        avisoDeError(this, QStringLiteral("Eso no es una imagen"));
        co_return;
    }
    // The format is the one found by the normalising step, so the file name's ending doesn't
    // depend on what the chosen file was called.
    auto agregado = agregar(imagen->bytes, imagen->formato, tipo);
    co_await agregado;
}

QCoro::Task<void> TareaFotos::agregar(QByteArray bytes, QString formato, QString tipo) {
    if (!destino_) co_return;
    QPointer<TareaFotos> yo(this);
    // Looked up before the wait; mounted() then tells whether it can still show the failure.
    const std::optional<Toaster> toaster = Toaster::maybeOf(this);
    enCurso_.push_back(bytes);
    pedirConstruccion();
    const QString nombre = nombreDeFoto(tipo, clock_.now(), formato);
    auto pedido = destino_->agregarFoto(bytes, nombre, tipo);
    const bool ok = co_await pedido;
    if (!yo) co_return;
    // Searched by content, because other additions may have moved the positions during the wait.
    // If the same image is being added twice, either entry will do: one is erased now and the
    // other when its own request ends.
    const auto it = std::find(enCurso_.begin(), enCurso_.end(), bytes);
    if (it != enCurso_.end()) enCurso_.erase(it);
    // Runs on success and on failure alike, since the pending thumbnail must go in both cases.
    pedirConstruccion();
    if (!ok && toaster && toaster->mounted()) {
        OpcionesDeToast o;
        o.error = true;
        o.descripcion = QStringLiteral("Revisá la conexión e intentá de nuevo.");
        o.duracion = 6000;
        Toaster t = *toaster;
        t.mostrar(QStringLiteral("No se pudo agregar la foto"), o);
    }
}

QCoro::Task<void> TareaFotos::_pegar() {
    QPointer<TareaFotos> yo(this);
    std::optional<ImagenPegada> imagen;
    try {
        auto lectura = leerImagenDelPortapapeles();
        imagen = co_await lectura;
    } catch (const std::exception& e) {
        // A failed read is only logged; `imagen` stays empty and the flow goes on to the same hint
        // as for a clipboard without an image.
        logLine("tarea", QStringLiteral("no se pudo leer el portapapeles: ") + QString::fromUtf8(e.what()));
    }
    if (!yo) co_return;
    if (!imagen) {
        if (const std::optional<Toaster> t = Toaster::maybeOf(this)) {
            OpcionesDeToast o;
            o.descripcion = QStringLiteral("Copiá una imagen o una captura y volvé a tocar \"Pegar\".");
            o.icono = icono("content_paste", RanuraDeColor::textoSecundario, this);
            Toaster toaster = *t;
            toaster.mostrar(QStringLiteral("No hay una imagen copiada"), o);
        }
        co_return;
    }
    // The clipboard already yields bytes with their format, so the normalising step of
    // _agregarBytes is not needed.
    auto agregado = agregar(imagen->bytes, imagen->formato);
    co_await agregado;
}

QCoro::Task<void> TareaFotos::_camara() {
    QPointer<TareaFotos> yo(this);
    std::optional<QByteArray> bytes;
    try {
        auto foto = fotoDeLaCamara(this);
        bytes = co_await foto;
    } catch (const std::exception& e) {
        logLine("tarea", QStringLiteral("no se pudo usar la cámara: ") + QString::fromUtf8(e.what()));
        // The exception may arrive after a wait, so the strip has to be checked here too before it
        // serves to find the toaster.
        if (yo) avisoDeError(this, QStringLiteral("No se pudo abrir la cámara"));
        co_return;
    }
    // No bytes and no exception means there is nothing to add, and the flow ends without a
    // message.
    if (!yo || !bytes) co_return;
    auto agregado = _agregarBytes(*bytes);
    co_await agregado;
}

QCoro::Task<void> TareaFotos::_captura() {
    QPointer<TareaFotos> yo(this);
    std::optional<QByteArray> bytes;
    try {
        auto captura = ScreenshotService::captureSystemRegion();
        bytes = co_await captura;
    } catch (const std::exception& e) {
        logLine("tarea", QStringLiteral("no se pudo capturar la pantalla: ") + QString::fromUtf8(e.what()));
        if (yo) avisoDeError(this, QStringLiteral("No se pudo capturar la pantalla"));
        co_return;
    }
    if (!yo || !bytes) co_return;
    // The type travels on to agregar, where it gives the name its "captura" prefix and is passed
    // to the destination.
    auto agregado = _agregarBytes(*bytes, QStringLiteral("captura"));
    co_await agregado;
}

// Success changes nothing here: the thumbnail stays until ponerFotos brings a list without the
// photo. `foto` is a copy because the thumbnail that held it may be rebuilt during the wait.
QCoro::Task<void> TareaFotos::_quitar(FotoVisible foto) {
    if (!destino_) co_return;
    QPointer<TareaFotos> yo(this);
    auto pedido = destino_->quitarFoto(foto);
    const bool ok = co_await pedido;
    if (yo && !ok) avisoDeError(this, QStringLiteral("No se pudo quitar la foto"));
}

void TareaFotos::_ver(const FotoVisible& foto) {
    DatosDelVisor d;
    if (!foto.bytes.isEmpty()) d.bytes = foto.bytes;
    // The stored address goes through ApiConfig before the viewer gets it. Bytes and address are
    // both handed over when the photo has both.
    if (!foto.mediaUrl.isEmpty()) d.mediaUrl = ApiConfig::mediaUrl(foto.mediaUrl);
    d.name = foto.name.isEmpty() ? QStringLiteral("Foto") : foto.name;
    ImageViewerDialog::mostrar(this, std::move(d));
}

QCoro::Task<void> TareaFotos::copiar(FotoVisible foto) {
    QPointer<TareaFotos> yo(this);
    const std::optional<Toaster> toaster = Toaster::maybeOf(this);
    auto copia = copiarFotoAlPortapapeles(std::move(foto));
    const bool ok = co_await copia;
    // Either the strip or the toaster may have gone during the copy; the result is then not
    // announced.
    if (!yo || !toaster || !toaster->mounted()) co_return;
    OpcionesDeToast o;
    o.duracion = 2500;
    Toaster t = *toaster;
    if (ok) {
        o.descripcion = QStringLiteral("Pegala donde la necesites");
        o.icono = icono("content_copy", RanuraDeColor::texto, this);
        t.mostrar(QStringLiteral("Imagen copiada"), o);
    } else {
        o.error = true;
        t.mostrar(QStringLiteral("No se pudo copiar la imagen"), o);
    }
}

}  // namespace tolvan
