/*
 * Keeps the list of recently opened boards in memory and copies it to the preferences. `registrar`
 * first has `cargar` merge the stored list in, then puts the new id in front and writes the result
 * back; both set the value through `_poner`. Exceptions from the preferences are logged and go no
 * further.
 */
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"

#include "core/log.h"
#include "core/preferences.h"

#include <exception>

namespace tolvan {

TablerosRecientes& TablerosRecientes::instancia() {
    // Allocated once and never deleted, so no destructor runs while the process exits.
    static TablerosRecientes* unica = new TablerosRecientes();
    return *unica;
}

TablerosRecientes::TablerosRecientes(Preferences* preferencias) : preferencias_(preferencias) {}

Preferences& TablerosRecientes::preferencias() const { return preferencias_ ? *preferencias_ : Preferences::shared(); }

void TablerosRecientes::_poner(const QStringList& lista) {
    QStringList r;
    for (const QString& id : lista) {
        if (r.size() == kMaximo) break;
        // The first occurrence wins: with c, a, b held, registering b gives b, c, a.
        if (!r.contains(id)) r.append(id);
    }
    fijar(r);
}

void TablerosRecientes::cargar() {
    if (cargado_) return;
    // Set before reading: a read that fails is not tried again.
    cargado_ = true;
    try {
        if (const auto guardada = preferencias().getStringList(QString::fromLatin1(kClave)))
            _poner(valor() + *guardada);
    } catch (const std::exception& e) {
        logLine("tableros", std::string("no se pudieron leer los tableros recientes: ") + e.what());
    }
}

void TablerosRecientes::registrar(const QString& id) {
    // The whole list is written: read the stored one first, or it would be lost.
    cargar();
    _poner(QStringList{id} + valor());
    try {
        preferencias().setStringList(QString::fromLatin1(kClave), valor());
    } catch (const std::exception& e) {
        logLine("tableros", std::string("no se pudieron guardar los tableros recientes: ") + e.what());
    }
}

}  // namespace tolvan
