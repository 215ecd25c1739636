#pragma once

// Desktop notifications of new messages: one per chat (replaced by the next of the same
// chat), shown while the window is not in front, with the tray icon's badge while any is
// waiting. A click brings the window forward and asks to open that chat at that message.
// Also the housekeeping around them: which messages notify, withdrawing a chat's
// notification when it is opened or read, and the one-time notice of the tray.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN
#include "core/json.h"

#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <utility>

namespace tolvan {

class Preferences;
class ServicioDeAvisos;

// What the notifier asks of the main window and the tray icon. Questions may throw; the
// notifier treats a failed question as a negative answer.
class EntornoDelNotificador {
public:
    virtual ~EntornoDelNotificador() = default;
    virtual bool ventanaEnfocada() = 0;
    virtual bool ventanaVisible() = 0;
    // Shows the window and gives it the focus.
    virtual void mostrarYEnfocarVentana() = 0;
    // Sets the tray icon to one of the program's asset files.
    virtual void iconoDeBandeja(const QString& recurso) = 0;
};

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kClaveActivadas = "tolvan_notificaciones_escritorio";
    static constexpr const char* kIconoDeBandeja = "assets/logo/app_icon.ico";
    static constexpr const char* kIconoConInsignia = "assets/logo/app_icon_badge.ico";

    struct Opciones {
        ServicioDeAvisos* servicio = nullptr;
        EntornoDelNotificador* entorno = nullptr;
        Preferences* preferencias = nullptr;  // none: the shared preferences
        // The folder of the running program (its assets are under data/app_assets).
        QString carpetaDelPrograma;
    };

    explicit DesktopNotifier(Opciones opciones, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // Reads the switch, sets the platform's notifications up and follows clicks; only the
    // first call does anything.
    QCoro::Task<void> init();
    QCoro::Task<void> onIncoming(QString chatId, QString chatTitle, bool isMe, bool mentionsMe,
                                 std::optional<QString> messageId, QString senderName, bool muted, QString text);
    // A notification with id 0 and no payload (the tray's one-time notice).
    QCoro::Task<void> avisar(QString title, QString body);
    QCoro::Task<void> setActivadas(bool value);
    // The window got the focus: withdraws everything and clears the badge.
    QCoro::Task<void> clear();
    QCoro::Task<void> borrarChat(QString chatId);
    QCoro::Task<void> borrarChats(QStringList chatIds);

    static QString payloadDe(const QString& chatId, const std::optional<QString>& messageId);
    // The chat and optional message of a clicked notification's payload, or nothing.
    static std::optional<std::pair<QString, std::optional<QString>>> destinoDePayload(const QString& payload);
    static int idDeChat(const QString& chatId);
    static bool avisaPorMensaje(const Json& message);
    // The icon file of the notifications under the program's folder, or empty when absent.
    static QString iconoDeAvisos(const QString& carpetaDelPrograma);

    bool aceptadas() const { return aceptadas_; }
    bool activadas() const { return activadas_; }
    bool conInsignia() const { return insignia_; }
    const QSet<QString>& chatsMostrados() const { return mostrados_; }

Q_SIGNALS:
    // A notification was clicked: open the chat, then jump to the message (empty: none).
    void abrirDesdeAviso(const QString& chatId, const QString& messageId);

private:
    void alHacerClic(const QString& payload);
    void _setTrayBadge(bool on);
    Preferences& preferencias() const;

    Opciones opciones_;
    bool iniciado_ = false;
    bool insignia_ = false;
    bool aceptadas_ = false;
    bool activadas_ = true;
    QSet<QString> mostrados_;
    QSet<QString> borradosSinMostrar_;
};

}  // namespace tolvan
