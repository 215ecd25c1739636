/*
 * Puts the webcam view in front of a window and turns its signals into one `terminado` answer, a
 * photo path or nothing. fotoDeLaCamara wraps that in a coroutine that awaits the signal and then
 * reads the file whole. A photo, a cancellation and the destruction of the front each lead to an
 * answer, so the awaiting coroutine is not left suspended.
 */
#include "features/workspace/presentation/widgets/dialogs/frente_de_camara.h"

#include "core/log.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/toast/toaster.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace tolvan {

const QString FrenteDeCamara::kVista = QStringLiteral("captura.camara");

FrenteDeCamara* mostrarCamara(QWidget* contexto) {
    auto* frente = new FrenteDeCamara(contexto ? contexto->window() : nullptr);
    frente->show();
    frente->raise();
    frente->setFocus(Qt::OtherFocusReason);
    return frente;
}

QCoro::Task<std::optional<QByteArray>> fotoDeLaCamara(QWidget* contexto) {
    QWidget* ventana = contexto ? contexto : QApplication::activeWindow();
    QPointer<FrenteDeCamara> frente = mostrarCamara(ventana);
    auto respuesta = qCoro(frente.data(), &FrenteDeCamara::terminado);
    const std::optional<QString> ruta = co_await std::move(respuesta);
    if (!ruta) co_return std::nullopt;
    QFile archivo(*ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        logLine("media", QStringLiteral("no se pudo leer la foto de la cámara: ") + archivo.errorString());
        co_return std::nullopt;
    }
    co_return archivo.readAll();
}

FrenteDeCamara::FrenteDeCamara(QWidget* ventana)
    : FrenteDeParte(bibCamara(), kVista, QStringLiteral("camara-frente"), ventana) {
    // Called from this constructor and not the base one, because the virtual call to `conectar`
    // only reaches this class once the base is built.
    iniciar();
}

FrenteDeCamara::~FrenteDeCamara() {
    if (!respondido()) Q_EMIT terminado(std::nullopt);
}

void FrenteDeCamara::conectar(QWidget* vista) {
    connect(vista, SIGNAL(tomada(QString)), this, SLOT(alTomar(QString)));
    connect(vista, SIGNAL(cancelada()), this, SLOT(alCancelar()));
    connect(vista, SIGNAL(aviso(QString)), this, SLOT(alAvisar(QString)));
    // Opened after the connections, so a signal emitted during `abrir` is not lost.
    QMetaObject::invokeMethod(vista, "abrir", Qt::DirectConnection);
}

void FrenteDeCamara::avisarCancelado() { Q_EMIT terminado(std::nullopt); }

void FrenteDeCamara::alTomar(const QString& ruta) {
    // A photo that arrives after the front was cancelled is dropped.
    if (respondido()) return;
    Q_EMIT terminado(ruta);
    terminar();
}

void FrenteDeCamara::alCancelar() { cancelar(); }

void FrenteDeCamara::alAvisar(const QString& texto) {
    if (auto toaster = Toaster::maybeOf(this)) toaster->mostrar(texto, OpcionesDeToast{});
}

}  // namespace tolvan
