#pragma once

// The emoji chosen last, newest first and without repeats, kept in the preferences so that
// the picker opens on them. Not tied to a session: signing out keeps them.

#include <QStringList>

namespace tolvan {

class Preferences;

class RecientesDeEmojis {
public:
    static constexpr const char* kClave = "emojis_recientes";
    static constexpr int kMaximo = 32;

    explicit RecientesDeEmojis(Preferences& preferencias) : preferencias_(preferencias) {}

    // The list after choosing `emoji`: first, moved when it was there, at most kMaximo.
    static QStringList con(QStringList lista, const QString& emoji);

    QStringList lista() const;
    // Puts the emoji first (moving it when it was there) and keeps the newest kMaximo.
    void agregar(const QString& emoji);

private:
    Preferences& preferencias_;
};

}  // namespace tolvan
