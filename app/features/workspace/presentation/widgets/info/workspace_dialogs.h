#pragma once

// The general dialogs of the workspace, opened over the caller's window. A holder of
// functions; never instantiated.

#include <QColor>
#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

namespace tolvan {

class DesktopNotifier;
class ThemeController;
class WorkspaceController;

// One preset colour of the chat wallpaper, as the dialog offers them and the main screen
// draws them; "predeterminado" stores nothing and has no colour of its own.
struct ColorDeFondo {
    QString nombre;
    std::optional<QColor> color;
};

// A contact typed by hand in the create-contact dialog (trimmed; the bio may be empty).
struct ContactoNuevo {
    QString name;
    QString phone;
    QString info;
};

class WorkspaceDialogs {
public:
    WorkspaceDialogs() = delete;

    static const std::vector<ColorDeFondo>& coloresDeFondo();
    // The colour a stored name draws: its preset, or the page background for a name that is
    // not in the table.
    static QColor colorDeFondo(const QString& nombre, const QColor& fondoDePagina);

    // The wallpaper of every chat (scope "global") or of one chat (any other scope; the
    // active chat unless `chatId` is given).
    static QCoro::Task<void> showChatWallpaperSettings(QWidget* context, WorkspaceController& controller, QString scope,
                                                       std::optional<QString> chatId = std::nullopt);

    // Help: the keyboard shortcuts and two how-tos, in sections that open and close.
    static QCoro::Task<void> showHelp(QWidget* context);
    // The theme choice; the process-wide one unless another is given.
    static QCoro::Task<void> showThemeSettings(QWidget* context, ThemeController* temas = nullptr);
    // The desktop-notification switch of the process-wide notifier unless another is given;
    // without a notifier (the desktop services did not start) it says that none are shown.
    static QCoro::Task<void> showNotificationsSettings(QWidget* context, DesktopNotifier* notificador = nullptr);

    // A work group from a name and chosen contacts (by the contacts themselves, never by
    // their names). Completes when the dialog closed.
    static QCoro::Task<void> showCreateGroup(QWidget* context, WorkspaceController& controller);
    // A contact typed by hand (the workspace without a server): the contact, or nothing when
    // the dialog was dismissed. The caller adds it.
    static QCoro::Task<std::optional<ContactoNuevo>> showCreateContact(QWidget* context);
};

}  // namespace tolvan
