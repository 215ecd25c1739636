#pragma once

#include <QObject>

namespace tolvan {

// The style sheet draws menus with rounded corners inside their square windows, so the
// corners would show the menu's own fill. Installed on the application, this cuts every
// menu's window to its rounded shape when it shows or changes size, so the corners show what
// lies behind the menu, with or without a compositing window manager.
class EsquinasDeMenus final : public QObject {
public:
    static constexpr int kRadio = 16;

    // Installs the one instance on the running application (once).
    static void instalar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

}  // namespace tolvan
