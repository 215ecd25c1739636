/*
 * Shows the stickers a user can send, in sections of favourites, own ones and the packaged set,
 * and reports the chosen one by emitting alElegir with its URL. Own stickers already have a URL
 * and are emitted at once, while a pack sticker is uploaded first. The slower flows are coroutines
 * that hold guarded pointers to the sheet and the controller and check them again after waiting,
 * because either may be gone by then. A busy flag shared by adding and pack uploads swaps the add
 * button for a ring and disables the pack tiles. Controller changes rebuild the list only when the
 * sticker lists differ from those last drawn.
 */
#include "features/workspace/presentation/widgets/dialogs/sticker_picker_sheet.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/log.h"
#include "core/texto_de_error.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/data/demo/licencias_de_assets.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/dialogs/flujo_de_sticker.h"
#include "features/workspace/presentation/widgets/dialogs/vista_de_sticker.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <map>
#include <stdexcept>

namespace tolvan {
namespace {

constexpr int kEspacio = 8;
constexpr int kMargen = 16;
constexpr int kPulsacionLargaMs = 500;

// One folder for the whole process, read each time a pack path is built, so it has to be set
// before the first sheet creates its tiles.
QString& carpetaDeRecursos() {
    static QString carpeta;
    return carpeta;
}

// One tile: an own sticker (network picture) or a pack sticker (packaged file). A tap
// chooses it; a long press or a right click asks for its options.
class CeldaDeSticker : public QWidget {
public:
    // An empty alPedirOpciones leaves the tile with taps only: the long-press timer is never
    // started and a right click does nothing.
    CeldaDeSticker(QWidget* parent, std::function<void()> alTocar, std::function<void()> alPedirOpciones)
        : QWidget(parent), alTocar_(std::move(alTocar)), alPedirOpciones_(std::move(alPedirOpciones)) {
        setCursor(Qt::PointingHandCursor);
        pulsacion_.setSingleShot(true);
        pulsacion_.setInterval(kPulsacionLargaMs);
        connect(&pulsacion_, &QTimer::timeout, this, [this] {
            // Marks the press as used up, so that letting go after the options opened does not
            // also choose the sticker.
            largo_ = true;
            if (alPedirOpciones_) alPedirOpciones_();
        });
    }
    void setImagen(QImage imagen) {
        imagen_ = std::move(imagen);
        update();
    }
    void setInerte(bool inerte) {
        inerte_ = inerte;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (imagen_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (inerte_) p.setOpacity(0.4);
        // Fits the whole picture and centres it: a 152x76 picture in an 80x80 tile is drawn 80x40,
        // starting 20 pixels down.
        const QSizeF tam = QSizeF(imagen_.size()).scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF((width() - tam.width()) / 2, (height() - tam.height()) / 2), tam), imagen_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        largo_ = false;
        if (e->button() == Qt::RightButton) {
            if (alPedirOpciones_) alPedirOpciones_();
            return;
        }
        if (e->button() == Qt::LeftButton && alPedirOpciones_) pulsacion_.start();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pulsacion_.stop();
        // A release chooses only if it is the left button, came before the long press fired and is
        // still inside the tile, so sliding off cancels. Being inert blocks this tap but not the
        // request for options.
        if (e->button() != Qt::LeftButton || largo_ || inerte_ || !rect().contains(e->position().toPoint())) return;
        if (alTocar_) alTocar_();
    }

private:
    std::function<void()> alTocar_;
    std::function<void()> alPedirOpciones_;
    QTimer pulsacion_;
    QImage imagen_;
    bool largo_ = false;
    bool inerte_ = false;
};

// Places its tiles in rows as StickerPickerSheet::medirGrilla says.
class Grilla : public QWidget {
public:
    explicit Grilla(QWidget* parent) : QWidget(parent) {
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override {
        const MedidaDeGrilla m = StickerPickerSheet::medirGrilla(ancho);
        // Counts the direct children, which are meant to be tiles alone; any other child object
        // would add to the rows reserved here, although resizeEvent skips what is not a widget.
        const int n = int(children().size());
        // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows, which take three sides and
        // two gaps. With no tiles the division gives 0 and the height is 0.
        const int filas = (n + m.columnas - 1) / m.columnas;
        return filas == 0 ? 0 : int(std::ceil(filas * m.lado + (filas - 1) * kEspacio));
    }
    // The height asked for follows the width it has: the list's layout takes a fixed-height
    // item at its hint, so a hint measured at another width left a blank under the last row.
    QSize sizeHint() const override {
        const int ancho = width() > 0 ? width() : 340;
        return {340, heightForWidth(ancho)};
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        // Asks for a new layout only if the height needed really changed, since asking on every
        // resize could set off another one. On the first resize the old width is -1, which
        // medirGrilla clamps to a usable value.
        if (heightForWidth(e->size().width()) != heightForWidth(e->oldSize().width())) updateGeometry();
        const MedidaDeGrilla m = StickerPickerSheet::medirGrilla(width());
        int i = 0;
        for (QObject* o : children()) {
            if (auto* w = qobject_cast<QWidget*>(o)) {
                // Tiles fill row by row in creation order: with 3 columns, the tile at index 4
                // lands in row 1, column 1. The side margin is added only horizontally; the first
                // row starts at the very top.
                const int fila = i / m.columnas, col = i % m.columnas;
                w->setGeometry(
                    QRectF(kMargen + col * (m.lado + kEspacio), fila * (m.lado + kEspacio), m.lado, m.lado).toRect());
                ++i;
            }
        }
    }
};

// The pack's pictures, decoded 152 wide once per process on a worker thread.
void ponerDelPack(const QString& nombre, CeldaDeSticker* celda) {
    // Needs no lock because the lookup here and the insertion in the finished handler both run on
    // the tile's thread; the worker only returns an image.
    static std::map<QString, QImage> decodificadas;
    if (auto it = decodificadas.find(nombre); it != decodificadas.end()) {
        celda->setImagen(it->second);
        return;
    }
    // The watcher is a child of the tile, so a rebuild that deletes the tile in mid-decode takes
    // the watcher and its handler along, and nothing is called on a dead tile. That result is then
    // not cached.
    auto* vigia = new QFutureWatcher<QImage>(celda);
    QObject::connect(vigia, &QFutureWatcher<QImage>::finished, celda, [vigia, celda, nombre] {
        const QImage imagen = vigia->result();
        vigia->deleteLater();
        // A failed decode is not remembered, so the next tile for the same name tries the file
        // again.
        if (!imagen.isNull()) decodificadas[nombre] = imagen;
        celda->setImagen(imagen);
    });
    // The path is worked out here, before the job starts, so the worker gets a plain string and
    // touches neither the widgets nor the shared folder.
    vigia->setFuture(QtConcurrent::run([archivo = StickerPickerSheet::archivoDelPack(nombre)] {
        QImageReader lector(archivo);
        const QSize tam = lector.size();
        // Only shrinks, keeping the proportion: 304x200 is read as 152x100. A narrower picture, or
        // one whose size the reader cannot tell beforehand, is read as it is.
        if (tam.width() > 152) lector.setScaledSize(QSize(152, int(std::lround(152.0 * tam.height() / tam.width()))));
        return lector.read();
    }));
}

// What an own sticker's options sheet answered, and the removal dialog.
QCoro::Task<void> pedirOpciones(QPointer<StickerPickerSheet> hoja, QPointer<WorkspaceController> controller,
                                QString url) {
    // Read once, before the options open: the same value picks the label and, after the answer,
    // the change to make, so the action matches what the user read even if the state moved
    // meanwhile.
    const bool fav = controller->esStickerFavorito(url);
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.clave = QStringLiteral("stickers-opciones");
    CapaModal* capa = CapaModal::abrir(hoja, o, [fav](QWidget* tarjeta) -> QWidget* {
        const TolvanColors c = TolvanColorsX::colors(tarjeta);
        auto* contenido = new QWidget(tarjeta);
        auto* columna = new QVBoxLayout(contenido);
        columna->setContentsMargins(0, 8, 0, 8);
        const auto fila = [&](NombreDeIcono nombre, const QColor& color, const QString& texto, const QString& valor,
                              const char* clave) {
            auto* b = new QPushButton(texto, contenido);
            b->setIcon(icono(nombre, color));
            b->setIconSize(QSize(20, 20));
            b->setObjectName(QString::fromLatin1(clave));
            b->setAccessibleName(texto);
            b->setMinimumHeight(48);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 20px; border: none;"
                                            " background: transparent; color: %1; font-size: 15px; }"
                                            "QPushButton:hover { background: %2; }")
                                 .arg(c.texto.name(), c.superficieAlta.name()));
            Q_UNUSED(color);
            // The buttons do no work themselves; they close the layer with a short word, and the
            // coroutine below acts on it once the layer is gone from the way.
            QObject::connect(b, &QPushButton::clicked, contenido, [contenido, valor] {
                if (auto* capa = CapaModal::de(contenido)) capa->cerrar(valor);
            });
            columna->addWidget(b);
        };
        fila(fav ? NombreDeIcono("star_border") : NombreDeIcono("star"), c.acento,
             fav ? QStringLiteral("Quitar de favoritos") : QStringLiteral("Agregar a favoritos"), QStringLiteral("fav"),
             "stickers-opcion-favorito");
        fila(NombreDeIcono("delete"), c.peligro, QStringLiteral("Quitar de mis stickers"), QStringLiteral("quitar"),
             "stickers-opcion-quitar");
        return contenido;
    });
    if (!capa) co_return;
    auto espera = capa->resultado();
    const QString respuesta = (co_await std::move(espera)).toString();
    // The options can stay open for as long as the user likes, so both pointers are checked again
    // before use. An answer other than the two words below changes nothing.
    if (!hoja || !controller) co_return;
    if (respuesta == QLatin1String("fav")) {
        auto cambio = controller->marcarStickerFavorito(url, !fav);
        co_await std::move(cambio);
    } else if (respuesta == QLatin1String("quitar")) {
        // Removal is not done here: it goes back through the sheet, which starts confirmarYQuitar
        // as a separate flow.
        hoja->_confirmarQuitar(url);
    }
}

QCoro::Task<void> confirmarYQuitar(QPointer<StickerPickerSheet> hoja, QPointer<WorkspaceController> controller,
                                   QString url) {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("stickers-quitar-dialogo");
    CapaModal* capa = CapaModal::abrir(hoja, o, [](QWidget* tarjeta) -> QWidget* {
        const TolvanColors c = TolvanColorsX::colors(tarjeta);
        auto* contenido = new QWidget(tarjeta);
        auto* columna = new QVBoxLayout(contenido);
        columna->setContentsMargins(24, 20, 24, 16);
        auto* titulo = new QLabel(QStringLiteral("¿Quitar el sticker?"), contenido);
        titulo->setProperty("estilo", QStringLiteral("titulo"));
        columna->addWidget(titulo);
        auto* texto = new QLabel(QStringLiteral("Sale de tu colección. Los mensajes donde ya lo mandaste no se tocan."),
                                 contenido);
        texto->setWordWrap(true);
        texto->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(c.textoSecundario.name()));
        columna->addWidget(texto);
        auto* fila = new QHBoxLayout();
        fila->addStretch();
        const auto boton = [&](const QString& t, const QColor& color, bool valor, const char* clave) {
            auto* b = new QPushButton(t, contenido);
            b->setObjectName(QString::fromLatin1(clave));
            b->setProperty("estilo", QStringLiteral("texto"));
            b->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
            QObject::connect(b, &QPushButton::clicked, contenido, [contenido, valor] {
                if (auto* capa = CapaModal::de(contenido)) capa->cerrar(valor);
            });
            fila->addWidget(b);
        };
        boton(QStringLiteral("Cancelar"), c.textoSecundario, false, "stickers-quitar-cancelar");
        boton(QStringLiteral("Quitar"), c.peligro, true, "stickers-quitar-si");
        columna->addLayout(fila);
        return contenido;
    });
    if (!capa) co_return;
    auto espera = capa->resultado();
    const QVariant si = co_await std::move(espera);
    // Only an explicit yes removes the sticker; an empty QVariant converts to false and so counts
    // as a no.
    if (!hoja || !controller || !si.toBool()) co_return;
    auto quitar = controller->removeSticker(url);
    co_await std::move(quitar);
}

QCoro::Task<void> agregar(QPointer<StickerPickerSheet> hoja, QPointer<WorkspaceController> controller,
                          std::shared_ptr<ElegidorDeImagenes> elegidor, std::function<void(bool)> ocupar) {
    auto eleccion = elegirImagenParaSticker(hoja, std::move(elegidor));
    std::optional<QByteArray> bytes = co_await std::move(eleccion);
    // Leaving the picker without an image ends here, before the busy state is raised, so a
    // cancelled choice never shows the ring.
    if (!bytes || !hoja || !controller) co_return;
    ocupar(true);
    auto creacion = crearStickerConEditor(hoja, std::move(*bytes), controller);
    co_await std::move(creacion);
    if (hoja) ocupar(false);
}

// Uploads a packaged file as if it were a new sticker and hands its URL to elegir. Failing to open
// the file and failing to upload end in the same place: a log line with the cause, and an error
// toast if the sheet still exists and a toaster is found.
QCoro::Task<void> mandarDelPack(QPointer<StickerPickerSheet> hoja, QPointer<WorkspaceController> controller,
                                QString nombre, std::function<void(bool)> ocupar, std::function<void(QString)> elegir) {
    // Raised before the first wait, so it is already in force when control returns to the caller,
    // and a second tap finds the sheet busy.
    ocupar(true);
    std::optional<QString> url;
    try {
        QFile archivo(StickerPickerSheet::archivoDelPack(nombre));
        if (!archivo.open(QIODevice::ReadOnly))
            throw std::runtime_error("no se pudo leer " + archivo.fileName().toStdString());
        auto subida = controller->uploadSticker(archivo.readAll(), std::nullopt);
        url = co_await std::move(subida);
    } catch (...) {
        logLine("stickers",
                QStringLiteral("falló mandar \"%1\" del pack: %2").arg(nombre, textoDeError(std::current_exception())));
    }
    // With the sheet gone nobody is left to receive the URL, so nothing is emitted even if the
    // upload succeeded.
    if (!hoja) co_return;
    // The busy state is cleared before elegir runs, because whoever receives the choice may close
    // the sheet in response.
    ocupar(false);
    if (!url) {
        if (auto toaster = Toaster::maybeOf(hoja)) {
            OpcionesDeToast o;
            o.error = true;
            toaster->mostrar(QStringLiteral("No se pudo mandar ese sticker"), o);
        }
        co_return;
    }
    elegir(*url);
}

}  // namespace

// Each name serves as the key for the file path and the decoded picture, as the tile's object name
// suffix and as its accessible name, so changing one here affects all of these. The order is the
// order on screen.
const QStringList& StickerPickerSheet::nombresDelPack() {
    static const QStringList nombres = {
        "aplausos", "atencion", "bicho",    "cafe",       "chincheta",    "cohete",        "festejo", "fuego",
        "fuerza",   "gracias",  "idea",     "importante", "listo",        "manos-arriba",  "mirando", "nervios",
        "no",       "objetivo", "pensando", "pregunta",   "pulgar-abajo", "pulgar-arriba", "reloj",   "risa",
    };
    return nombres;
}

void StickerPickerSheet::setCarpetaDeRecursos(const QString& carpeta) { carpetaDeRecursos() = carpeta; }

QString StickerPickerSheet::archivoDelPack(const QString& nombre) {
    // The pack's paths start at the assets folder itself ("assets/…").
    QString relativa = rutaDelPack(nombre);
    // Drops the 7 characters of the prefix, since the configured folder already is the assets
    // folder: with the folder /app/res, a path assets/x/a.webp becomes /app/res/x/a.webp. Paths
    // without the prefix are appended whole.
    if (relativa.startsWith(QLatin1String("assets/"))) relativa = relativa.mid(7);
    return carpetaDeRecursos() + u'/' + relativa;
}

// Decides which sections appear and in what order, with no sticker under both favourites and own.
// Own {a, b, c} with favourite {b} gives favourites {b}, own {a, c} and then the pack. If every
// own sticker is a favourite, the own section is left out.
std::vector<SeccionDeStickers> StickerPickerSheet::secciones(const QStringList& misStickers,
                                                             const QStringList& favoritos) {
    std::vector<SeccionDeStickers> r;
    if (!favoritos.isEmpty()) r.push_back({SeccionDeStickers::Tipo::favoritos, favoritos});
    QStringList resto;
    for (const QString& url : misStickers)
        if (!favoritos.contains(url)) resto << url;
    if (!resto.isEmpty()) r.push_back({SeccionDeStickers::Tipo::mios, resto});
    r.push_back({SeccionDeStickers::Tipo::pack, nombresDelPack()});
    // Tests the full own list, not what was left after taking out the favourites, so someone whose
    // stickers are all favourites is not told that they have none.
    if (misStickers.isEmpty()) r.push_back({SeccionDeStickers::Tipo::vacio, {}});
    return r;
}

MedidaDeGrilla StickerPickerSheet::medirGrilla(double ancho) {
    // Keeps at least one pixel of usable width, so a widget narrower than its two margins still
    // gives a positive side.
    const double util = std::max(1.0, ancho - 2 * kMargen);
    // Rounding the columns up is what keeps the side at or below kLadoMaximo. With a limit of 76,
    // say, and a width of 340, 308 are usable: 316 / 84 = 3.76 gives 4 columns, and (308 - 24) / 4
    // makes each side 71. Rounding down would give 3 columns of about 97.
    const int columnas = std::max(1, int(std::ceil((util + kEspacio) / (kLadoMaximo + kEspacio))));
    return {columnas, (util - (columnas - 1) * kEspacio) / columnas};
}

// The controller may be null; the sheet then shows the pack and the empty note but cannot send.
// When embedded, the sheet leaves its height to the host and has no drag handle.
StickerPickerSheet::StickerPickerSheet(WorkspaceController* controller, bool embebido,
                                       std::shared_ptr<ElegidorDeImagenes> elegidor, QWidget* parent)
    : QWidget(parent), controller_(controller), elegidor_(std::move(elegidor)), embebido_(embebido) {
    setObjectName(QStringLiteral("stickers"));
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, embebido_ ? 0 : 8, 0, 0);
    columna->setSpacing(0);
    if (!embebido_) {
        setFixedHeight(340);
        columna->addSpacing(4 + 8);  // the drag handle is painted in this space
    }
    auto* cabecera = new QHBoxLayout();
    cabecera->setContentsMargins(16, 8, 8, 4);
    auto* titulo = new QLabel(QStringLiteral("Stickers"), this);
    titulo->setObjectName(QStringLiteral("stickers-titulo"));
    titulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: 17px; font-weight: 700; letter-spacing: -0.2px;").arg(c.texto.name()));
    cabecera->addWidget(titulo);
    cabecera->addStretch();
    agregar_ = new QToolButton(this);
    agregar_->setObjectName(QStringLiteral("stickers-agregar"));
    agregar_->setIcon(icono("add_circle_outline", RanuraDeColor::acento, agregar_));
    agregar_->setIconSize(QSize(20, 20));
    agregar_->setToolTip(QStringLiteral("Agregar un sticker"));
    agregar_->setAccessibleName(QStringLiteral("Agregar un sticker"));
    agregar_->setFixedSize(44, 44);
    agregar_->setCursor(Qt::PointingHandCursor);
    agregar_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                           " font-size: 24px; }")
                                .arg(c.acento.name()));
    connect(agregar_, &QToolButton::clicked, this, &StickerPickerSheet::_agregar);
    cabecera->addWidget(agregar_);
    // Same size as the add button and shown in its place while busy, so the header does not shift.
    // It is a plain widget whose drawing is done in eventFilter.
    anillo_ = new QWidget(this);
    anillo_->setObjectName(QStringLiteral("stickers-ocupado"));
    anillo_->setFixedSize(44, 44);
    anillo_->hide();
    anillo_->installEventFilter(this);
    cabecera->addWidget(anillo_);
    columna->addLayout(cabecera);

    lista_ = new QScrollArea(this);
    lista_->setObjectName(QStringLiteral("stickers-lista"));
    lista_->setWidgetResizable(true);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista_->viewport()->setAutoFillBackground(false);
    columna->addWidget(lista_, 1);

    if (controller_) {
        // Connected before the load starts, so the change it brings cannot be missed.
        connect(controller_, &WorkspaceController::cambiado, this, &StickerPickerSheet::alCambiarElControlador);
        // The lambda captures nothing and takes the controller as a parameter on purpose:
        // parameters are copied into the coroutine frame, whereas captures live in the closure,
        // which is destroyed while the load is still waiting.
        auto carga = [](QPointer<WorkspaceController> c) -> QCoro::Task<void> {
            if (!c) co_return;
            auto tarea = c->loadStickers();
            co_await std::move(tarea);
        };
        carga(controller_);
    }
    // Builds the list at once from what the controller already holds, so the pack can be used
    // while the own stickers are still loading.
    reconstruir();
}

StickerPickerSheet::~StickerPickerSheet() = default;

void StickerPickerSheet::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!embebido_) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.divisor);
        // Centred 40x4 handle at height 8, inside the space the constructor reserved above the
        // header; on a 340 wide sheet it starts at x = 150.
        p.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
    }
}

bool StickerPickerSheet::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == anillo_ && evento->type() == QEvent::Paint) {
        QPainter p(anillo_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TolvanColorsX::colors(this).acento, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree: this starts at twelve o'clock and runs 270
        // degrees clockwise. The 18 pixel square is centred in the 44 pixel widget, (44 - 18) / 2
        // = 13.
        p.drawArc(QRectF(13, 13, 18, 18), 90 * 16, -270 * 16);
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void StickerPickerSheet::alCambiarElControlador() {
    if (!controller_) return;
    // The signal also arrives for changes that do not touch the stickers. Comparing with the lists
    // last drawn avoids recreating all the tiles, and loading their pictures again, for nothing.
    if (controller_->misStickers() == vistos_ && controller_->stickersFavoritos() == favoritosVistos_) return;
    reconstruir();
}

void StickerPickerSheet::setOcupado(bool ocupado) {
    if (_ocupado == ocupado) return;
    _ocupado = ocupado;
    agregar_->setVisible(!_ocupado);
    anillo_->setVisible(_ocupado);
    // Finds the pack tiles by the name prefix given in grilla(). The static cast is valid only
    // while that prefix is used for CeldaDeSticker alone, so the two places must change together.
    // Own tiles stay active because choosing one needs no upload.
    for (auto* celda : lista_->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^sticker-pack:"))))
        static_cast<CeldaDeSticker*>(celda)->setInerte(_ocupado);
}

QWidget* StickerPickerSheet::titulo(const QString& texto, std::optional<NombreDeIcono> icono) {
    const TolvanColors c = TolvanColorsX::colors(this);
    // Created without a parent; the layout of the content widget adopts it when reconstruir() adds
    // it. The same goes for the widgets returned by grilla() and vacio().
    auto* fila = new QWidget;
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(16, 12, 16, 8);
    capa->setSpacing(6);
    if (icono) {
        auto* marca = new VistaDeIcono(*icono, 14, RanuraDeColor::textoSecundario, fila);
        marca->setObjectName(QStringLiteral("stickers-seccion-icono"));
        capa->addWidget(marca);
    }
    auto* t = new QLabel(texto.toUpper(), fila);
    t->setObjectName(QStringLiteral("stickers-seccion"));
    t->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.6px;")
                         .arg(c.textoSecundario.name()));
    capa->addWidget(t);
    capa->addStretch(1);
    return fila;
}

QWidget* StickerPickerSheet::grilla(const SeccionDeStickers& seccion) {
    auto* g = new Grilla(nullptr);
    QPointer<StickerPickerSheet> yo(this);
    for (const QString& elemento : seccion.elementos) {
        if (seccion.tipo == SeccionDeStickers::Tipo::pack) {
            auto* celda = new CeldaDeSticker(g,
                                             [yo, elemento] {
                                                 // Dimming alone is not relied on: the flag is read
                                                 // again at the moment of the tap.
                                                 if (yo && !yo->_ocupado) yo->_mandarDelPack(elemento);
                                             },
                                             {});
            celda->setObjectName(QStringLiteral("sticker-pack:") + elemento);
            celda->setAccessibleName(elemento);
            // A rebuild can happen during an upload, so new tiles take the current busy state
            // instead of waiting for the next change.
            celda->setInerte(_ocupado);
            ponerDelPack(elemento, celda);
            continue;
        }
        auto* celda = new CeldaDeSticker(
            g,
            [yo, elemento] {
                if (yo) Q_EMIT yo->alElegir(elemento);
            },
            [yo, elemento] {
                if (yo) yo->_opciones(elemento);
            });
        celda->setObjectName(QStringLiteral("sticker-mio:") + elemento);
        celda->setAccessibleName(QStringLiteral("Sticker"));
        // An own tile never gets setImagen, so its own painting draws nothing and this child fills
        // it instead. The child has to let mouse events through, or the tile would see neither
        // taps nor long presses.
        auto* imagen = new ImagenDeSticker(elemento, 0, celda, 152);
        imagen->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* capa = new QVBoxLayout(celda);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(imagen);
    }
    return g;
}

QWidget* StickerPickerSheet::vacio() {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* caja = new QWidget;
    caja->setObjectName(QStringLiteral("stickers-vacio"));
    auto* columna = new QVBoxLayout(caja);
    columna->setContentsMargins(32, 16, 32, 0);
    columna->setSpacing(0);
    auto* cara = new VistaDeIcono("sentiment_satisfied", 36, RanuraDeColor::textoSecundario, caja);
    cara->setObjectName(QStringLiteral("stickers-vacio-icono"));
    columna->addWidget(cara, 0, Qt::AlignHCenter);
    columna->addSpacing(10);
    auto* titulo = new QLabel(QStringLiteral("Todavía no tenés stickers propios"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600;").arg(c.texto.name()));
    columna->addWidget(titulo);
    columna->addSpacing(4);
    auto* texto =
        new QLabel(QStringLiteral("Creá uno desde una foto o un GIF con el + , o tocá un sticker que alguien "
                                  "haya mandado y agregalo a favoritos."));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(c.textoSecundario.name()));
    columna->addWidget(texto);
    return caja;
}

void StickerPickerSheet::reconstruir() {
    // These copies are both what gets drawn and what alCambiarElControlador() compares against, so
    // they have to be refreshed on every rebuild.
    vistos_ = controller_ ? controller_->misStickers() : QStringList();
    favoritosVistos_ = controller_ ? controller_->stickersFavoritos() : QStringList();
    // Read before the content is replaced, so that a rebuild, for example after marking a
    // favourite, can put the list back where the user was.
    const int desplazamiento = lista_->verticalScrollBar()->value();
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("stickers-contenido"));
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 16);
    columna->setSpacing(0);
    for (const SeccionDeStickers& s : secciones(vistos_, favoritosVistos_)) {
        switch (s.tipo) {
            case SeccionDeStickers::Tipo::favoritos:
                columna->addWidget(titulo(QStringLiteral("Favoritos"), NombreDeIcono("star")));
                break;
            case SeccionDeStickers::Tipo::mios:
                columna->addWidget(titulo(QStringLiteral("Mis stickers")));
                break;
            case SeccionDeStickers::Tipo::pack:
                columna->addWidget(titulo(QStringLiteral("Tolvan")));
                break;
            case SeccionDeStickers::Tipo::vacio:
                columna->addWidget(vacio());
                // Moves on to the next section, skipping the grid below, as the empty note has no
                // tiles.
                continue;
        }
        columna->addWidget(grilla(s));
    }
    // Takes up the spare height when the sections are shorter than the viewport, so they stay at
    // the top.
    columna->addStretch();
    lista_->setWidget(contenido);  // the previous content is deleted
    lista_->verticalScrollBar()->setValue(desplazamiento);
}

void StickerPickerSheet::_agregar() {
    QPointer<StickerPickerSheet> yo(this);
    // The returned task is dropped, which does not cancel it: the coroutine carries on by itself
    // and may call back after the sheet is gone, hence the guarded pointer.
    agregar(this, controller_, elegidor_, [yo](bool o) {
        if (yo) yo->setOcupado(o);
    });
}

void StickerPickerSheet::_mandarDelPack(const QString& nombre) {
    // Covers callers other than the tiles too, so two pack uploads from this sheet cannot overlap.
    if (!controller_ || _ocupado) return;
    QPointer<StickerPickerSheet> yo(this);
    mandarDelPack(
        this, controller_, nombre,
        [yo](bool o) {
            if (yo) yo->setOcupado(o);
        },
        [yo](QString url) {
            if (yo) Q_EMIT yo->alElegir(url);
        });
}

void StickerPickerSheet::_opciones(const QString& url) {
    if (controller_) pedirOpciones(this, controller_, url);
}

// Reached from pedirOpciones() once the user picks removal; the sticker is untouched until the
// dialog opened here is accepted.
void StickerPickerSheet::_confirmarQuitar(const QString& url) {
    if (controller_) confirmarYQuitar(this, controller_, url);
}

}  // namespace tolvan
