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

class WorkspaceController;

// One preset colour of the chat wallpaper, as the dialog offers them and the main screen
// draws them; "predeterminado" stores nothing and has no colour of its own.
struct ColorDeFondo {
    QString nombre;
    std::optional<QColor> color;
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
};

}  // namespace tolvan
