/*
 * Carries out the taps on a message's voice note, file card, fallback bubble or contact card, and
 * mirrors the controller's audio state into the feed's snapshot. tocar picks a handler by the
 * action's name; the handler finds the message and plays, opens, saves or starts a chat. Playback
 * flows the other way: controller signals reach actualizarNotas, which turns positions in the chat
 * into message ids and writes them out with the progress. ids_ caches those ids between ticks, and
 * ultimaPosicion_ remembers where a note stood for when it is paused.
 */
#include "features/workspace/presentation/widgets/contenido/acciones_de_archivos.h"

#include "core/media/abrir_archivo.h"
#include "core/media/guardar_medio.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "core/media/nombres_de_archivo.h"
#include "core/net/api_config.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/mensajes/consultas_de_mensajes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_contacto.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/contenido/tarjeta_de_documento.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/visor_pdf_dialog.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/burbuja_de_respaldo.h"

#include <QWidget>

#include <algorithm>

namespace tolvan {

AccionesDeArchivos::AccionesDeArchivos(QWidget* pantalla, WorkspaceController& controller, NotasDelFeed& notas)
    : QObject(pantalla), pantalla_(pantalla), controller_(&controller), notas_(&notas) {
    // Whatever may put other messages at the notes' positions makes them be looked up again.
    const auto olvidar = [this] { ids_.reset(); };
    // Dropping ids_ reads nothing by itself; the next actualizarNotas does the lookup, so a burst
    // of these signals costs only one.
    connect(&controller, &WorkspaceController::chatsCambiados, this, olvidar);
    connect(&controller, &WorkspaceController::mensajesCambiados, this, olvidar);
    connect(&controller, &WorkspaceController::mensajesReemplazados, this, olvidar);
    connect(&controller, &WorkspaceController::alAbrirChat, this, olvidar);
    connect(&controller.avisoDeMensajes, &AvisoFino::avisado, this, olvidar);
    connect(&controller.avisoDeCualquierMensaje, &AvisoFino::avisado, this, olvidar);
    // The audio notice leaves ids_ alone: a reset here would look the ids up again at every tick
    // of the player.
    connect(&controller.avisoDeAudio, &AvisoFino::avisado, this, &AccionesDeArchivos::actualizarNotas);
    connect(&controller, &WorkspaceController::cambiado, this, [this] {
        ids_.reset();
        actualizarNotas();
    });
    connect(&notas, &NotasDelFeed::saltarA, this, &AccionesDeArchivos::saltar);
    actualizarNotas();
}

void AccionesDeArchivos::setModelo(const ModeloDelFeed* modelo) { modelo_ = modelo; }

std::shared_ptr<const Message> AccionesDeArchivos::mensaje(const QString& messageId) const {
    return modelo_ ? modelo_->mensaje(messageId) : nullptr;
}

void AccionesDeArchivos::actualizarNotas() {
    if (!controller_ || !notas_) return;
    const WorkspaceController& c = *controller_;
    const std::optional<int> sonando = c.playingChatAudioIndex();
    const std::optional<int> cargando = c.loadingChatAudioIndex();
    const std::optional<int> enPausa = c.audioEnPausaIndex();
    const QString& chat = c.activeChatId();
    // The cache holds while the three positions and the chat are equal. Two empty optionals
    // compare equal, so with nothing sounding the ids are not looked up again either.
    if (!ids_ || ids_->sonando != sonando || ids_->cargando != cargando || ids_->enPausa != enPausa ||
        ids_->chat != chat) {
        ids_ = IdsDeNotas{chat,
                          sonando,
                          cargando,
                          enPausa,
                          idDeMensajeEn(c, sonando),
                          idDeMensajeEn(c, cargando),
                          idDeMensajeEn(c, enPausa)};
        ++lecturasDeIds_;
    }
    NotasDelFeed::Reproduccion r;
    r.sonando = ids_->idSonando;
    r.cargando = ids_->idCargando;
    r.enPausa = ids_->idEnPausa;
    r.progreso = c.chatPlaybackProgress();
    r.segundos = c.chatPlaybackSeconds();
    // Where the playing note is, in whole seconds of its length: what it shows once paused.
    if (r.sonando) {
        const int largo = c.duracionDeNota();
        // A note without a player moves on a 1 s clock that counts only seconds.
        if (largo > 0) {
            // With a length of 10 and 3 seconds counted this is 0.3. A progress still at 0 is at
            // least a second behind (0.3 >= 0.0 + 0.1), so 0.3 replaces it; a player's finer 0.34
            // stays, since 0.3 is below 0.44. The 1e-9 lets a gap of exactly one second pass
            // despite rounding.
            const double porSegundos = std::clamp(static_cast<double>(r.segundos) / largo, 0.0, 1.0);
            if (porSegundos >= r.progreso + 1.0 / largo - 1e-9) r.progreso = porSegundos;
        }
        ultimaPosicion_ = {*r.sonando,
                           largo > 0 ? std::clamp(static_cast<double>(r.segundos) / largo, 0.0, 1.0) : r.progreso};
    }
    // The id must match, or a note paused after another one played would show that other note's
    // position. Without a match fraccionEnPausa keeps its default.
    if (r.enPausa && ultimaPosicion_ && ultimaPosicion_->first == *r.enPausa)
        r.fraccionEnPausa = ultimaPosicion_->second;
    notas_->fijar(r);
}

// Needs the message in both places: its position comes from the controller, its length from the
// feed's model. If either lacks it the answer is nullopt, and the callers then do nothing.
std::optional<std::pair<int, int>> AccionesDeArchivos::notaDe(const QString& messageId) const {
    if (!controller_) return std::nullopt;
    const std::optional<int> pos = posicionDeMensaje(*controller_, messageId);
    const std::shared_ptr<const Message> m = pos ? mensaje(messageId) : nullptr;
    if (!m) return std::nullopt;
    // A voice note without a length counts 10 s; an audio file 0.
    const int porDefecto = m->type == MessageType::audio ? 10 : 0;
    const int largo = m->duration ? static_cast<int>(*m->duration) : porDefecto;
    return std::make_pair(*pos, largo);
}

void AccionesDeArchivos::alternarNota(const QString& messageId) {
    const auto nota = notaDe(messageId);
    if (!nota) return;
    // An empty index never equals a position, so with nothing playing, as with another note
    // playing, the tap goes to playChatAudio.
    if (controller_->playingChatAudioIndex() == nota->first) {
        controller_->pauseChatAudio();
    } else {
        controller_->playChatAudio(nota->first, nota->second);
    }
    actualizarNotas();
}

// The seek comes before actualizarNotas so that the snapshot is read after it. For the playing
// note ultimaPosicion_ is not set here, because actualizarNotas writes it from the controller's
// seconds.
void AccionesDeArchivos::saltar(const QString& messageId, double fraccion) {
    const auto nota = notaDe(messageId);
    if (!nota) return;
    // A note that is not playing only keeps the position for its next start.
    if (controller_->playingChatAudioIndex() != nota->first)
        ultimaPosicion_ = {messageId, std::clamp(fraccion, 0.0, 1.0)};
    controller_->seekChatAudio(nota->first, fraccion, nota->second);
    actualizarNotas();
}

// An unknown action does nothing. `dato` matters only for the contact card, where it is the id of
// the user to write to.
void AccionesDeArchivos::tocar(const QString& messageId, const QString& accion, const QString& dato) {
    if (accion == NotaDeVoz::accionReproducir()) {
        alternarNota(messageId);
    } else if (accion == TarjetaDeDocumento::accionTocar()) {
        abrirArchivo(messageId, false);
    } else if (accion == TarjetaDeDocumento::accionAbrirEnOtraApp()) {
        abrirArchivo(messageId, true);
    } else if (accion == TarjetaDeDocumento::accionDescargar()) {
        descargar(messageId);
    } else if (accion == BurbujaDeRespaldo::accionAbrir()) {
        abrirRespaldo(messageId);
    } else if (accion == BurbujaDeContacto::accionEscribir() && controller_) {
        const std::shared_ptr<const Message> m = mensaje(messageId);
        if (!m || !m->contact()) return;
        auto tarea = escribirle(m->contact()->name, dato);
        Q_UNUSED(tarea);
    }
}

void AccionesDeArchivos::abrirArchivo(const QString& messageId, bool enOtraApp) {
    if (!controller_ || !pantalla_) return;
    const std::shared_ptr<const Message> m = mensaje(messageId);
    if (!m) return;
    const QString nombre = m->text.trimmed();
    const QString url = m->mediaUrl.value_or(QString());
    if (url.isEmpty()) return;
    // Asking for another application wins over the kind of file; otherwise the name, which is the
    // message's trimmed text, decides.
    const auto modo = enOtraApp ? TarjetaDeDocumento::Apertura::appDelSistema : TarjetaDeDocumento::comoAbrir(nombre);
    if (modo == TarjetaDeDocumento::Apertura::visorPdf) {
        mostrarVisorPdf(pantalla_, nombre, url);
        return;
    }
    if (modo == TarjetaDeDocumento::Apertura::visorDeImagen) {
        DatosDelVisor datos;
        datos.mediaUrl = ApiConfig::mediaUrl(url).value_or(url);
        datos.name = nombre;
        ImageViewerDialog::mostrar(pantalla_, std::move(datos));
        return;
    }
    // Programs and scripts are refused there, with the offer to download them.
    seguir(messageId, url);
    auto tarea = abrirConAppDelSistema(pantalla_, nombre, url);
    Q_UNUSED(tarea);
}

void AccionesDeArchivos::descargar(const QString& messageId) {
    if (!controller_ || !pantalla_) return;
    const std::shared_ptr<const Message> m = mensaje(messageId);
    if (!m) return;
    const QString url = m->mediaUrl.value_or(QString());
    // An address that is missing, or that ApiConfig cannot resolve, is reported as an unfinished
    // upload.
    if (url.isEmpty() || !ApiConfig::mediaUrl(url)) {
        OpcionesDeToast opciones;
        opciones.icono = icono("info", RanuraDeColor::texto, pantalla_);
        if (auto t = Toaster::maybeOf(pantalla_))
            t->mostrar(QStringLiteral("Este archivo no terminó de subirse"), opciones);
        return;
    }
    // While it downloads the button does nothing.
    if (Descargas::de(url).valor().fase == FaseDeDescarga::bajando) return;
    seguir(messageId, url);
    auto tarea = guardarMedio(pantalla_, nombreParaGuardar(url, QStringLiteral("file"), m->text), url);
    Q_UNUSED(tarea);
}

// The descriptor of the message's type decides: with abreVisor the picture is shown, otherwise the
// file is saved under a name built from the address and the type's wire name.
void AccionesDeArchivos::abrirRespaldo(const QString& messageId) {
    if (!controller_ || !pantalla_) return;
    const std::shared_ptr<const Message> m = mensaje(messageId);
    if (!m) return;
    const QString url = m->mediaUrl.value_or(QString());
    const std::optional<QString> direccion = ApiConfig::mediaUrl(url);
    if (!direccion || direccion->isEmpty()) return;
    const DescriptorDeTipo& tipo = descriptorDe(m->type);
    if (tipo.abreVisor) {
        const QString& remitente = m->sender;
        DatosDelVisor datos;
        datos.mediaUrl = direccion;
        // With id "42" the key is "msg_42". A message without an id leaves the key unset, since
        // all such messages would share "msg_".
        if (!messageId.isEmpty()) datos.cacheKey = QStringLiteral("msg_") + messageId;
        datos.name = remitente.isEmpty() ? QStringLiteral("Imagen") : QStringLiteral("Imagen de ") + remitente;
        ImageViewerDialog::mostrar(pantalla_, std::move(datos));
        return;
    }
    seguir(messageId, url);
    // The size goes along with the pointer so that the conversion does not rely on a zero byte
    // after the wire name.
    auto tarea = guardarMedio(
        pantalla_,
        nombreParaGuardar(url, QString::fromLatin1(tipo.wire.data(), static_cast<qsizetype>(tipo.wire.size()))), url,
        true);
    Q_UNUSED(tarea);
}

// Subscribes once per message and address; without the set, a second tap would add a second pair
// of callbacks and every change would ask for two repaints. The address is in the key so that a
// message whose address changes is followed again, and the id so that two messages with one
// address each repaint their own row.
void AccionesDeArchivos::seguir(const QString& messageId, const QString& url) {
    const QString clave = messageId + u'\n' + url;
    if (seguidas_.contains(clave)) return;
    seguidas_.insert(clave);
    Aperturas::de(url).alCambiar(this, [this, messageId](const auto&) { Q_EMIT repintar(messageId); });
    Descargas::de(url).alCambiar(this, [this, messageId](const auto&) { Q_EMIT repintar(messageId); });
}

QCoro::Task<void> AccionesDeArchivos::escribirle(QString nombre, QString userId) {
    // Local guarded copies: this object may be destroyed during the wait, so after the co_await
    // only the frame's own variables are used, no members.
    QPointer<QWidget> pantalla = pantalla_;
    QPointer<WorkspaceController> controller = controller_;
    if (!controller) co_return;
    auto apertura = controller->openDirectChatWith(nombre, userId);
    const bool abierto = co_await std::move(apertura);
    if (abierto || !pantalla) co_return;
    OpcionesDeToast opciones;
    opciones.error = true;
    if (auto t = Toaster::maybeOf(pantalla)) t->mostrar(QStringLiteral("No se pudo abrir el chat"), opciones);
}

}  // namespace tolvan
