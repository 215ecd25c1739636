/*
 * Hands a video's path, name, size and initial caption to the composer view and converts its reply
 * into a VideoAEnviar. The view speaks in plain qint64 values, so optional numbers cross in both
 * directions as negative ones: an unknown size on the way in, a missing trim bound on the way out.
 */
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_video.h"

#include "core/ui/deferred/partes_diferidas.h"

namespace tolvan {

const QString FrenteDeEnviarVideo::kVista = QStringLiteral("editor.enviar_video");

FrenteDeEnviarVideo* mostrarEnviarVideo(QWidget* contexto, const QString& nombre, std::optional<qint64> pesoEnBytes,
                                        const QString& ruta, const QString& textoInicial) {
    auto* frente =
        new FrenteDeEnviarVideo(ruta, nombre, pesoEnBytes, textoInicial, contexto ? contexto->window() : nullptr);
    frente->show();
    frente->raise();
    frente->setFocus(Qt::OtherFocusReason);
    return frente;
}

FrenteDeEnviarVideo::FrenteDeEnviarVideo(QString ruta, QString nombre, std::optional<qint64> pesoEnBytes,
                                         QString textoInicial, QWidget* ventana)
    : FrenteDeParte(bibVistaPreviaDeVideo(), kVista, QStringLiteral("enviar-video-frente"), ventana),
      ruta_(std::move(ruta)),
      nombre_(std::move(nombre)),
      peso_(pesoEnBytes),
      texto_(std::move(textoInicial)) {
    // Runs last because `conectar` may be called from inside it and passes on the four members set
    // above.
    iniciar();
}

void FrenteDeEnviarVideo::conectar(QWidget* vista) {
    connect(vista, SIGNAL(enviado(QString, qint64, qint64)), this, SLOT(alEnviar(QString, qint64, qint64)));
    connect(vista, SIGNAL(cancelado()), this, SLOT(alCancelar()));
    // The size travels as -1 when unknown.
    QMetaObject::invokeMethod(vista, "abrir", Qt::DirectConnection, Q_ARG(QString, ruta_), Q_ARG(QString, nombre_),
                              Q_ARG(qint64, peso_ && *peso_ >= 0 ? *peso_ : qint64(-1)), Q_ARG(QString, texto_));
}

void FrenteDeEnviarVideo::avisarCancelado() { Q_EMIT terminado(std::nullopt); }

void FrenteDeEnviarVideo::alEnviar(const QString& pie, qint64 desdeMs, qint64 hastaMs) {
    if (respondido()) return;
    VideoAEnviar video;
    video.pie = pie;
    // Zero is a real bound. With desdeMs 0 and hastaMs 5000 both are set; with -1 and 5000 only
    // the end is, and the start stays empty.
    if (desdeMs >= 0) video.recorteDesdeMs = desdeMs;
    if (hastaMs >= 0) video.recorteHastaMs = hastaMs;
    Q_EMIT terminado(video);
    terminar();
}

void FrenteDeEnviarVideo::alCancelar() { cancelar(); }

}  // namespace tolvan
