/*
 * Decides which incoming messages deserve a desktop notification, shows them through
 * ServicioDeAvisos and keeps the tray badge in step. init() comes first: it connects the clicks
 * and sets aceptadas_, without which avisar, borrarChat and borrarChats return at once. mostrados_
 * holds the chats with a notification from this run: onIncoming adds to it, borrarChat takes out
 * and drops the badge when none is left, and clear empties it. payloadDe writes the text that a
 * click later brings back to destinoDePayload. Exceptions from the service are logged or swallowed
 * here, so callers need not handle them.
 */
#include "features/escritorio/desktop_notifier.h"

#include "core/log.h"
#include "core/preferences.h"
#include "features/escritorio/servicio_de_avisos.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {
namespace {

void registrarAviso(const QString& texto) { logLine("avisos", texto); }

QString textoDe(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

DesktopNotifier::DesktopNotifier(Opciones opciones, QObject* parent)
    : QObject(parent), opciones_(std::move(opciones)) {}

DesktopNotifier::~DesktopNotifier() = default;

Preferences& DesktopNotifier::preferencias() const {
    return opciones_.preferencias ? *opciones_.preferencias : Preferences::shared();
}

QString DesktopNotifier::iconoDeAvisos(const QString& carpetaDelPrograma) {
    if (carpetaDelPrograma.isEmpty()) return {};
    const QString ruta = QDir(carpetaDelPrograma).filePath(QStringLiteral("data/app_assets/logo/tolvan_logo_256.png"));
    return QFileInfo::exists(ruta) ? QDir::cleanPath(ruta) : QString();
}

QCoro::Task<void> DesktopNotifier::init() {
    if (iniciado_) co_return;
    // Set before the wait, so a second call cannot connect the click signal twice. That call
    // returns at once, perhaps before aceptadas_ has its final value.
    iniciado_ = true;
    try {
        activadas_ = preferencias().getBool(QString::fromLatin1(kClaveActivadas)).value_or(true);
    } catch (const std::exception&) {
        // Unreadable preferences: the switch keeps its value.
    }
    const IdentidadDeAvisos identidad{QStringLiteral("Tolvan"), QStringLiteral("com.tolvan.tolvan"),
                                      iconoDeAvisos(opciones_.carpetaDelPrograma)};
    // Connected before iniciar, so a click reported while the service is still starting already
    // has a receiver.
    connect(opciones_.servicio, &ServicioDeAvisos::clic, this, &DesktopNotifier::alHacerClic);
    try {
        auto puesta = opciones_.servicio->iniciar(identidad);
        aceptadas_ = co_await puesta;
        if (!aceptadas_) registrarAviso(QStringLiteral("Notificaciones de escritorio: el sistema no las aceptó"));
    } catch (const std::exception& e) {
        aceptadas_ = false;
        registrarAviso(QStringLiteral("Notificaciones de escritorio no disponibles: ") + textoDe(e));
    }
}

QCoro::Task<void> DesktopNotifier::onIncoming(QString chatId, QString chatTitle, bool isMe, bool mentionsMe,
                                              std::optional<QString> messageId, QString senderName, bool muted,
                                              QString text) {
    // A mention gets through a muted chat, but not through the general switch nor for one's own
    // message.
    if (!activadas_ || isMe || (muted && !mentionsMe)) co_return;
    bool enfocada = false, visible = false;
    try {
        enfocada = opciones_.entorno->ventanaEnfocada();
        if (enfocada) visible = opciones_.entorno->ventanaVisible();
    } catch (const std::exception&) {
        // If either question throws, the window counts as unfocused and the notification is shown:
        // a superfluous one is preferred to a lost one.
        enfocada = false;
    }
    if (enfocada && visible) co_return;
    const QString titulo = mentionsMe ? senderName + QStringLiteral(" te mencionó · ") + chatTitle : chatTitle;
    const QString cuerpo = senderName + QStringLiteral(": ") + text;
    // The notifier may be destroyed while the coroutine waits, so after each wait this pointer is
    // checked before a member is touched.
    QPointer<DesktopNotifier> vivo(this);
    try {
        auto muestra = opciones_.servicio->mostrar(idDeChat(chatId), titulo, cuerpo, payloadDe(chatId, messageId));
        co_await muestra;
        if (!vivo) co_return;
        mostrados_.insert(chatId);
    } catch (const std::exception& e) {
        if (!vivo) co_return;
        registrarAviso(QStringLiteral("No se pudo mostrar la notificación: ") + textoDe(e));
    }
    // Also reached when showing failed, so the badge still marks the message although the chat is
    // not in mostrados_.
    if (!insignia_) {
        insignia_ = true;
        _setTrayBadge(true);
    }
}

QCoro::Task<void> DesktopNotifier::avisar(QString title, QString body) {
    if (!aceptadas_) co_return;
    try {
        // This notice enters neither mostrados_ nor the badge, so clear() leaves it alone while
        // the badge is off.
        auto muestra = opciones_.servicio->mostrar(0, title, body, std::nullopt);
        co_await muestra;
    } catch (const std::exception& e) {
        registrarAviso(QStringLiteral("No se pudo mostrar el aviso: ") + textoDe(e));
    }
}

QCoro::Task<void> DesktopNotifier::setActivadas(bool value) {
    activadas_ = value;
    try {
        preferencias().setBool(QString::fromLatin1(kClaveActivadas), value);
    } catch (const std::exception&) {
        // Not stored: the switch still applies until the program ends.
    }
    co_return;
}

QCoro::Task<void> DesktopNotifier::clear() {
    if (!insignia_) co_return;
    // The state is reset before the wait, so a message arriving meanwhile can light the badge
    // again. Nothing of this object is used after the wait, hence no QPointer.
    insignia_ = false;
    mostrados_.clear();
    _setTrayBadge(false);
    try {
        auto todas = opciones_.servicio->cancelarTodas();
        co_await todas;
    } catch (const std::exception&) {}
}

QCoro::Task<void> DesktopNotifier::borrarChat(QString chatId) {
    if (!aceptadas_) co_return;
    // The chat leaves the set before the wait, so a repeated call does not find it here. If
    // withdrawing fails, a later call still makes one more attempt through the branch below.
    if (!mostrados_.remove(chatId)) {
        // Not shown by this run: a notification left by an earlier run is withdrawn once.
        if (borradosSinMostrar_.contains(chatId)) co_return;
        borradosSinMostrar_.insert(chatId);
    }
    QPointer<DesktopNotifier> vivo(this);
    try {
        auto cancela = opciones_.servicio->cancelar(idDeChat(chatId));
        co_await cancela;
    } catch (const std::exception& e) {
        if (vivo)
            registrarAviso(QStringLiteral("No se pudo borrar la notificación de ") + chatId + QStringLiteral(": ") +
                           textoDe(e));
    }
    if (!vivo) co_return;
    // Checked after the wait, so a chat shown meanwhile keeps the badge. With A and B shown,
    // withdrawing A leaves it lit and withdrawing B clears it.
    if (mostrados_.isEmpty() && insignia_) {
        insignia_ = false;
        _setTrayBadge(false);
    }
}

QCoro::Task<void> DesktopNotifier::borrarChats(QStringList chatIds) {
    if (!aceptadas_) co_return;
    // Restricted to chats shown in this run, so a long list does not cost one service call per
    // chat. The ids are collected first because borrarChat changes mostrados_ as the loop below
    // runs.
    QStringList mostrados;
    for (const QString& id : chatIds)
        if (mostrados_.contains(id)) mostrados.append(id);
    QPointer<DesktopNotifier> vivo(this);
    for (const QString& id : mostrados) {
        auto uno = borrarChat(id);
        co_await uno;
        if (!vivo) co_return;
    }
}

void DesktopNotifier::alHacerClic(const QString& payload) {
    try {
        opciones_.entorno->mostrarYEnfocarVentana();
    } catch (const std::exception&) {}
    // Runs even if the window could not be raised, so the chat is still opened.
    const auto destino = destinoDePayload(payload);
    if (destino) Q_EMIT abrirDesdeAviso(destino->first, destino->second.value_or(QString()));
}

void DesktopNotifier::_setTrayBadge(bool on) {
    try {
        opciones_.entorno->iconoDeBandeja(QString::fromLatin1(on ? kIconoConInsignia : kIconoDeBandeja));
    } catch (const std::exception&) {}
}

QString DesktopNotifier::payloadDe(const QString& chatId, const std::optional<QString>& messageId) {
    Json payload{{"chatId", chatId.toStdString()}};
    // An empty message id is left out like a missing one, giving {"chatId":"c1"} instead of a
    // blank target.
    if (messageId && !messageId->isEmpty()) payload["messageId"] = messageId->toStdString();
    return QString::fromUtf8(encodeJsonBytes(payload));
}

std::optional<std::pair<QString, std::optional<QString>>> DesktopNotifier::destinoDePayload(const QString& payload) {
    if (payload.isEmpty()) return std::nullopt;
    const auto doc = tryParseJson(payload.toStdString());
    // A bare id such as 123 is valid JSON but no object, so it falls through and is taken whole as
    // the chat id; {"messageId":"m5"} names no chat and yields nothing.
    if (doc && doc->is_object()) {
        const auto chat = doc->find("chatId");
        if (chat != doc->end() && chat->is_string() && !chat->get<std::string>().empty()) {
            std::optional<QString> mensaje;
            const auto m = doc->find("messageId");
            if (m != doc->end() && m->is_string() && !m->get<std::string>().empty())
                mensaje = QString::fromStdString(m->get<std::string>());
            return std::make_pair(QString::fromStdString(chat->get<std::string>()), mensaje);
        }
    }
    // An older payload held only the chat id.
    if (!payload.startsWith(u'{')) return std::make_pair(payload, std::optional<QString>());
    return std::nullopt;
}

// FNV-1a over the UTF-16 units, with the product wrapping at 32 bits. The result must be the same
// in every run, so that borrarChat can address a notification left by an earlier one; Qt's seeded
// qHash would not guarantee that.
int DesktopNotifier::idDeChat(const QString& chatId) {
    quint32 hash = 2166136261u;
    for (const QChar unidad : chatId) {
        hash ^= unidad.unicode();
        hash *= 16777619u;
    }
    // Dropping the top bit keeps the id from being negative: an empty chat id gives 2166136261 −
    // 2147483648 = 18652613.
    return static_cast<int>(hash & 0x7FFFFFFFu);
}

bool DesktopNotifier::avisaPorMensaje(const Json& message) {
    if (!message.is_object()) return false;
    // Just the boolean true marks an own message; a missing isMe or type does not stop the
    // notification.
    if (message.value("isMe", Json()) == Json(true)) return false;
    return message.value("type", Json()) != Json("system");
}

}  // namespace tolvan
