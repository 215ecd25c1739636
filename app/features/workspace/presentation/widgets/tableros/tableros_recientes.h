#pragma once

// The boards opened last, newest first, without repeats, at most 8: one list for the whole
// process, kept in the preference "tableros_recientes" (not tied to a session: signing out
// keeps it). The board picker records every group board chosen in it; the main screen every
// group board it opens otherwise. Failures of the preferences are ignored: the list then
// lives in memory only.

#include "core/ui/valor_observable.h"

#include <QStringList>

namespace tolvan {

class Preferences;

class TablerosRecientes : public ValorObservable<QStringList> {
public:
    static constexpr const char* kClave = "tableros_recientes";
    static constexpr int kMaximo = 8;

    // The list of the process, over the process-wide preferences.
    static TablerosRecientes& instancia();

    // Over the given preferences; the process-wide ones (as they are when used) when none.
    explicit TablerosRecientes(Preferences* preferencias = nullptr);

    bool cargado() const { return cargado_; }
    // Reads the stored list once: later calls (also after a failed read) read nothing.
    void cargar();
    // Puts the board first and stores the whole list (read first when it was not yet).
    void registrar(const QString& id);

private:
    // The value becomes the first kMaximo distinct ids of the list.
    void _poner(const QStringList& lista);
    Preferences& preferencias() const;

    Preferences* preferencias_ = nullptr;
    bool cargado_ = false;
};

}  // namespace tolvan
