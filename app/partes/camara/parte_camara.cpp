// The camera part: brings the view "captura.camara", the webcam dialog. The program talks to
// it through Qt's meta-object system only:
//   method abrir()  starts the camera and shows the live preview;
//   signals tomada(QString ruta) (the JPEG written), cancelada() (once), aviso(QString) (a
//           message for a toast).

#include "core/ui/deferred/registro_de_vistas.h"
#include "partes/camara/camera_live_viewer_dialog.h"
#include "partes/contexto_de_parte.h"

#include <QPointer>

namespace tolvan {
namespace {

class VistaCamara : public QWidget {
    Q_OBJECT
public:
    explicit VistaCamara(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("camara-parte")); }

    Q_INVOKABLE void abrir() {
        if (dialogo_) return;
        tomarContextoDelPrograma(this);
        dialogo_ = new CameraLiveViewerDialog(this);
        connect(dialogo_, &CameraLiveViewerDialog::terminado, this, [this](std::optional<QString> ruta) {
            if (ruta) {
                Q_EMIT tomada(*ruta);
            } else {
                Q_EMIT cancelada();
            }
        });
        connect(dialogo_, &CameraLiveViewerDialog::aviso, this, &VistaCamara::aviso);
        dialogo_->show();
    }

Q_SIGNALS:
    void tomada(const QString& ruta);
    void cancelada();
    void aviso(const QString& texto);

private:
    QPointer<CameraLiveViewerDialog> dialogo_;
};

}  // namespace
}  // namespace tolvan

extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("captura.camara"),
                        [](QWidget* parent) -> QWidget* { return new tolvan::VistaCamara(parent); });
    return 0;
}

#include "parte_camara.moc"
