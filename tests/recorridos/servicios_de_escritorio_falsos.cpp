/*
 * Answers on a D-Bus connection as a notification server and a tray watcher, records what a
 * program sends to them, and plays a user's clicks back to that program. registrar() has to
 * succeed before calls can reach both objects. From then on their slots fill the list of notices
 * and the address of the latest icon, which the tray methods use as the destination of their
 * calls. The menu is read afresh from the program for each listing and each choice.
 */
#include "recorridos/servicios_de_escritorio_falsos.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tolvan::test {
namespace {

constexpr char kServicioDeAvisos[] = "org.freedesktop.Notifications";
constexpr char kRutaDeAvisos[] = "/org/freedesktop/Notifications";
constexpr char kServicioDeBandeja[] = "org.kde.StatusNotifierWatcher";
constexpr char kRutaDeBandeja[] = "/StatusNotifierWatcher";
constexpr char kIcono[] = "org.kde.StatusNotifierItem";
constexpr char kMenu[] = "com.canonical.dbusmenu";

}  // namespace

QStringList ServicioDeAvisosFalso::GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

uint ServicioDeAvisosFalso::Notify(const QString& app, uint reemplaza, const QString& /*icono*/, const QString& titulo,
                                   const QString& cuerpo, const QStringList& acciones, const QVariantMap& /*pistas*/,
                                   int /*expira*/) {
    // A replacement keeps the id it names and leaves the counter alone: after ids 1 and 2,
    // replacing 1 returns 1 and the next new notice gets 3.
    const uint id = reemplaza != 0 ? reemplaza : siguiente_++;
    // Replacing adds a record instead of overwriting the old one, so a test can see both texts
    // under one id.
    avisos.append({id, app, titulo, cuerpo, acciones, false});
    return id;
}

void ServicioDeAvisosFalso::CloseNotification(uint id) {
    // No early exit: a replaced notice has several records with the same id, and all of them
    // become closed. An unknown id changes nothing.
    for (Aviso& a : avisos)
        if (a.id == id) a.cerrado = true;
}

QString ServicioDeAvisosFalso::GetServerInformation(QString& vendedor, QString& version, QString& versionDelProtocolo) {
    vendedor = QStringLiteral("tolvan-tests");
    version = QStringLiteral("1");
    versionDelProtocolo = QStringLiteral("1.2");
    return QStringLiteral("avisos-de-prueba");
}

void VigiaDeBandejaFalso::RegisterStatusNotifierItem(const QString& servicioOruta) {
    // An icon names its service (its object then sits at /StatusNotifierItem) or, inside a
    // sandbox, its object path on the caller's own connection.
    if (servicioOruta.startsWith(u'/')) {
        // A bare path names no service, so the caller's own bus name becomes the address.
        // message() is valid only while a D-Bus call is being handled.
        servicio = message().service();
        ruta = servicioOruta;
    } else {
        servicio = servicioOruta;
        ruta = QStringLiteral("/StatusNotifierItem");
    }
    items_.append(servicio + ruta);
    Q_EMIT StatusNotifierItemRegistered(servicio + ruta);
}

void VigiaDeBandejaFalso::RegisterStatusNotifierHost(const QString& /*servicio*/) {}

ServiciosDeEscritorioFalsos::ServiciosDeEscritorioFalsos(QDBusConnection conexion) : conexion_(std::move(conexion)) {}

bool ServiciosDeEscritorioFalsos::registrar() {
    const auto todo =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    // Each object is exported before its name is claimed, so a program that reacts to the name
    // finds the object there. The chain stops at the first failure and leaves the earlier
    // registrations in place.
    return conexion_.registerObject(QString::fromLatin1(kRutaDeAvisos), &avisos_, todo) &&
           conexion_.registerService(QString::fromLatin1(kServicioDeAvisos)) &&
           conexion_.registerObject(QString::fromLatin1(kRutaDeBandeja), &vigia_, todo) &&
           conexion_.registerService(QString::fromLatin1(kServicioDeBandeja));
}

void ServiciosDeEscritorioFalsos::clicEnAviso(uint id) {
    auto senal = QDBusMessage::createSignal(QString::fromLatin1(kRutaDeAvisos), QString::fromLatin1(kServicioDeAvisos),
                                            QStringLiteral("ActionInvoked"));
    // The id is not checked against the recorded notices, and send() does not wait for the program
    // to react.
    senal << id << QStringLiteral("default");
    conexion_.send(senal);
}

bool ServiciosDeEscritorioFalsos::clicEnIcono() {
    if (!hayIcono()) return false;
    auto llamada = QDBusMessage::createMethodCall(vigia_.servicio, vigia_.ruta, QString::fromLatin1(kIcono),
                                                  QStringLiteral("Activate"));
    llamada << 10 << 10;
    // An error reply, or none within five seconds, counts as a failed click.
    return conexion_.call(llamada, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

QList<QPair<int, QString>> ServiciosDeEscritorioFalsos::menu() {
    QList<QPair<int, QString>> entradas;
    if (!hayIcono()) return entradas;
    auto propiedad = QDBusMessage::createMethodCall(
        vigia_.servicio, vigia_.ruta, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    propiedad << QString::fromLatin1(kIcono) << QStringLiteral("Menu");
    const QDBusMessage r = conexion_.call(propiedad, QDBus::Block, 5000);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return entradas;
    // Get wraps its result in a variant, hence the two steps down to the object path. A value of
    // another type converts to an empty path, which ends the search below.
    const QString rutaDelMenu = r.arguments().at(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    if (rutaDelMenu.isEmpty()) return entradas;
    // The menu's entries carry ids the toolkit counts from 1; asking for a range finds them.
    QList<int> ids;
    // Covers ids 0 to 399; an entry numbered 400 or more would not be found.
    for (int i = 0; i < 400; ++i) ids.append(i);
    auto grupo = QDBusMessage::createMethodCall(vigia_.servicio, rutaDelMenu, QString::fromLatin1(kMenu),
                                                QStringLiteral("GetGroupProperties"));
    grupo << QVariant::fromValue(ids) << QStringList{QStringLiteral("label")};
    const QDBusMessage respuesta = conexion_.call(grupo, QDBus::Block, 5000);
    if (respuesta.type() != QDBusMessage::ReplyMessage || respuesta.arguments().isEmpty()) return entradas;
    // The const matters: beginStructure() and its companions have const overloads that read and
    // non-const ones that write. The reads must follow the wire order, an array of structures of
    // id and property map.
    const QDBusArgument lista = respuesta.arguments().at(0).value<QDBusArgument>();
    lista.beginArray();
    while (!lista.atEnd()) {
        int id = 0;
        QVariantMap propiedades;
        lista.beginStructure();
        lista >> id >> propiedades;
        lista.endStructure();
        const QString etiqueta = propiedades.value(QStringLiteral("label")).toString();
        // Entries that report no label, as separators may, give an empty string here and are left
        // out.
        if (!etiqueta.isEmpty()) entradas.append({id, etiqueta});
    }
    lista.endArray();
    // Stored only after a complete read, for elegirEnElMenu() to address its event to the same
    // menu object.
    menuRuta_ = rutaDelMenu;
    return entradas;
}

QStringList ServiciosDeEscritorioFalsos::entradasDelMenu() {
    QStringList etiquetas;
    for (const auto& [id, etiqueta] : menu()) etiquetas.append(etiqueta);
    return etiquetas;
}

bool ServiciosDeEscritorioFalsos::elegirEnElMenu(const QString& etiqueta) {
    // Calling menu() here refreshes both the ids and menuRuta_. The match is exact, and the first
    // entry with that label is the one clicked.
    for (const auto& [id, texto] : menu()) {
        if (texto != etiqueta) continue;
        auto evento = QDBusMessage::createMethodCall(vigia_.servicio, menuRuta_, QString::fromLatin1(kMenu),
                                                     QStringLiteral("Event"));
        // The QDBusVariant makes the third argument travel as a variant and not as a plain int,
        // and 0u makes the last one unsigned; the method's signature needs both types.
        evento << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
        return conexion_.call(evento, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

}  // namespace tolvan::test
