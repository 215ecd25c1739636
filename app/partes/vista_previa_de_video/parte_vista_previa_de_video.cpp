// The video preview part: brings the view "editor.enviar_video", the send-video composer with
// its preview player and trim strip. The program talks to it through Qt's meta-object system
// only:
//   method abrir(QString ruta, QString nombre, qint64 peso, QString texto)  shows the composer
//          on that file (a size below 0 is unknown);
//   signals enviado(QString pie, qint64 desdeMs, qint64 hastaMs) (a bound below 0 is none),
//           cancelado() (once).

#include "core/ui/deferred/registro_de_vistas.h"
#include "partes/contexto_de_parte.h"
#include "partes/vista_previa_de_video/enviar_video_dialog.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace tolvan {
namespace {

class VistaEnviarVideo : public QWidget {
    Q_OBJECT
public:
    explicit VistaEnviarVideo(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("enviar-video-parte"));
    }

    Q_INVOKABLE void abrir(const QString& ruta, const QString& nombre, qint64 peso, const QString& texto) {
        if (dialogo_) return;
        tomarContextoDelPrograma(this);
        const std::optional<qint64> pesoSiSeSabe = peso >= 0 ? std::optional<qint64>(peso) : std::nullopt;
        dialogo_ = new EnviarVideoDialog(ruta, nombre, pesoSiSeSabe, texto, this);
        connect(dialogo_, &EnviarVideoDialog::terminado, this, [this](std::optional<VideoAEnviar> resultado) {
            if (resultado) {
                Q_EMIT enviado(resultado->pie, resultado->recorteDesdeMs.value_or(-1),
                               resultado->recorteHastaMs.value_or(-1));
            } else {
                Q_EMIT cancelado();
            }
        });
        setFocusProxy(dialogo_->pie());
        dialogo_->show();
    }

Q_SIGNALS:
    void enviado(const QString& pie, qint64 desdeMs, qint64 hastaMs);
    void cancelado();

private:
    QPointer<EnviarVideoDialog> dialogo_;
};

}  // namespace
}  // namespace tolvan

extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("editor.enviar_video"),
                        [](QWidget* parent) -> QWidget* { return new tolvan::VistaEnviarVideo(parent); });
    return 0;
}

#include "parte_vista_previa_de_video.moc"
