/*
 * Wraps the view of the on-demand video part in an ordinary QObject, so that callers need none of
 * the part's own types. `crear` loads the part and builds the view by its registered name; calls
 * then go down to it by method name, and its signals come back as `abierto` and `cambiado`.
 * `abrir` clears the two flags that keep `abierto` to one emission per opening. Once the view is
 * destroyed, the calls do nothing and the getters return zero or false.
 */
#include "features/workspace/presentation/widgets/dialogs/video_de_la_parte.h"

#include "core/texto_de_error.h"
#include "core/ui/deferred/partes_diferidas.h"

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace tolvan {

QCoro::Task<std::unique_ptr<VideoDeLaParte>> VideoDeLaParte::crear() {
    QFuture<void> carga = bibReproductorDeVideo().cargar();
    co_await carga;  // rethrows the load's failure
    QWidget* vista = registroDeVistas().crear(QStringLiteral("video.reproductor"), nullptr);
    if (!vista) throw std::runtime_error("la parte de video no trajo su vista");
    co_return std::unique_ptr<VideoDeLaParte>(new VideoDeLaParte(vista));
}

VideoDeLaParte::VideoDeLaParte(QWidget* vista) : vista_(vista) {
    // Connected by string because the view is known here only as a QWidget. A name that stops
    // matching still compiles and shows only as a warning at run time.
    connect(vista, SIGNAL(listo()), this, SLOT(alListo()));
    connect(vista, SIGNAL(fallido(QString)), this, SLOT(alFallar(QString)));
    connect(vista, SIGNAL(cambiado()), this, SIGNAL(cambiado()));
}

VideoDeLaParte::~VideoDeLaParte() {
    if (!vista_) return;
    // Cut the signals first, so that nothing the view emits while being deleted reaches this
    // object.
    disconnect(vista_, nullptr, this, nullptr);
    // A view nobody took goes with its player.
    if (!vista_->parent()) delete vista_.data();
}

void VideoDeLaParte::abrir(const QUrl& direccion) {
    avisado_ = false;
    abiertoBien_ = false;
    if (vista_) QMetaObject::invokeMethod(vista_, "abrir", Qt::DirectConnection, Q_ARG(QUrl, direccion));
}

void VideoDeLaParte::reproducir() {
    if (vista_) QMetaObject::invokeMethod(vista_, "reproducir", Qt::DirectConnection);
}

void VideoDeLaParte::pausar() {
    if (vista_) QMetaObject::invokeMethod(vista_, "pausar", Qt::DirectConnection);
}

void VideoDeLaParte::irA(qint64 ms) {
    if (vista_) QMetaObject::invokeMethod(vista_, "irA", Qt::DirectConnection, Q_ARG(qint64, ms));
}

void VideoDeLaParte::fijarVelocidad(double velocidad) {
    if (vista_) QMetaObject::invokeMethod(vista_, "fijarVelocidad", Qt::DirectConnection, Q_ARG(double, velocidad));
}

qint64 VideoDeLaParte::posicion() const {
    qint64 ms = 0;
    if (vista_) QMetaObject::invokeMethod(vista_, "posicion", Qt::DirectConnection, Q_RETURN_ARG(qint64, ms));
    return ms;
}

qint64 VideoDeLaParte::duracion() const {
    qint64 ms = 0;
    if (vista_) QMetaObject::invokeMethod(vista_, "duracion", Qt::DirectConnection, Q_RETURN_ARG(qint64, ms));
    return ms;
}

bool VideoDeLaParte::reproduciendo() const {
    bool si = false;
    if (vista_) QMetaObject::invokeMethod(vista_, "reproduciendo", Qt::DirectConnection, Q_RETURN_ARG(bool, si));
    return si;
}

double VideoDeLaParte::proporcion() const {
    double r = 0;
    if (vista_) QMetaObject::invokeMethod(vista_, "proporcion", Qt::DirectConnection, Q_RETURN_ARG(double, r));
    return r;
}

QWidget* VideoDeLaParte::vista(QWidget* parent) {
    // setParent hides the widget, so the caller has to show it afterwards.
    if (vista_ && vista_->parentWidget() != parent) vista_->setParent(parent);
    return vista_;
}

void VideoDeLaParte::alListo() {
    // The first of `listo` and `fallido` settles the opening: a `fallido` after `listo` is dropped
    // and `abiertoBien_` stays true.
    if (avisado_) return;
    avisado_ = true;
    abiertoBien_ = true;
    Q_EMIT abierto(true, QString());
}

void VideoDeLaParte::alFallar(const QString& error) {
    if (avisado_) return;
    avisado_ = true;
    Q_EMIT abierto(false, error);
}

}  // namespace tolvan
