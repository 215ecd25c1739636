/*
 * Shows and withdraws desktop notifications through the session bus. iniciar() comes first: it
 * stores the identity that mostrar() sends and subscribes to the service's signals. Two maps carry
 * the state: enPantalla_ goes from the caller's id to the service's id, and payloads_ from the
 * service's id to the text emitted on a click. mostrar() fills both, while cancelar() and
 * alCerrarse() empty them.
 */
#include "features/escritorio/avisos_por_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorodbuspendingcall.h>

#include <stdexcept>

namespace tolvan {
namespace {

// The service name is passed twice because the interface has the same name.
QDBusMessage llamada(const char* metodo) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(AvisosPorDBus::kServicio),
                                          QString::fromLatin1(AvisosPorDBus::kRuta),
                                          QString::fromLatin1(AvisosPorDBus::kServicio), QString::fromLatin1(metodo));
}

std::runtime_error falla(const QDBusError& error) {
    const QString texto = error.name() + QStringLiteral(": ") + error.message();
    return std::runtime_error(texto.toStdString());
}

// The answer of a call; a named task, so that no temporary awaiter sits in the co_await.
QCoro::Task<QDBusMessage> esperar(QDBusPendingCall pendiente) {
    auto fin = qCoro(pendiente).waitForFinished();
    co_return co_await fin;
}

}  // namespace

AvisosPorDBus::AvisosPorDBus(QDBusConnection bus, QObject* parent) : ServicioDeAvisos(parent), bus_(std::move(bus)) {}

// A missing bus throws, whereas a bus on which the service does not answer gives false.
QCoro::Task<bool> AvisosPorDBus::iniciar(IdentidadDeAvisos identidad) {
    identidad_ = std::move(identidad);
    if (!bus_.isConnected()) throw std::runtime_error("no hay bus de sesión");
    const QString servicio = QString::fromLatin1(kServicio);
    const QString ruta = QString::fromLatin1(kRuta);
    // Slots are matched by their text signature at run time, so renaming or retyping one breaks
    // the connection without a compile error.
    bus_.connect(servicio, ruta, servicio, QStringLiteral("ActionInvoked"), this, SLOT(alInvocarAccion(uint, QString)));
    bus_.connect(servicio, ruta, servicio, QStringLiteral("NotificationClosed"), this, SLOT(alCerrarse(uint, uint)));
    // The service answers its capabilities only when it is there.
    auto espera = esperar(bus_.asyncCall(llamada("GetCapabilities")));
    const QDBusMessage respuesta = co_await espera;
    co_return respuesta.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<void> AvisosPorDBus::mostrar(int id, QString titulo, QString cuerpo, std::optional<QString> payload) {
    QDBusMessage mensaje = llamada("Notify");
    // Zero asks the service for a new notification; a known id replaces the one on screen.
    const uint reemplaza = enPantalla_.value(id, 0);
    QVariantMap pistas;
    pistas.insert(QStringLiteral("desktop-entry"), identidad_.idDeAplicacion);
    // "default" is the action of a click on the notification itself.
    const QStringList acciones{QStringLiteral("default"), QStringLiteral("Abrir")};
    // The order and exact types form the D-Bus signature of Notify, so the unsigned id and the int
    // must stay as they are. The final -1 leaves the display time to the service.
    mensaje << identidad_.nombre << reemplaza << identidad_.icono << titulo << cuerpo << acciones << pistas << int(-1);
    auto espera = esperar(bus_.asyncCall(mensaje));
    const QDBusPendingReply<uint> respuesta = co_await espera;
    if (respuesta.isError()) throw falla(respuesta.error());
    const uint delServicio = respuesta.value();
    // The service may answer with a different id than the one replaced; the old payload would then
    // stay behind with no caller's id leading to it.
    if (reemplaza != 0 && reemplaza != delServicio) payloads_.remove(reemplaza);
    enPantalla_.insert(id, delServicio);
    // A missing payload is stored as a null string, so a click on that notification is still
    // recognised and emitted.
    payloads_.insert(delServicio, payload.value_or(QString()));
}

QCoro::Task<void> AvisosPorDBus::cancelar(int id) {
    const auto it = enPantalla_.constFind(id);
    if (it == enPantalla_.constEnd()) co_return;
    // Copied before the removal, which invalidates the iterator. Both entries go before the call,
    // so the closing signal it causes finds nothing left to do.
    const uint delServicio = *it;
    enPantalla_.remove(id);
    payloads_.remove(delServicio);
    QDBusMessage mensaje = llamada("CloseNotification");
    mensaje << delServicio;
    auto espera = esperar(bus_.asyncCall(mensaje));
    const QDBusMessage respuesta = co_await espera;
    if (respuesta.type() == QDBusMessage::ErrorMessage) throw falla(QDBusError(respuesta));
}

QCoro::Task<void> AvisosPorDBus::cancelarTodas() {
    // keys() returns a copy, needed because cancelar() removes entries as the loop runs. An error
    // thrown by one call leaves the remaining notifications in place.
    const QList<int> ids = enPantalla_.keys();
    for (int id : ids) {
        auto uno = cancelar(id);
        co_await uno;
    }
}

void AvisosPorDBus::alInvocarAccion(uint idDelServicio, const QString& accion) {
    const auto it = payloads_.constFind(idDelServicio);
    // An id not in payloads_ was not shown by this object, or is already closed, and is ignored.
    if (it == payloads_.constEnd() || accion != QLatin1String("default")) return;
    Q_EMIT clic(*it);
}

void AvisosPorDBus::alCerrarse(uint idDelServicio, uint /*motivo*/) {
    if (!payloads_.contains(idDelServicio)) return;
    payloads_.remove(idDelServicio);
    // The map is keyed by the caller's id, so the service's id has to be searched for among the
    // values.
    for (auto it = enPantalla_.begin(); it != enPantalla_.end(); ++it) {
        if (*it == idDelServicio) {
            enPantalla_.erase(it);
            break;
        }
    }
}

}  // namespace tolvan
