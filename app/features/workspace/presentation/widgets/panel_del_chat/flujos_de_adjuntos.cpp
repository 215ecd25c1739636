/*
 * Runs what follows a choice in the attach menu, from the file dialog to the controller's send
 * call. correr picks the flow; documents, dropped files and audio without a measured length meet
 * in _enviarArchivoElegido, which sends plain files at once and passes images and videos to a
 * confirm dialog. The confirm steps end once they have their dialog, and the sending happens
 * later, in its terminado handler. The object or the screen may go away during a wait, so flows
 * that carry on after one check yo first.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/flujos_de_adjuntos.h"

#include "core/log.h"
#include "core/media/tipos_de_archivo.h"
#include "core/ui/dialogos/dialogo_de_archivos.h"
#include "features/multimedia/services/modulo_de_audio.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_contenido.h"
#include "features/workspace/presentation/widgets/dialogs/flujo_de_sticker.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_video.h"
#include "features/workspace/presentation/widgets/panel_del_chat/reglas_de_adjuntos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/selector_de_contactos.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWidget>

namespace tolvan {

// Only the name, size and path are filled in; the contents are read later, by the flow that needs
// them. QFileInfo gives size 0 for a path that does not exist.
ArchivoElegido ArchivoElegido::deRuta(const QString& ruta) {
    ArchivoElegido a;
    a.nombre = nombreDeArchivoElegido(ruta);
    a.tamano = QFileInfo(ruta).size();
    a.ruta = ruta;
    return a;
}

FlujosDeAdjuntos::FlujosDeAdjuntos(QWidget* pantalla, WorkspaceController& controller, CompositorDelChat* compositor,
                                   std::shared_ptr<ElegidorDeImagenes> elegidor)
    : QObject(pantalla),
      pantalla_(pantalla),
      controller_(&controller),
      compositor_(compositor),
      elegidor_(std::move(elegidor)) {
    contenido_ = new AccionesDeContenido(pantalla, controller);
    contenido_->setParent(this);
}

// Also answers for controller_, so code past this check can use both pointers, as the terminado
// handlers do.
bool FlujosDeAdjuntos::pantallaVisible() const { return pantalla_ && pantalla_->isVisible() && controller_; }

void FlujosDeAdjuntos::enfocarCompositor() {
    if (pantallaVisible() && compositor_) compositor_->enfocar();
}

QString FlujosDeAdjuntos::textoDelCompositor() const { return compositor_ ? compositor_->texto() : QString(); }

QCoro::Task<void> FlujosDeAdjuntos::_showAttachmentMenu(QWidget* ancla) {
    if (!pantalla_) co_return;
    QPointer<FlujosDeAdjuntos> yo(this);
    auto menu = mostrarMenuDeAdjuntar(pantalla_, ancla, opcionesDeAdjuntar());
    const std::optional<OpcionDeAdjuntar> opcion = co_await menu;
    // The screen may be closed or hidden while the menu is open; that, or a menu left without a
    // choice, ends the flow here.
    if (!yo || !opcion || !pantallaVisible()) co_return;
    auto flujo = correr(*opcion);
    co_await flujo;
}

QCoro::Task<void> FlujosDeAdjuntos::correr(OpcionDeAdjuntar opcion) {
    // The lambda is not a coroutine: it returns the chosen flow's task and has finished before the
    // wait below, so its reference captures are not used across it. nuevoSticker breaks out of the
    // switch to reach the final return.
    auto flujo = [&]() -> QCoro::Task<void> {
        switch (opcion) {
            case OpcionDeAdjuntar::documento:
                return _adjuntarDocumento();
            case OpcionDeAdjuntar::fotosYVideos:
                return _pickFromGallery();
            case OpcionDeAdjuntar::audio:
                return _adjuntarAudio();
            case OpcionDeAdjuntar::contacto:
                return _adjuntarContacto();
            case OpcionDeAdjuntar::encuesta:
                return contenido_->crearEncuesta();
            case OpcionDeAdjuntar::evento:
                return contenido_->crearEvento();
            case OpcionDeAdjuntar::nuevoSticker:
                break;
        }
        return _nuevoSticker();
    }();
    co_await flujo;
}

QCoro::Task<void> FlujosDeAdjuntos::_adjuntarDocumento() {
    QPointer<FlujosDeAdjuntos> yo(this);
    auto pedido = pedirArchivoParaAbrir(pantalla_, QStringLiteral("Elegí un archivo"), QString());
    const std::optional<QString> ruta = co_await pedido;
    if (!yo || !ruta || ruta->isEmpty()) co_return;
    auto envio = _enviarArchivoElegido(ArchivoElegido::deRuta(*ruta));
    co_await envio;
}

QCoro::Task<void> FlujosDeAdjuntos::_pickFromGallery() {
    QPointer<FlujosDeAdjuntos> yo(this);
    auto pedido = pedirArchivoParaAbrir(
        pantalla_, QStringLiteral("Elegí una foto o un video"),
        QStringLiteral("Fotos y videos (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.mp4 *.mov *.webm *.mkv *.avi *.m4v)"));
    const std::optional<QString> ruta = co_await pedido;
    if (!yo || !ruta || ruta->isEmpty()) co_return;
    usarElegidoDeGaleria(*ruta, QMimeDatabase().mimeTypeForFile(*ruta).name());
}

void FlujosDeAdjuntos::usarElegidoDeGaleria(const QString& ruta, const QString& tipo) {
    const QString nombre = nombreDeArchivoElegido(ruta);
    if (esVideoPorNombre(nombre, tipo)) {
        // Nothing waits for the returned task, and nothing needs to: _confirmarVideo has no
        // co_await, so it has run to its end when the call returns. Given no size, it looks the
        // size up itself.
        _confirmarVideo(ruta, nombre, std::nullopt);
        return;
    }
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        logLine("adjunto", "no se pudo leer la foto elegida");
        return;
    }
    _confirmarImagen(archivo.readAll(), nombre);
}

QCoro::Task<void> FlujosDeAdjuntos::_adjuntarAudio() {
    QPointer<FlujosDeAdjuntos> yo(this);
    auto pedido = pedirArchivoParaAbrir(pantalla_, QStringLiteral("Elegí un audio"),
                                        QStringLiteral("Audio (*.mp3 *.m4a *.aac *.wav *.ogg *.opus)"));
    const std::optional<QString> ruta = co_await pedido;
    if (!yo || !ruta || ruta->isEmpty()) co_return;
    auto envio = enviarAudioElegido(ArchivoElegido::deRuta(*ruta));
    co_await envio;
}

// The check by name and size comes first, so a refused file is never measured. The file goes out
// as audio only with both a path and a length; when medirAudio gives none, it takes the general
// route of _enviarArchivoElegido instead.
QCoro::Task<void> FlujosDeAdjuntos::enviarAudioElegido(ArchivoElegido archivo) {
    if (!controller_ || controller_->avisarSiNoEntra(archivo.nombre, archivo.tamano)) co_return;
    QPointer<FlujosDeAdjuntos> yo(this);
    std::optional<int> segundos;
    if (archivo.ruta) {
        auto medida = medirAudio(*archivo.ruta);
        segundos = co_await medida;
        if (!yo || !controller_) co_return;
    }
    if (archivo.ruta && segundos) {
        auto envio = controller_->enviarArchivoDeAudio(archivo.nombre, *archivo.ruta, *segundos);
        co_await envio;
        co_return;
    }
    auto envio = _enviarArchivoElegido(std::move(archivo));
    co_await envio;
}

QCoro::Task<void> FlujosDeAdjuntos::_adjuntarContacto() {
    if (!controller_ || !pantalla_) co_return;
    QPointer<FlujosDeAdjuntos> yo(this);
    auto selector = mostrarSelectorDeContactos(pantalla_, *controller_);
    const std::optional<std::vector<ContactoParaCompartir>> elegidos = co_await selector;
    if (!yo || !elegidos || elegidos->empty() || !pantallaVisible()) co_return;
    compartirContactos(*controller_, *elegidos);
}

QCoro::Task<void> FlujosDeAdjuntos::_nuevoSticker() {
    if (!controller_ || !pantalla_) co_return;
    auto flujo = elegirYCrearSticker(pantalla_, controller_.data(), elegidor_);
    co_await flujo;
}

QCoro::Task<void> FlujosDeAdjuntos::_enviarArchivoElegido(ArchivoElegido archivo) {
    // Needs only the name and size, so a refused file is never read into memory.
    if (!controller_ || controller_->avisarSiNoEntra(archivo.nombre, archivo.tamano)) co_return;
    // rutaDeArchivoElegido is told whether there is a path, and the video branch takes one for
    // granted. A video's contents are not loaded here: the path itself is passed on.
    const RutaDeArchivo ruta = rutaDeArchivoElegido(archivo.nombre, archivo.ruta.has_value());
    if (ruta == RutaDeArchivo::video) {
        auto confirmacion = _confirmarVideo(*archivo.ruta, archivo.nombre, archivo.tamano);
        co_await confirmacion;
        co_return;
    }
    QByteArray bytes;
    // Bytes already in hand win over the path. With neither there is nothing to send, and the flow
    // ends without a notice.
    if (archivo.bytes) {
        bytes = *archivo.bytes;
    } else if (archivo.ruta) {
        QFile f(*archivo.ruta);
        if (!f.open(QIODevice::ReadOnly)) {
            logLine("adjunto", "no se pudo leer el archivo elegido");
            co_return;
        }
        bytes = f.readAll();
    } else {
        co_return;
    }
    if (ruta == RutaDeArchivo::imagen) {
        _confirmarImagen(bytes, archivo.nombre);
        co_return;
    }
    _sendFileMessage(archivo.nombre, etiquetaDeTamano(archivo.tamano), bytes);
}

// The list is taken by value because the loop goes on after waits, when the caller's own list may
// be gone. Folders and missing paths are skipped, so a folder dropped with two documents starts
// two sends, one after the other. A screen hidden midway stops the rest.
QCoro::Task<void> FlujosDeAdjuntos::soltarArchivos(QStringList rutas) {
    QPointer<FlujosDeAdjuntos> yo(this);
    for (const QString& ruta : rutas) {
        if (!yo || !pantallaVisible()) co_return;
        if (!QFileInfo(ruta).isFile()) continue;
        auto envio = _enviarArchivoElegido(ArchivoElegido::deRuta(ruta));
        co_await envio;
    }
}

void FlujosDeAdjuntos::_sendFileMessage(const QString& nombre, const QString& etiqueta, const QByteArray& bytes) {
    if (controller_) controller_->sendFileMessage(nombre, etiqueta, bytes);
}

void FlujosDeAdjuntos::_confirmarImagen(const QByteArray& bytes, const QString& nombre,
                                        const std::optional<QString>& editadaComo) {
    if (!pantallaVisible()) return;
    FrenteDeEnviarImagen* dialogo = mostrarEnviarImagen(pantalla_, bytes, textoDelCompositor());
    if (!dialogo) return;
    QPointer<FlujosDeAdjuntos> yo(this);
    // This handler runs after the method has returned, so it keeps copies of the name and of
    // editadaComo. An empty r sends nothing and leaves the composer's text alone; after a send the
    // composer is emptied, since its text was handed to the dialog and went out as r->texto. The
    // focus returns to the composer either way.
    connect(dialogo, &FrenteDeEnviarImagen::terminado, this, [yo, nombre, editadaComo](std::optional<ImagenAEnviar> r) {
        if (!yo) return;
        if (r && yo->pantallaVisible()) {
            yo->controller_->sendImageMessage(r->bytes, nombreDeImagenAEnviar(nombre, r->editada, editadaComo),
                                              r->texto);
            if (yo->compositor_) yo->compositor_->setTextoYCaret(QString(), 0);
        }
        yo->enfocarCompositor();
    });
}

QCoro::Task<void> FlujosDeAdjuntos::_confirmarVideo(QString ruta, QString nombre, std::optional<int64_t> pesoEnBytes) {
    if (!pantallaVisible()) co_return;
    // A size left out is read from disk. If the file does not exist it stays empty, and the dialog
    // opens without one.
    if (!pesoEnBytes) {
        const QFileInfo info(ruta);
        if (info.exists()) pesoEnBytes = info.size();
    }
    FrenteDeEnviarVideo* dialogo = mostrarEnviarVideo(pantalla_, nombre, pesoEnBytes, ruta, textoDelCompositor());
    if (!dialogo) co_return;
    QPointer<FlujosDeAdjuntos> yo(this);
    connect(dialogo, &FrenteDeEnviarVideo::terminado, this, [yo, ruta, nombre](std::optional<VideoAEnviar> r) {
        if (!yo) return;
        if (r && yo->pantallaVisible()) {
            // The video goes out by its path with the two trim limits from the dialog; unlike an
            // image, no bytes pass through here.
            yo->controller_->sendVideoFile(ruta, nombre, r->pie, r->recorteDesdeMs, r->recorteHastaMs);
            if (yo->compositor_) yo->compositor_->setTextoYCaret(QString(), 0);
        }
        yo->enfocarCompositor();
    });
}

}  // namespace tolvan
